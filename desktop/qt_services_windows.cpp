#include "desktop/qt_services.h"

#include "os/wide_text.h"
#include "text/cp1252.h"
#include "text/error.h"

#include <QWidget>

#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <new>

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
    // Through the system's own calls: the toolkit's clipboard gives up silently when another
    // program holds the clipboard open. The text is made first, so that nothing is emptied
    // for a text that can't be had; as Unicode text, from which Windows gives 8-bit readers
    // their code page's form.
    const std::wstring wide = Wide(text);
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        throw std::bad_alloc();
    void* locked = ::GlobalLock(memory);
    if (!locked) {
        ::GlobalFree(memory);
        throw std::bad_alloc();
    }
    std::memcpy(locked, wide.c_str(), bytes);
    ::GlobalUnlock(memory);
    if (!::OpenClipboard(WindowOf(owner_))) {
        ::GlobalFree(memory);
        throw Error(kClipboardError);
    }
    const bool placed = ::EmptyClipboard() && ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();
    if (!placed) {
        // Still the program's: the clipboard took it only when the call succeeded.
        ::GlobalFree(memory);
        throw Error(kClipboardError);
    }
}

} // namespace quelvar
