/*
 * The presenters and the message rule are function-local statics, made on first use. Tests can
 * swap a presenter; an empty one sends boxes to the system's.
 */
#include "ErrorBox.h"

#include <exception>
#include <utility>

namespace platform {

namespace {

ErrorBoxPresenter& Presenter()
{
    static ErrorBoxPresenter presenter;
    return presenter;
}

QuestionBoxPresenter& Questioner()
{
    static QuestionBoxPresenter presenter;
    return presenter;
}

MessageRule& Rule()
{
    static MessageRule rule;
    return rule;
}

}  // namespace

void SetMessageRule(MessageRule rule)
{
    Rule() = std::move(rule);
}

ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter)
{
    // std::exchange hands back the presenter it replaced, so the caller can put it back
    // afterwards.
    return std::exchange(Presenter(), std::move(presenter));
}

void ShowErrorBox(const std::string& message)
{
    const std::string caption = ApplicationTitle();
    // The rule shapes only error texts; AskQuestion shows its question unchanged.
    const std::string text = Rule() ? Rule()(message) : message;
    if (Presenter()) {
        Presenter()(caption, text);
        return;
    }
    ShowSystemErrorBox(caption, text);
}

QuestionBoxPresenter SetQuestionBoxPresenter(QuestionBoxPresenter presenter)
{
    return std::exchange(Questioner(), std::move(presenter));
}

bool AskQuestion(const std::string& question)
{
    const std::string caption = ApplicationTitle();
    if (Questioner()) return Questioner()(caption, question);
    return ShowSystemQuestionBox(caption, question);
}

void RunGuarded(const std::function<void()>& handler)
{
    std::string message;
    try {
        handler();
        return;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "An unexpected error occurred";
    }
    // Shown outside the catch, so a failure of the box itself cannot meet a
    // half-handled exception.
    try {
        // A failure of the box itself is swallowed, so RunGuarded never throws.
        ShowErrorBox(message);
    } catch (...) {
    }
}

}  // namespace platform
