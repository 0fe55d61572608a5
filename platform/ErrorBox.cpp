#include "ErrorBox.h"

#include "IoError.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

namespace platform {

namespace {

ErrorBoxPresenter& Presenter()
{
    static ErrorBoxPresenter presenter;
    return presenter;
}

}  // namespace

ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter)
{
    ErrorBoxPresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

std::unique_ptr<QMessageBox> CreateErrorBox(const QString& caption, const QString& text)
{
    // No parent: the box belongs to the application, and while it is open the
    // program's other windows take no input.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void ShowErrorBox(const std::string& message)
{
    const QString caption = QGuiApplication::applicationDisplayName();
    const QString text = QString::fromStdString(ShownErrorText(message));
    if (Presenter()) {
        Presenter()(caption, text);
        return;
    }
    CreateErrorBox(caption, text)->exec();
}

void RunGuarded(const std::function<void()>& handler)
{
    std::string message;
    try {
        handler();
        return;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "An unexpected error occurred";
    }
    // Shown outside the catch, so a failure of the box itself cannot meet a
    // half-handled exception.
    try {
        ShowErrorBox(message);
    } catch (...) {
    }
}

}  // namespace platform
