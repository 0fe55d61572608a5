/*
 * Lets a process-wide answerer stand in for the user: while one is set, Execute takes its path or
 * cancel from it and never shows the toolkit's dialog.
 */
#include "OpenDialog.h"

namespace platform {

namespace {

TOpenDialog::Answerer& CurrentAnswerer()
{
    static TOpenDialog::Answerer answerer;
    return answerer;
}

}  // namespace

TOpenDialog::Answerer TOpenDialog::SetAnswerer(Answerer answerer)
{
    Answerer previous = std::move(CurrentAnswerer());
    CurrentAnswerer() = std::move(answerer);
    return previous;
}

bool TOpenDialog::Execute()
{
    if (!CurrentAnswerer()) return ExecuteSystemDialog();
    std::optional<std::string> answer = CurrentAnswerer()(*this);
    if (!answer) return false;
    FileName = *answer;
    return true;
}

}  // namespace platform
