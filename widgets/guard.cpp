#include "widgets/guard.h"

#include "text/error.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QMessageBox>

#include <new>

namespace quelvar {
namespace {
ErrorBoxFunction& CurrentBox() {
    static ErrorBoxFunction box;
    return box;
}
} // namespace

void ShowStandardErrorBox(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), FromUtf8(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void SetErrorBox(ErrorBoxFunction box) { CurrentBox() = std::move(box); }

void ReportError(const std::string& message) {
    const std::string text = ErrorBoxText(message);
    if (CurrentBox())
        CurrentBox()(text);
    else
        ShowStandardErrorBox(text);
}

bool Guarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const Error& error) {
        ReportError(error.what());
    } catch (const std::bad_alloc&) {
        ReportError("Nicht genügend Arbeitsspeicher");
    } catch (...) {
        // Never the English text of a library's exception.
        ReportError("Unbekannter Fehler");
    }
    return false;
}

} // namespace quelvar
