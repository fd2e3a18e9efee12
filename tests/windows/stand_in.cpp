// Stand-ins for the other programs the Windows end-to-end tests need beside Quelvar:
//   stand_in browser <record file> <address>   a browser registered for a scheme: appends
//                                               the address as it arrived and the show mode
//                                               it was started with ("<address>\t<mode>",
//                                               UTF-8, one line a start)
//   stand_in hold-clipboard <text> <ready file> <release file>
//                                               puts the text on the clipboard, then keeps
//                                               the clipboard open, as a program that is
//                                               reading it does, until the release file
//                                               exists (at most 5 minutes); the ready file
//                                               says it holds it
//   stand_in clipboard                          prints the clipboard's text (UTF-8)
//   stand_in window-rect <caption>              the rectangle Windows reports for the
//                                               visible top-level window with that caption,
//                                               "left top width height", in screen pixels
// One file, linked statically, so that Wine finds no libraries to look for.
#include "tests/windows/tool_support.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using quelvar::testing::Utf8;

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WriteFile(const std::wstring& path, const std::string& text, const wchar_t* mode) {
    FILE* file = ::_wfopen(path.c_str(), mode);
    if (!file)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

int Browser(const std::wstring& record, const std::wstring& address) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoW(&startup);
    const std::string mode = (startup.dwFlags & STARTF_USESHOWWINDOW)
                                 ? std::to_string(startup.wShowWindow)
                                 : std::string("none");
    return WriteFile(record, Utf8(address) + "\t" + mode + "\n", L"ab") ? 0 : 1;
}

int HoldClipboard(const std::wstring& text, const std::wstring& ready,
                  const std::wstring& release) {
    // A window of its own: the clipboard's data belongs to a window.
    HWND window = ::CreateWindowExW(0, L"STATIC", L"stand_in", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr);
    if (!window || !::OpenClipboard(window))
        return 1;
    ::EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return 1;
    std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
    ::GlobalUnlock(memory);
    if (!::SetClipboardData(CF_UNICODETEXT, memory))
        return 1;
    ::CloseClipboard();
    // Opened again and kept so, as long as the test wants.
    if (!::OpenClipboard(window))
        return 1;
    if (!WriteFile(ready, "holding\n", L"wb"))
        return 1;
    for (int waited = 0; !Exists(release) && waited < 300000; waited += 50)
        ::Sleep(50);
    ::CloseClipboard();
    return 0;
}

int PrintClipboard() {
    if (!::OpenClipboard(nullptr))
        return 1;
    std::wstring text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    std::printf("%s\n", Utf8(text).c_str());
    return 0;
}

int WindowRect(const std::wstring& caption) {
    // As the program sees it: screen pixels, whatever the screen's dots per inch.
    ::SetProcessDPIAware();
    HWND window = nullptr;
    while ((window = ::FindWindowExW(nullptr, window, nullptr, caption.c_str())))
        if (::IsWindowVisible(window))
            break;
    RECT rect{};
    if (!window || !::GetWindowRect(window, &rect))
        return 1;
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top);
    return 0;
}

} // namespace

int main() {
    const std::vector<std::wstring> argv = quelvar::testing::WideArguments();
    const std::size_t argc = argv.size();
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"browser" && argc == 4)
        return Browser(argv[2], argv[3]);
    if (command == L"hold-clipboard" && argc == 5)
        return HoldClipboard(argv[2], argv[3], argv[4]);
    if (command == L"clipboard" && argc == 2)
        return PrintClipboard();
    if (command == L"window-rect" && argc == 3)
        return WindowRect(argv[2]);
    std::fprintf(stderr, "usage: stand_in browser <record> <address> | hold-clipboard <text> "
                         "<ready> <release> | clipboard | window-rect <caption>\n");
    return 2;
}
