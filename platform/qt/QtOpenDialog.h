#pragma once
// The Qt file dialog behind TOpenDialog, for the Qt code and its tests.

#include <QStringList>
#include <memory>
#include <string>

#include "OpenDialog.h"

class QFileDialog;

namespace platform {

// The Qt dialog Execute shows, set up from the dialog's settings.
std::unique_ptr<QFileDialog> CreateDialog(const TOpenDialog& settings);

// The filter as Qt's name filters. Windows matches names without regard to
// case, so the patterns are spelt to match either case.
QStringList NameFilters(const std::string& filter);

}  // namespace platform
