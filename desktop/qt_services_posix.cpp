#include "desktop/qt_services.h"

#include "text/error.h"
#include "widgets/qt_text.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace quelvar {

void DesktopShell::Open(const std::string& address) {
    // The desktop's launchers take the address as an encoded URL. The result is not looked
    // at: the desktop or the browser reports what fails.
    QDesktopServices::openUrl(AddressToUrl(address));
}

void SystemClipboard::SetText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw Error(kClipboardError);
    clipboard->setText(FromCp1252(text));
}

} // namespace quelvar
