#pragma once
// The Qt part of TApplication and the error box, for the Qt code and its tests.

#include <memory>
#include <string>

#include "Application.h"

class QMessageBox;
class QWidget;

namespace platform {

// The main window, once a form is created; else none.
QWidget* MainWindow();

// The system's box that ShowSystemErrorBox shows, not yet shown: stop icon,
// one OK button, application modal, a dialog of the main window where there
// is one.
std::unique_ptr<QMessageBox> CreateErrorBox(const std::string& caption, const std::string& text);
// The question box, made the same way: question icon, Yes and No, Yes the default.
std::unique_ptr<QMessageBox> CreateQuestionBox(const std::string& caption, const std::string& text);

}  // namespace platform
