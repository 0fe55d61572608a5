#include <exception>

#include "Commands.h"
#include "IoError.h"
#include "QuendrixVersion.h"

int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    try {
        const Call call = ReadCall(arguments);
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
            err << "quendrix-cli: " << call.wrong << '\n' << UsageLine(call.command) << '\n';
            return ExitWrongCall;
        }
        switch (call.command) {
        case Command::List: return ListCommand(call, out, err);
        case Command::Status: return StatusCommand(call, out, err);
        case Command::Update: return UpdateCommand(call, out, err);
        case Command::Restore: return RestoreCommand(call, out, err);
        case Command::Games: return GamesCommand(call, out, err);
        case Command::None: break;
        }
        return ExitWrongCall;
    } catch (const std::exception& error) {
        // Out of memory and the like: still one readable line, never a crash.
        err << "quendrix-cli: " << ShownErrorText(error.what()) << '\n';
        return ExitCarFailed;
    }
}
