#include "QtOpenDialog.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QUrl>

#include <thread>

#include "Controls.h"
#include "Placement.h"

namespace platform {

namespace {

QString EitherCase(const QString& pattern)
{
    QString spelt;
    for (QChar c : pattern) {
        if (c.toLower() != c.toUpper())
            spelt += QStringLiteral("[%1%2]").arg(c.toUpper(), c.toLower());
        else
            spelt += c;
    }
    return spelt;
}

// Moves the dialog into place once it has its size, just before it shows.
class DialogPlacer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* dialog = static_cast<QWidget*>(watched);
            const TPoint at = DialogPosition(dialog->frameGeometry().width(), dialog->frameGeometry().height());
            dialog->move(at.x, at.y);
        }
        return false;
    }
};

// Runs the dialog's places finder on a thread of its own, so that the dialog
// shows at once, and adds what it finds to the side bar when it is done.
// Belongs to the dialog, which waits for the thread when it goes.
class PlacesSearch : public QObject {
public:
    PlacesSearch(QFileDialog* dialog, TOpenDialog::PlacesFinder finder) : QObject(dialog), dialog_(dialog)
    {
        thread_ = std::thread([this, finder = std::move(finder)] {
            std::vector<std::string> found;
            try {
                found = finder(cancel_);
            } catch (...) {
                // The dialog's own places are all there is then: nothing to offer.
                return;
            }
            QStringList places;
            for (const std::string& place : found) places << QFile::decodeName(place.c_str());
            // Queued to the dialog's thread; dropped if this object is gone by then.
            QMetaObject::invokeMethod(this, [this, places] { Offer(places); }, Qt::QueuedConnection);
        });
    }
    ~PlacesSearch() override
    {
        cancel_ = true;
        thread_.join();
    }

private:
    void Offer(const QStringList& places)
    {
        QList<QUrl> urls = dialog_->sidebarUrls();
        for (const QString& place : places) {
            const QUrl url = QUrl::fromLocalFile(place);
            if (!urls.contains(url)) urls << url;
        }
        dialog_->setSidebarUrls(urls);
    }

    QFileDialog* dialog_;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

}  // namespace

TOpenDialog::TOpenDialog(TForm* owner)
{
    if (owner) owner->Own(this);
}

QStringList NameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << EitherCase(pattern.trimmed());
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

std::unique_ptr<QFileDialog> CreateDialog(const TOpenDialog& settings)
{
    // No parent: the dialog belongs to the application, the window is not shown yet.
    const QString folder =
        settings.InitialDir.empty() ? QDir::currentPath() : QFile::decodeName(settings.InitialDir.c_str());
    auto dialog = std::make_unique<QFileDialog>(nullptr, QString::fromStdString(settings.Title), folder);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Only the description shows, as in "Porsche.exe", not the spelt-out pattern.
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    const QStringList filters = NameFilters(settings.Filter);
    dialog->setNameFilters(filters);
    if (settings.FilterIndex >= 1 && settings.FilterIndex <= filters.size())
        dialog->selectNameFilter(filters[settings.FilterIndex - 1]);
    dialog->installEventFilter(new DialogPlacer(dialog.get()));
    if (settings.FindPlaces) new PlacesSearch(dialog.get(), settings.FindPlaces);
    return dialog;
}

bool TOpenDialog::ExecuteSystemDialog()
{
    std::unique_ptr<QFileDialog> dialog = CreateDialog(*this);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
    FileName = QFile::encodeName(QDir::toNativeSeparators(dialog->selectedFiles().first())).toStdString();
    return true;
}

}  // namespace platform
