#pragma once
// The error box: where a failure that escaped the on-create step or an event
// handler is shown, and the guard that catches it at the handler's edge, so
// that no exception ever travels through Qt's event loop.

#include <QString>
#include <functional>
#include <memory>
#include <string>

class QMessageBox;

namespace platform {

// The box shows a message with a full stop added when its last character
// sorts after "." (ShownErrorText, shared with the command line).

// Shows a box: caption and text. The default one is modal and waits for OK.
using ErrorBoxPresenter = std::function<void(const QString& caption, const QString& text)>;

// Puts a presenter in place of the current one (tests record instead of
// showing) and gives back the one it replaced; an empty one restores the
// default box.
ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter);

// The default box, not yet shown: stop icon, one OK button, application modal.
std::unique_ptr<QMessageBox> CreateErrorBox(const QString& caption, const QString& text);

// Shows message in the error box under the application title.
void ShowErrorBox(const std::string& message);

// Runs a handler; whatever it throws ends it and is shown in the error box.
// Afterwards the program goes on.
void RunGuarded(const std::function<void()>& handler);

}  // namespace platform
