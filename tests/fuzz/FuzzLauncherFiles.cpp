// Steam's libraryfolders.vdf and Heroic's JSON settings: the fuzzer's bytes
// read as either file as they are, and as paths that a well-formed file of
// each kind lists among other keys, escaped as the launchers write them,
// which must come back exactly and in order.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzedGame.h"
#include "LauncherFiles.h"

namespace {

using namespace fuzzing;

std::string Hex4(unsigned code)
{
    static const char digits[] = "0123456789abcdef";
    std::string text = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(code >> shift) & 0xF];
    return text;
}

// Escapes the way libraryfolders.vdf does: a backslash before each quote or backslash, and newline
// and tab written as \n and \t.
std::string VdfQuoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        if (c == '\t') {
            quoted += "\\t";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::string JsonQuoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            quoted += Hex4(byte);
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// Paths of printable ASCII, tabs and newlines, none empty.
std::vector<std::string> PathsOf(Input& in)
{
    std::vector<std::string> paths(in.Below(5));
    for (std::string& path : paths) {
        for (char c : in.Take(1 + in.Below(16))) {
            const auto byte = static_cast<unsigned char>(c);
            // byte % 40 picks newline for 0 and tab for 1, and otherwise a printable 0x20 + byte %
            // 0x5F in 0x20..0x7E: byte 200 gives newline, byte 65 gives 'a'.
            path += byte % 40 == 0 ? '\n' : byte % 40 == 1 ? '\t' : static_cast<char>(0x20 + byte % 0x5F);
        }
        // Take can come back short once the input runs out, so an empty path becomes "/".
        if (path.empty()) path = "/";
    }
    return paths;
}

void Expect(const std::vector<std::string>& got, const std::vector<std::string>& wanted, const char* rule,
            const std::string& text)
{
    if (got != wanted) Broken(rule, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // These results are ignored, since Broken never fires here; the two parsers only have to
    // return on arbitrary bytes.
    const std::string raw(reinterpret_cast<const char*>(data), size);
    (void)SteamLibraryPaths(raw);
    (void)HeroicWinePrefixes(raw);

    // A second Input reads the same bytes again from the start.
    Input in(data, size);
    const std::vector<std::string> paths = PathsOf(in);
    const bool numbered = in.Byte() & 1;
    std::string vdf = "\"libraryfolders\"\n{\n";
    // The numeric winePrefix here and the "winePrefix" string inside each "list" array must not
    // count, because the expected result is exactly paths.
    std::string json = "{\n  \"defaultSettings\": {\"winePrefix\": 3, \"wineVersion\": {\"bin\": \"/usr/bin/wine\"}},\n";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (numbered) {
            // The flat form maps a numbered key straight to a path, while the block form nests the
            // path beside label and apps.
            vdf += "\t\"" + std::to_string(i + 1) + "\"\t\t" + VdfQuoted(paths[i]) + "\n";
        } else {
            vdf += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t" + VdfQuoted(paths[i]) +
                   "\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"123\"\n\t\t}\n\t}\n";
        }
        json += "  \"game" + std::to_string(i) + "\": {\"winePrefix\": " + JsonQuoted(paths[i]) +
                ", \"list\": [1, \"winePrefix\", {\"x\": null}]},\n";
    }
    vdf += "}\n";
    json += "  \"end\": true\n}\n";
    Expect(SteamLibraryPaths(vdf), paths, "a library folder file gives every library's path", vdf);
    Expect(HeroicWinePrefixes(json), paths, "a settings file gives every Wine prefix", json);
    return 0;
}
