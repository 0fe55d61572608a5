/*
 * Turns the arguments into a Call and dispatches it. Help, version and wrong calls end first. A
 * command then either runs whole, or has its GAME opened, its work done and its status settled by
 * Finish.
 */
#include <exception>

#include "CommandSupport.h"
#include "Commands.h"
#include "HelpText.h"
#include "IoError.h"
#include "PrintableText.h"
#include "QuendrixVersion.h"

int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    try {
        const Call call = ReadCall(arguments);
        // Help is checked before a wrong call, so a call that asks for help prints its text and
        // ends there.
        if (call.help) {
            out << HelpText(call.command) << std::flush;
            if (out) return ExitDone;
            err << "quendrix-cli: the help could not be written to standard output\n";
            return ExitCarFailed;
        }
        if (call.version) {
            out << "quendrix-cli " QUENDRIX_VERSION "\n" << std::flush;
            return out ? ExitDone : ExitCarFailed;
        }
        if (!call.wrong.empty()) {
            err << "quendrix-cli: " << PrintableText(call.wrong) << '\n' << UsageLine(call.command) << '\n';
            return ExitWrongCall;
        }
        const CommandRecord* record = RecordOf(call.command);
        // A call with no command and nothing else asked for exits 2 without a message.
        if (!record) return ExitWrongCall;
        if (record->run) return record->run(call, out, err);
        // Every car command: the game opened and scanned, the work, and one end.
        GameRun run;
        // OpenGame returns -1 to go on; any other value ends the run at once with that status.
        if (int status = OpenGame(call, run, err); status >= 0) return status;
        record->onGame(call, run, out, err);
        return Finish(run, out, err);
    } catch (...) {
        // Out of memory and the like: still one readable line, never a crash.
        err << "quendrix-cli: " << FailureLine(EscapedFailureText(std::current_exception())) << '\n';
        return ExitCarFailed;
    }
}
