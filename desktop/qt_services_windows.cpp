#include "desktop/qt_services.h"

#include "os/wide_text.h"
#include "text/cp1252.h"
#include "text/error.h"

#include "widgets/qt_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

#include <shellapi.h>

namespace quelvar {
namespace {

// The owner's window, if it has one already; none otherwise (never made for the call).
HWND WindowOf(const QWidget* owner) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a window handle is a number to Qt
    return owner ? reinterpret_cast<HWND>(owner->internalWinId()) : nullptr;
}

// Windows-1252 for the wide calls through the program's own table, so that a system with
// another ANSI code page gets the same characters.
std::wstring Wide(const std::string& cp1252) {
    return WideFromUtf8(Cp1252ToUtf8(cp1252));
}

} // namespace

void DesktopShell::Open(const std::string& address) {
    // The shell's "open" action on the address as it is: braces and letters as the verse
    // table holds them, nothing encoded. The result is not looked at: the shell or the
    // browser reports what fails.
    ::ShellExecuteW(WindowOf(owner_), L"open", Wide(address).c_str(), nullptr, nullptr,
                    SW_SHOWNORMAL);
}

void SystemClipboard::SetText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw Error(kClipboardError);
    clipboard->setText(FromCp1252(text));
}

} // namespace quelvar
