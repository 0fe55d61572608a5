#pragma once
// Stand-ins for the user in the window's tests: a preset answer for the open
// dialog and a recorder for the error box.

#include <QApplication>
#include <QColor>
#include <QFile>
#include <ostream>
#include <QString>
#include <optional>
#include <vector>

#include "Application.h"
#include "ErrorBox.h"
#include "OpenDialog.h"
#include "QtControls.h"
#include "Unit1.h"

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QColor& colour, std::ostream* out)
{
    *out << colour.name().toStdString();
}

namespace uitest {

struct ShownError {
    QString caption;
    QString text;
    bool windowVisible;  // whether the main window was on screen at the time
};

// Records every error box instead of showing it, while it lives.
class ErrorRecorder {
public:
    ErrorRecorder()
    {
        previous_ = platform::SetErrorBoxPresenter([this](const std::string& caption, const std::string& text) {
            shown.push_back({QString::fromStdString(caption), QString::fromStdString(text), Form1 && platform::WidgetOf(*Form1)->isVisible()});
        });
    }
    ~ErrorRecorder() { platform::SetErrorBoxPresenter(std::move(previous_)); }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (const ShownError& error : shown) texts.push_back(error.text);
        return texts;
    }

    std::vector<ShownError> shown;

private:
    platform::ErrorBoxPresenter previous_;
};

// Answers every question box with yes or no and records what it asked,
// while it lives.
class QuestionAnswer {
public:
    explicit QuestionAnswer(bool yes)
    {
        previous_ = platform::SetQuestionBoxPresenter([this, yes](const std::string& caption, const std::string& text) {
            asked.push_back(QString::fromStdString(text));
            captions.push_back(QString::fromStdString(caption));
            return yes;
        });
    }
    ~QuestionAnswer() { platform::SetQuestionBoxPresenter(std::move(previous_)); }
    QuestionAnswer(const QuestionAnswer&) = delete;
    QuestionAnswer& operator=(const QuestionAnswer&) = delete;

    std::vector<QString> asked;
    std::vector<QString> captions;

private:
    platform::QuestionBoxPresenter previous_;
};

// Answers the open dialog with a path, or cancels it, while it lives.
class DialogAnswer {
public:
    explicit DialogAnswer(std::optional<QString> answer)
    {
        std::optional<std::string> path;
        if (answer) path = QFile::encodeName(*answer).toStdString();
        previous_ = platform::TOpenDialog::SetAnswerer([this, path](const platform::TOpenDialog& dialog) {
            asked.push_back(QString::fromStdString(dialog.Title));
            return path;
        });
    }
    ~DialogAnswer() { platform::TOpenDialog::SetAnswerer(std::move(previous_)); }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

    std::vector<QString> asked;

private:
    platform::TOpenDialog::Answerer previous_;
};

}  // namespace uitest
