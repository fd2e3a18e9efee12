#pragma once
#include <cstdint>
#include <optional>

namespace quelvar {

// The parts of the system's version record that decide the window's drop shadow.
struct OsVersionInfo {
    std::uint32_t platformId = 0; // 2 is the Windows NT family
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
};

inline constexpr std::uint32_t kPlatformWin32Nt = 2;
inline constexpr std::uint32_t kClassDropShadow = 0x00020000;

// Only Windows XP (NT 5.1) gets the drop shadow; a version that can't be read gets none.
bool WantsDropShadow(const std::optional<OsVersionInfo>& version);

// The window-class style with the drop shadow added where it is wanted.
std::uint32_t WindowClassStyle(std::uint32_t style, const std::optional<OsVersionInfo>& version);

// This system's record: Linux is not Windows, so its platform id is 0.
std::optional<OsVersionInfo> CurrentOsVersion();

} // namespace quelvar
