// The whole command line on a fuzzed game folder: calls made of the
// commands' words, the game (its folder, its executable, a path that names
// nothing), modes, --all, car names, row numbers and raw bytes, one after
// the other. The rules after each: an exit status of the three there are, a
// failure told on standard error, result lines free of control characters
// but their tabs, errors free of them, and the folder's rules (no temporary
// file left, nothing outside changed, no original lost).

#include <sstream>

#include "Commands.h"
#include "FuzzedGame.h"

namespace {

using namespace fuzzing;

std::vector<std::string> CallOf(const FuzzedGame& game, Input& in)
{
    static const char* const commands[] = {"list", "update", "restore", "status", "--help", "--version", "lis"};
    static const char* const modes[] = {"low", "medium", "sabotage", "fast", ""};
    std::vector<std::string> call{commands[in.Below(std::size(commands))]};
    const std::size_t words = in.Below(6);
    for (std::size_t w = 0; w < words; ++w) {
        switch (in.Below(9)) {
        case 0:
        case 1: call.push_back(game.Game()); break;
        case 2: call.push_back(game.Game() + "Porsche.exe"); break;
        case 3: call.push_back(game.Game() + "nothing"); break;
        case 4: call.push_back("--mode"); call.push_back(modes[in.Below(std::size(modes))]); break;
        case 5: call.push_back("--all"); break;
        case 6: call.push_back(FuzzedGame::CarName(in)); break;
        case 7: call.push_back(std::to_string(static_cast<int>(in.Byte()) - 8)); break;
        case 8: call.push_back(in.Take(in.Below(12))); break;
        }
    }
    return call;
}

std::string Shown(const std::vector<std::string>& call)
{
    std::string text = "quendrix-cli";
    for (const std::string& word : call) text += " '" + word + "'";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    FuzzedGame game(in);
    for (int run = 0; run < 4 && !in.Empty(); ++run) {
        const std::vector<std::string> call = CallOf(game, in);
        std::ostringstream out, err;
        const int status = RunCommandLine(call, out, err);
        const std::string shown = Shown(call);
        if (status != ExitDone && status != ExitCarFailed && status != ExitWrongCall)
            Broken("an exit status of the three", shown + " gave " + std::to_string(status));
        if (status != ExitDone && err.str().empty()) Broken("every failure reaches the user", shown);
        for (unsigned char c : out.str())
            if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
                Broken("result lines hold no control character but their tabs", shown + ": " + out.str());
        // A name in an error is shown printable: one failure, one line.
        for (unsigned char c : err.str())
            if ((c < 0x20 && c != '\n') || c == 0x7F)
                Broken("errors hold no control character", shown + ": " + err.str());
        game.CheckAfterRun(shown);
    }
    return 0;
}
