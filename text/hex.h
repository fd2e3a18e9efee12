#pragma once
#include <string>

namespace quelvar {

// The lower-case hexadecimal digit of a value's lowest four bits.
constexpr char HexDigitOf(unsigned value) {
    return "0123456789abcdef"[value & 0xFU];
}

// A byte as two lower-case hexadecimal digits.
inline std::string HexByte(unsigned char byte) {
    return {HexDigitOf(byte >> 4U), HexDigitOf(byte)};
}

} // namespace quelvar
