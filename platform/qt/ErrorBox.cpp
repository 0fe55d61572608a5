#include "ErrorBox.h"

#include <cstdio>

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "QtApplication.h"

namespace platform {

namespace {

// A box as a dialog of the main window, where there is one (over it, and
// for the window manager a dialog of that window, of a fixed size: no
// maximise button), modal for the whole program, and wide enough for a
// window manager to show its whole title.
void Prepare(QMessageBox& box)
{
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    // Room for a frame's bolder face, and beside the title for its icon and
    // buttons.
    const int width = metrics.horizontalAdvance(box.windowTitle()) * 13 / 10 + 10 * metrics.height();
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

}  // namespace

std::unique_ptr<QMessageBox> CreateErrorBox(const std::string& caption, const std::string& text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QString::fromStdString(caption),
                                             QString::fromStdString(text), QMessageBox::Ok, MainWindow());
    Prepare(*box);
    return box;
}

void ShowSystemErrorBox(const std::string& caption, const std::string& text)
{
    CreateErrorBox(caption, text)->exec();
}

std::unique_ptr<QMessageBox> CreateQuestionBox(const std::string& caption, const std::string& text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QString::fromStdString(caption),
                                             QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                                             MainWindow());
    box->setDefaultButton(QMessageBox::Yes);
    Prepare(*box);
    return box;
}

bool ShowSystemQuestionBox(const std::string& caption, const std::string& text)
{
    return CreateQuestionBox(caption, text)->exec() == QMessageBox::Yes;
}

bool ShowProgramText(const std::string&, const std::string& text)
{
    // Before the toolkit starts, so that it needs no display.
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

void ShowEndingFailure(const std::string& program, const std::string& caption, const std::string& text)
{
    // A box needs the toolkit running on a display that someone sees.
    const QString platform = QGuiApplication::platformName();
    if (QApplication::instance() && platform != "offscreen" && platform != "minimal") {
        CreateErrorBox(caption, text)->exec();
        return;
    }
    std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
    std::fflush(stderr);
}

std::string ApplicationTitle()
{
    const TApplication* application = TApplication::Instance();
    return application ? application->Title() : std::string();
}

}  // namespace platform
