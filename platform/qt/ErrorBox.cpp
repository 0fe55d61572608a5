#include "ErrorBox.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>

#include "QtApplication.h"

namespace platform {

std::unique_ptr<QMessageBox> CreateErrorBox(const std::string& caption, const std::string& text)
{
    // No parent: the box belongs to the application, and while it is open the
    // program's other windows take no input.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QString::fromStdString(caption),
                                             QString::fromStdString(text), QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void ShowSystemErrorBox(const std::string& caption, const std::string& text)
{
    CreateErrorBox(caption, text)->exec();
}

bool ShowSystemQuestionBox(const std::string& caption, const std::string& text)
{
    // Owned by the window that asks, over which it opens; modal for the
    // whole program, as the error box is.
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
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
