/*
 * Folds the ASCII capitals A to Z down to a to z one byte at a time and builds every whole-name,
 * prefix, suffix and ordering test on that one rule, so bytes outside A to Z, UTF-8 ones included,
 * compare only as themselves.
 */
#include "LetterCase.h"

#include <algorithm>

char FoldedLetter(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string FoldedName(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded) c = FoldedLetter(c);
    return folded;
}

namespace {

// Whether text, from position from on, begins with part, letter case not
// counting; the caller has checked that text is long enough.
bool SameAt(const std::string& text, std::size_t from, const std::string& part) noexcept
{
    for (std::size_t i = 0; i < part.size(); ++i)
        if (FoldedLetter(text[from + i]) != FoldedLetter(part[i])) return false;
    return true;
}

}  // namespace

bool StartsIgnoringCase(const std::string& text, const std::string& start) noexcept
{
    return text.size() >= start.size() && SameAt(text, 0, start);
}

bool EndsIgnoringCase(const std::string& text, const std::string& end) noexcept
{
    // The tail starts at text's size minus end's size: "Porsche.EXE" against ".exe" compares from
    // position 7.
    return text.size() >= end.size() && SameAt(text, text.size() - end.size(), end);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) noexcept
{
    // With the sizes equal, a match of the start is a match of the whole.
    return a.size() == b.size() && StartsIgnoringCase(a, b);
}

int CompareIgnoringCase(const std::string& a, const std::string& b) noexcept
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Folded bytes compare as unsigned, so bytes above ASCII sort after every letter whatever
        // the signedness of char.
        const auto x = static_cast<unsigned char>(FoldedLetter(a[i]));
        const auto y = static_cast<unsigned char>(FoldedLetter(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // Where one name is the other's start, the shorter sorts first: "car" before "Cars".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
