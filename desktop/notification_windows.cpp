#include "desktop/notification.h"

#include "os/wide_text.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace quelvar {

namespace {

constexpr UINT kTrayMessage = WM_APP + 1;
// As long as Windows shows a balloon at most, unless the user closes it earlier.
constexpr DWORD kShowMilliseconds = 10000;

// Copies as much of the text as fits, always ended by a NUL.
template <std::size_t N> void CopyInto(wchar_t (&field)[N], const std::wstring& text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, n);
    field[n] = L'\0';
}

bool balloonGone = false;

LRESULT CALLBACK TrayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kTrayMessage) {
        const UINT event = LOWORD(lParam);
        if (event == NIN_BALLOONTIMEOUT || event == NIN_BALLOONUSERCLICK ||
            event == NIN_BALLOONHIDE)
            balloonGone = true;
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// A balloon of the program's icon in the notification area, shown until Windows takes it
// away or the user closes it; then the icon goes too.
// Windows has no session bus to wait for: the balloon goes through the shell at once.
std::string SendNotification(const std::string& summary, const std::string& body,
                             std::chrono::milliseconds,
                             const std::function<void(const std::string& message)>&) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = TrayWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"QuelvarNotification";
    ::RegisterClassW(&windowClass);
    const HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"Quelvar", 0, 0, 0, 0, 0,
                                          HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window)
        return "Die Benachrichtigung konnte nicht angezeigt werden: kein Fenster für den "
               "Infobereich der Taskleiste";

    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = 1;
    icon.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE | NIF_INFO;
    icon.uCallbackMessage = kTrayMessage;
    icon.hIcon = ::LoadIconW(instance, L"IDI_ICON1");
    CopyInto(icon.szTip, L"Quelvar");
    CopyInto(icon.szInfoTitle, WideFromUtf8(summary));
    CopyInto(icon.szInfo, WideFromUtf8(body));
    icon.dwInfoFlags = NIIF_USER;
    if (!::Shell_NotifyIconW(NIM_ADD, &icon)) {
        ::DestroyWindow(window);
        return "Die Benachrichtigung konnte nicht angezeigt werden: der Infobereich der "
               "Taskleiste ist nicht erreichbar";
    }
    icon.uVersion = NOTIFYICON_VERSION;
    ::Shell_NotifyIconW(NIM_SETVERSION, &icon);

    const DWORD start = ::GetTickCount();
    while (!balloonGone && ::GetTickCount() - start < kShowMilliseconds) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&message);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    ::Shell_NotifyIconW(NIM_DELETE, &icon);
    ::DestroyWindow(window);
    return {};
}

} // namespace quelvar
