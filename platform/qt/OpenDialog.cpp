#include "QtOpenDialog.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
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
// shows at once, and fills the list of found places when it is done.
// Belongs to the dialog, which waits for the thread when it goes.
class PlacesSearch : public QObject {
public:
    PlacesSearch(QFileDialog* dialog, QComboBox* list, TOpenDialog::PlacesFinder finder)
        : QObject(dialog), list_(list)
    {
        thread_ = std::thread([this, finder = std::move(finder)] {
            std::vector<TOpenDialog::Place> found;
            try {
                found = finder(cancel_);
            } catch (...) {
                // The dialog's own places are all there is then.
                found.clear();
            }
            QList<QPair<QString, QString>> places;
            for (const TOpenDialog::Place& place : found)
                places.append({QFile::decodeName(place.folder.c_str()), QString::fromStdString(place.name)});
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
    void Offer(const QList<QPair<QString, QString>>& places)
    {
        QStringList seen;
        for (const auto& [folder, name] : places) {
            if (seen.contains(folder)) continue;
            seen << folder;
            list_->addItem(name, folder);
            const int item = list_->count() - 1;
            // The whole path where the name is not enough: two games of one name.
            list_->setItemData(item, QDir::toNativeSeparators(folder), Qt::ToolTipRole);
            list_->setItemData(item, QDir::toNativeSeparators(folder), Qt::AccessibleDescriptionRole);
        }
        list_->setPlaceholderText(list_->count() == 0 ? QStringLiteral("None found")
                                                       : QStringLiteral("%1 found: choose one").arg(list_->count()));
        list_->setEnabled(list_->count() > 0);
    }

    QComboBox* list_;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

// The row under the dialog's own rows: a label and the list of the places
// found; picking one opens its folder with its file chosen.
QComboBox* AddPlacesRow(QFileDialog* dialog, const QString& label, const QStringList& patterns)
{
    auto* list = new QComboBox(dialog);
    list->setObjectName(QStringLiteral("foundPlaces"));
    list->setPlaceholderText(QStringLiteral("Searching..."));
    list->setEnabled(false);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* caption = new QLabel(label, dialog);
    caption->setBuddy(list);
    QString name = label;
    name.remove(QLatin1Char('&'));
    while (name.endsWith(QLatin1Char(':'))) name.chop(1);
    list->setAccessibleName(name.trimmed());
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        const int row = grid->rowCount();
        grid->addWidget(caption, row, 0);
        grid->addWidget(list, row, 1);
    }
    QObject::connect(list, &QComboBox::activated, dialog, [dialog, list, patterns](int item) {
        const QString folder = list->itemData(item).toString();
        dialog->setDirectory(folder);
        const QStringList files = QDir(folder).entryList(patterns, QDir::Files, QDir::Name);
        if (!files.isEmpty()) dialog->selectFile(files.first());
    });
    return list;
}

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
    // Qt's own dialog reads its history, side bar and last folder from the
    // settings of QSettings' user scope, and writes them there when it goes,
    // cancelled or not. This program stores nothing of the player's: that
    // scope points where no file can be made (a device is no folder), and
    // the dialog starts from what is set here.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    // No parent: the dialog belongs to the application, the window is not shown yet.
    const QString folder =
        settings.InitialDir.empty() ? QDir::currentPath() : QFile::decodeName(settings.InitialDir.c_str());
    auto dialog = std::make_unique<QFileDialog>(nullptr, QString::fromStdString(settings.Title), folder);
    // Qt's own, not the desktop's: the desktop's dialog keeps a list of the
    // files chosen and shows none of what is set here.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setHistory({});
    dialog->setSidebarUrls({QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath())});
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Only the description shows, as in "Porsche.exe", not the spelt-out pattern.
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    const QStringList filters = NameFilters(settings.Filter);
    dialog->setNameFilters(filters);
    if (settings.FilterIndex >= 1 && settings.FilterIndex <= filters.size())
        dialog->selectNameFilter(filters[settings.FilterIndex - 1]);
    dialog->installEventFilter(new DialogPlacer(dialog.get()));
    if (settings.FindPlaces) {
        QStringList patterns;
        for (const QString& filter : filters) patterns << filter.section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char(' '));
        QComboBox* places = AddPlacesRow(dialog.get(), QString::fromStdString(settings.PlacesLabel), patterns);
        new PlacesSearch(dialog.get(), places, settings.FindPlaces);
    }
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
