// What the Windows end-to-end tests read from the program's windows that X does not show:
//   window_probe class-style <caption>  the class style of the visible top-level window
//                                       with that caption, as 0x…; exit 1 when there is none
//   window_probe tooltips               the text of each visible tooltip or balloon, one a
//                                       line (UTF-8)
//   window_probe version <file>         the languages its version record is filed under
//                                       ("language 0x…", one a line), then from the record
//                                       "<name>: <value>" of its copyright and maker (UTF-8)
//   window_probe watch-tooltips <s>     "ready" once it looks, then for <s> seconds each
//                                       text of a tooltip or balloon when it first shows;
//                                       one process that looks every 20 ms catches a
//                                       balloon that shows only for a while, however slowly
//                                       Wine starts a program
#include "tests/windows/tool_support.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

namespace {

using quelvar::testing::Utf8;

std::vector<HWND> VisibleTopLevel() {
    std::vector<HWND> windows;
    ::EnumWindows(
        [](HWND window, LPARAM list) -> BOOL {
            if (::IsWindowVisible(window))
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The text a window of another process holds, asked of the window itself (a tooltip
// answers with the tip it shows).
std::wstring TextOf(HWND window) {
    wchar_t buffer[1024] = {};
    DWORD_PTR copied = 0;
    if (!::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer),
                               SMTO_ABORTIFHUNG, 2000, &copied))
        return {};
    return std::wstring(buffer, copied);
}

int ClassStyle(const std::wstring& wanted) {
    for (HWND window : VisibleTopLevel()) {
        wchar_t text[256] = {};
        ::GetWindowTextW(window, text, 256);
        if (wanted != text)
            continue;
        std::printf("0x%08lx\n", static_cast<unsigned long>(::GetClassLongPtrW(window, GCL_STYLE)));
        return 0;
    }
    return 1;
}

std::vector<std::wstring> TooltipTexts() {
    std::vector<std::wstring> texts;
    for (HWND window : VisibleTopLevel()) {
        wchar_t name[64] = {};
        ::GetClassNameW(window, name, 64);
        if (std::wstring(name) != L"tooltips_class32")
            continue;
        const std::wstring text = TextOf(window);
        if (!text.empty())
            texts.push_back(text);
    }
    return texts;
}

int Tooltips() {
    for (const std::wstring& text : TooltipTexts())
        std::printf("%s\n", Utf8(text).c_str());
    return 0;
}

int WatchTooltips(int seconds) {
    std::printf("ready\n");
    std::fflush(stdout);
    std::set<std::wstring> seen;
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    while (::GetTickCount64() < end) {
        for (const std::wstring& text : TooltipTexts())
            if (seen.insert(text).second) {
                std::printf("%s\n", Utf8(text).c_str());
                std::fflush(stdout);
            }
        ::Sleep(20);
    }
    return 0;
}

int Version(const std::wstring& file) {
    const HMODULE module = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr)
        return 1;
    ::EnumResourceLanguagesW(
        module, RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO),
        [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR) -> BOOL {
            std::printf("language 0x%04x\n", language);
            return TRUE;
        },
        0);
    ::FreeLibrary(module);
    DWORD ignored = 0;
    std::vector<unsigned char> record(::GetFileVersionInfoSizeW(file.c_str(), &ignored));
    if (record.empty() ||
        !::GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(record.size()), record.data()))
        return 1;
    WORD* translation = nullptr;
    UINT size = 0;
    if (!::VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&translation), &size) ||
        size < 2 * sizeof(WORD))
        return 1;
    wchar_t block[64] = {};
    std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    for (const std::wstring name : {L"LegalCopyright", L"CompanyName"}) {
        wchar_t* value = nullptr;
        if (::VerQueryValueW(record.data(), (block + name).c_str(),
                             reinterpret_cast<void**>(&value), &size))
            std::printf("%s: %s\n", Utf8(name).c_str(), Utf8(value).c_str());
    }
    return 0;
}

} // namespace

int main() {
    const std::vector<std::wstring> argv = quelvar::testing::WideArguments();
    const std::size_t argc = argv.size();
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"class-style" && argc == 3)
        return ClassStyle(argv[2]);
    if (command == L"tooltips" && argc == 2)
        return Tooltips();
    if (command == L"version" && argc == 3)
        return Version(argv[2]);
    if (command == L"watch-tooltips" && argc == 3)
        return WatchTooltips(std::stoi(argv[2]));
    std::fprintf(stderr, "usage: window_probe class-style <caption> | tooltips | version <file> "
                         "| watch-tooltips <s>\n");
    return 2;
}
