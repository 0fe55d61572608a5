/*
 * Pulls Steam library paths out of Steam's KeyValues text and Wine prefixes out of Heroic's JSON
 * settings, with a small scanner for each. VdfReader cuts the text into braces and strings,
 * passing over whitespace, // comments and bracketed conditions; SteamLibraryPaths pairs each
 * string with the token after it while counting brace depth. HeroicWinePrefixes hops from quote to
 * quote, taking a string followed by a colon as a key, and JsonString decodes each string's
 * escapes.
 */
#include "LauncherFiles.h"

#include <cctype>
#include <cstddef>

#include "LetterCase.h"

namespace {

// Steam's KeyValues text: quoted or bare strings, braces, // comments and
// [$WIN32]-style conditions after a value.
class VdfReader {
public:
    explicit VdfReader(const std::string& text) : text_(text) {}

    enum class Kind { End, Open, Close, String };
    struct Token {
        Kind kind = Kind::End;
        std::string text;
    };

    // Gives the default End token once the text is used up or a quoted string is cut short; a
    // bracketed condition yields no token, so the loop looks again.
    Token Next()
    {
        for (;;) {
            SkipSpaceAndComments();
            if (at_ >= text_.size()) return {};
            const char c = text_[at_];
            if (c == '{') return ++at_, Token{Kind::Open, {}};
            if (c == '}') return ++at_, Token{Kind::Close, {}};
            if (c == '[') {
                // A condition belongs to the value before it.
                while (at_ < text_.size() && text_[at_] != ']' && text_[at_] != '\n') ++at_;
                // An unclosed condition stops at the line's end, so the next line's tokens are
                // still read.
                if (at_ < text_.size() && text_[at_] == ']') ++at_;
                continue;
            }
            if (c == '"') return Quoted();
            return Bare();
        }
    }

private:
    void SkipSpaceAndComments()
    {
        while (at_ < text_.size()) {
            if (std::isspace(static_cast<unsigned char>(text_[at_]))) {
                ++at_;
            } else if (text_.compare(at_, 2, "//") == 0) {
                while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            } else {
                return;
            }
        }
    }

    Token Quoted()
    {
        Token token{Kind::String, {}};
        ++at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            // A backslash as the text's last character is kept as it is, and the missing closing
            // quote then makes the token End.
            if (c == '\\' && at_ < text_.size()) {
                const char escaped = text_[at_++];
                switch (escaped) {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case '\\': case '"': c = escaped; break;
                default: token.text += '\\'; c = escaped; break;
                }
            }
            token.text += c;
        }
        // A text cut inside a string ends there: the string is not taken.
        if (at_ >= text_.size()) return {};
        ++at_;
        return token;
    }

    Token Bare()
    {
        Token token{Kind::String, {}};
        while (at_ < text_.size()) {
            const char c = text_[at_];
            // A bare token ends only at space, a brace or a quote, so a '[' right after it joins
            // the token rather than being skipped as a condition.
            if (std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}' || c == '"') break;
            token.text += c;
            ++at_;
        }
        return token;
    }

    // A reference to the caller's text, which must outlive the reader.
    const std::string& text_;
    std::size_t at_ = 0;
};

bool AllDigits(const std::string& text)
{
    // An empty key is no number, so it is never taken for an old-style library index.
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// One JSON string from its opening quote; false when it is cut short.
bool JsonString(const std::string& text, std::size_t& at, std::string& value)
{
    value.clear();
    ++at;
    while (at < text.size()) {
        const char c = text[at++];
        if (c == '"') return true;
        if (c != '\\') {
            value += c;
            continue;
        }
        if (at >= text.size()) return false;
        const char escaped = text[at++];
        switch (escaped) {
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 'r': value += '\r'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case 'u': {
            if (at + 4 > text.size()) return false;
            unsigned code = 0;
            for (int i = 0; i < 4; ++i) {
                const char h = text[at++];
                if (!std::isxdigit(static_cast<unsigned char>(h))) return false;
                code = code * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h))
                                                              ? h - '0'
                                                              : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10);
            }
            // Paths outside the Basic Multilingual Plane are left to their
            // replacement; a lone half of a pair is no character.
            if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
            if (code < 0x80) {
                value += static_cast<char>(code);
            } else if (code < 0x800) {
                value += static_cast<char>(0xC0 | (code >> 6));
                value += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                value += static_cast<char>(0xE0 | (code >> 12));
                value += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                value += static_cast<char>(0x80 | (code & 0x3F));
            }
            break;
        }
        default: value += escaped; break;  // \" \\ \/
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> SteamLibraryPaths(const std::string& vdf)
{
    std::vector<std::string> paths;
    VdfReader reader(vdf);
    // Open braces not yet closed; a stray closing brace never takes it below 0.
    int depth = 0;
    for (VdfReader::Token key = reader.Next(); key.kind != VdfReader::Kind::End; key = reader.Next()) {
        if (key.kind == VdfReader::Kind::Open) {
            ++depth;
            continue;
        }
        if (key.kind == VdfReader::Kind::Close) {
            if (depth > 0) --depth;
            continue;
        }
        // Each other string is a key and the token after it its value; a brace in the value's
        // place opens or closes a block instead.
        const VdfReader::Token value = reader.Next();
        if (value.kind == VdfReader::Kind::Open) {
            ++depth;
        } else if (value.kind == VdfReader::Kind::Close) {
            if (depth > 0) --depth;
        } else if (value.kind == VdfReader::Kind::String && !value.text.empty()) {
            // Today: "0" { "path" "..." }; before 2021: "1" "..." in the top block.
            if (SameIgnoringCase(key.text, "path") || (depth == 1 && AllDigits(key.text)))
                paths.push_back(value.text);
        }
    }
    return paths;
}

std::vector<std::string> HeroicWinePrefixes(const std::string& json)
{
    std::vector<std::string> prefixes;
    std::size_t at = 0;
    std::string key, value;
    while ((at = json.find('"', at)) != std::string::npos) {
        // A string cut short ends the scan, keeping what was found so far.
        if (!JsonString(json, at, key)) break;
        std::size_t after = at;
        while (after < json.size() && std::isspace(static_cast<unsigned char>(json[after]))) ++after;
        if (after >= json.size() || json[after] != ':') continue;  // a value, not a key
        ++after;
        while (after < json.size() && std::isspace(static_cast<unsigned char>(json[after]))) ++after;
        // A value that is no string leaves at on it, so the search goes on inside an object or
        // array and finds nested keys too.
        if (after >= json.size() || json[after] != '"') {
            at = after;
            continue;
        }
        at = after;
        if (!JsonString(json, at, value)) break;
        // The key must match exactly in case; every match is kept in order, duplicates included.
        if (key == "winePrefix" && !value.empty()) prefixes.push_back(value);
    }
    return prefixes;
}
