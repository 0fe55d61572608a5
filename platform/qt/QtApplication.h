#pragma once
// The Qt side of TApplication and the error box, for the Qt side and its tests.

#include <memory>
#include <string>

#include "Application.h"

class QMessageBox;

namespace platform {

// The system's box that ShowSystemErrorBox shows, not yet shown: stop icon,
// one OK button, application modal.
std::unique_ptr<QMessageBox> CreateErrorBox(const std::string& caption, const std::string& text);

}  // namespace platform
