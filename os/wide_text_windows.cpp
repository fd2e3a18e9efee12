#include "os/wide_text.h"

#include <windows.h>

namespace quelvar {
namespace {

std::optional<std::wstring> Convert(std::string_view utf8, DWORD flags) {
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, flags, utf8.data(), size, nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, flags, utf8.data(), size, out.data(), n);
    return out;
}

} // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
    return Convert(utf8, 0).value_or(std::wstring());
}

std::optional<std::wstring> StrictWideFromUtf8(std::string_view utf8) {
    return Convert(utf8, MB_ERR_INVALID_CHARS);
}

std::string Utf8OfPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

} // namespace quelvar
