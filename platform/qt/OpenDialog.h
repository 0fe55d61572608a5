#pragma once
// The file-open dialog: a title, a filter in the "Description|pattern" form,
// no initial folder (so it opens in the working directory), a file name that
// need not exist, one file at a time.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QFileDialog;

namespace platform {

class TOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenDialog(QObject* owner = nullptr);

    std::string Title;        // UTF-8
    std::string Filter;       // "Porsche.exe|porsche.exe": description, then patterns split by ";"
    int FilterIndex = 1;
    std::string InitialDir;   // empty: the working directory
    // The full path of the chosen file once Execute has answered true, as
    // the file system spells it.
    std::string FileName;

    // Shows the dialog, modal; true when the user confirmed a file.
    bool Execute();

    // Stands in for the user: given the dialog, answers the chosen path, or
    // nothing for a cancel. Gives back the one replaced; an empty one puts the
    // real dialog back.
    using Answerer = std::function<std::optional<std::string>(const TOpenDialog& dialog)>;
    static Answerer SetAnswerer(Answerer answerer);

    // The Qt dialog Execute shows, set up from the settings above.
    std::unique_ptr<QFileDialog> CreateDialog() const;

    // The filter as Qt's name filters. Windows matches names without regard
    // to case, so elsewhere the patterns are spelt to match either case.
    static QStringList NameFilters(const std::string& filter);
};

}  // namespace platform
