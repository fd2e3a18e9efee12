#include "platform/os_version.h"

namespace quelvar {

bool WantsDropShadow(const std::optional<OsVersionInfo>& version) {
    return version && version->platformId == kPlatformWin32Nt && version->major == 5 &&
           version->minor == 1;
}

std::uint32_t WindowClassStyle(std::uint32_t style, const std::optional<OsVersionInfo>& version) {
    return WantsDropShadow(version) ? style | kClassDropShadow : style;
}

std::optional<OsVersionInfo> CurrentOsVersion() { return OsVersionInfo{0, 0, 0}; }

} // namespace quelvar
