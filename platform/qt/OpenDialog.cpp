#include "OpenDialog.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>

#include "Placement.h"

namespace platform {

namespace {

TOpenDialog::Answerer& CurrentAnswerer()
{
    static TOpenDialog::Answerer answerer;
    return answerer;
}

QString EitherCase(const QString& pattern)
{
#ifdef Q_OS_WIN
    return pattern;
#else
    QString spelt;
    for (QChar c : pattern) {
        if (c.toLower() != c.toUpper())
            spelt += QStringLiteral("[%1%2]").arg(c.toUpper(), c.toLower());
        else
            spelt += c;
    }
    return spelt;
#endif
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

}  // namespace

TOpenDialog::TOpenDialog(QObject* owner) : QObject(owner) {}

TOpenDialog::Answerer TOpenDialog::SetAnswerer(Answerer answerer)
{
    Answerer previous = std::move(CurrentAnswerer());
    CurrentAnswerer() = std::move(answerer);
    return previous;
}

QStringList TOpenDialog::NameFilters(const std::string& filter)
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

std::unique_ptr<QFileDialog> TOpenDialog::CreateDialog() const
{
    // No parent: the dialog belongs to the application, the window is not shown yet.
    auto dialog = std::make_unique<QFileDialog>(nullptr, QString::fromStdString(Title),
                                                InitialDir.empty() ? QDir::currentPath() : QFile::decodeName(InitialDir.c_str()));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Only the description shows, as in "Porsche.exe", not the spelt-out pattern.
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    const QStringList filters = NameFilters(Filter);
    dialog->setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog->selectNameFilter(filters[FilterIndex - 1]);
    dialog->installEventFilter(new DialogPlacer(dialog.get()));
    return dialog;
}

bool TOpenDialog::Execute()
{
    if (CurrentAnswerer()) {
        std::optional<std::string> answer = CurrentAnswerer()(*this);
        if (!answer) return false;
        FileName = *answer;
        return true;
    }
    std::unique_ptr<QFileDialog> dialog = CreateDialog();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
    FileName = QFile::encodeName(QDir::toNativeSeparators(dialog->selectedFiles().first())).toStdString();
    return true;
}

}  // namespace platform
