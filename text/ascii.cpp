#include "text/ascii.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace quelvar {
namespace {

// The first index from "from" on where the bytes of a and b differ, n when none up to n.
// Key paths of a settings file share long beginnings ("Software\\…"): they are compared
// eight bytes at a time.
std::size_t FirstDifference(const char* a, const char* b, std::size_t from, std::size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        for (; from + 8 <= n; from += 8) {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, a + from, 8);
            std::memcpy(&y, b + from, 8);
            if (x != y)
                return from + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
        }
    }
    while (from < n && a[from] == b[from])
        ++from;
    return from;
}

} // namespace

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = FirstDifference(a.data(), b.data(), 0, n); i < n;
         i = FirstDifference(a.data(), b.data(), i + 1, n)) {
        const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace quelvar
