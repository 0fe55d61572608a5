#pragma once
// The error box and the guard at a handler's edge that shows what it threw
// there, so that no exception travels through the toolkit's event loop.
// Texts are UTF-8.

#include <functional>
#include <string>

namespace platform {

// How a failure's message reads in the box. The program gives the rule of its
// messages (a full stop added, say); without one the message shows as it is.
using MessageRule = std::function<std::string(const std::string& message)>;
void SetMessageRule(MessageRule rule);

// Shows a box: caption and text. The default one is the system's, modal,
// with the stop icon and one OK button, and waits for OK.
using ErrorBoxPresenter = std::function<void(const std::string& caption, const std::string& text)>;

// For tests, which record instead of showing; gives back the one replaced.
// An empty one restores the default box.
ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter);

// As the rule words it, under the application title.
void ShowErrorBox(const std::string& message);

// True for Yes. The default one is the system's, modal, owned by the main
// window, with the question icon and Yes and No, Yes the default.
using QuestionBoxPresenter = std::function<bool(const std::string& caption, const std::string& text)>;
QuestionBoxPresenter SetQuestionBoxPresenter(QuestionBoxPresenter presenter);
// No rule applied; under the application title.
bool AskQuestion(const std::string& question);

// Whatever the handler throws is shown in the error box; the program goes on.
void RunGuarded(const std::function<void()>& handler);

// The program's own text (its help, its version) where its user reads it:
// standard output, or, for a Windows window program that has no console, an
// information box with caption. Needs no application. False when it could
// not be shown.
bool ShowProgramText(const std::string& caption, const std::string& text);

// What ended the program outside the window's handlers (its start, its end),
// where its user reads it: the system's error box with caption where one can
// be shown, else standard error, after "program: ".
void ShowEndingFailure(const std::string& program, const std::string& caption, const std::string& text);

// Per toolkit.
std::string ApplicationTitle();
void ShowSystemErrorBox(const std::string& caption, const std::string& text);
bool ShowSystemQuestionBox(const std::string& caption, const std::string& text);

}  // namespace platform
