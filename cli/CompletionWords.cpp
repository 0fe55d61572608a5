// Fills the bash completion's word lists in from the commands' records and
// the modes' table, so that the completion offers what quendrix-cli takes.
// usage: quendrix-completion-words TEMPLATE OUTPUT

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "NameLists.h"

namespace {

// The options a command takes besides --help, with the "--" that ends them
// where it takes any; empty for none.
std::string OptionsOf(const CommandRecord& record)
{
    std::vector<std::string> options;
    if (record.takesMode) options.push_back("--mode");
    if (record.operands == Operands::ChosenCars) options.push_back("--all");
    if (!options.empty()) options.push_back("--");
    return Joined(options, " ");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: quendrix-completion-words TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::string text = read.str();

    std::vector<std::string> commands, noGame, cars, optionCases;
    for (const CommandRecord& record : CommandRecords()) {
        commands.push_back(record.name);
        if (record.operands == Operands::None) noGame.push_back(record.name);
        if (record.operands == Operands::GameAndCars || record.operands == Operands::ChosenCars)
            cars.push_back(record.name);
        const std::string options = OptionsOf(record);
        if (!options.empty())
            optionCases.push_back("            " + std::string(record.name) + ") opts+=' " + options + "' ;;");
    }

    const std::pair<const char*, std::string> fills[] = {
        {"@COMMANDS@", Joined(commands, " ")},
        {"@MODES@", Joined(ModeNames(), " ")},
        {"@COMMANDS_WITHOUT_GAME@", Joined(noGame, " | ")},
        {"@COMMANDS_WITH_CARS@", Joined(cars, " | ")},
        {"@OPTIONS_OF_COMMANDS@", Joined(optionCases, "\n")},
    };
    for (const auto& [mark, words] : fills) {
        // A mark that the template lacks, or an empty list, would leave a
        // completion that offers less than the program takes, or no bash at all.
        if (words.empty() || text.find(mark) == std::string::npos) {
            std::cerr << argv[1] << ": " << mark << (words.empty() ? " has no words" : " is missing") << '\n';
            return 1;
        }
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + words.size()))
            text.replace(at, std::string(mark).size(), words);
    }
    // A mark is capitals and underscores between two @; bash's own @(...) is none.
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') || text[end] == '_')) ++end;
        if (end > at + 1 && end < text.size() && text[end] == '@') {
            std::cerr << argv[1] << ": " << text.substr(at, end + 1 - at) << " is a mark that nothing fills in\n";
            return 1;
        }
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
