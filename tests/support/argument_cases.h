#pragma once

// Command-line arguments as UTF-16 units and what each becomes: the same table checks the
// portable conversion on Linux and the system's conversion on Windows.
#include <array>
#include <string_view>

namespace testing {

struct ArgumentCase
{
    const char *name;
    std::u16string_view units;
    std::string_view utf8; // empty where the units cannot be converted exactly
};

inline constexpr std::array<ArgumentCase, 8> kArgumentCases{{
    {"plain", u"abc", "abc"},
    {"empty", u"", ""},
    {"devanagari", u"वीडियो", "वीडियो"},
    {"surrogate pair", u"a\U0001F600", "a\xF0\x9F\x98\x80"},
    {"lone high", u"a\xD83D", ""},
    {"lone high before text", u"\xD83Dz", ""},
    {"lone low before text", u"\xDE00\x0062", ""}, // "b" after it
    {"swapped pair", u"\xDE00\xD83D", ""},
}};

} // namespace testing
