// Autostart at log-on, the about box and removing the program.
#include "mainwindow/Unit1.h"

#include "about/Unit2.h"
#include "settings/autostart.h"
#include "settings/self_removal.h"
#include "settings/settings.h"
#include "text/error.h"

#include <QMessageBox>

#include <array>

namespace quelvar {

void TForm1::StartupAutostart() {
    const bool on = AutostartValueExists(services_.autostartDir, kAutostartValue);
    ChooseExclusively(std::array{Autostarton1, Autostartoff1}, on ? Autostarton1 : Autostartoff1);
}

void TForm1::Autostarton1Click() {
    const std::string path = services_.process->OwnPath().string();
    WriteAutostart(services_.autostartDir, kAutostartValue, QuoteExecArgument(path));
    ChooseExclusively(std::array{Autostarton1, Autostartoff1}, Autostarton1);
}

void TForm1::Autostartoff1Click() {
    DeleteAutostart(services_.autostartDir, kAutostartValue);
    ChooseExclusively(std::array{Autostarton1, Autostartoff1}, Autostartoff1);
}

void TForm1::CreateAboutBox() {
    if (!aboutBox_)
        aboutBox_ = new TAboutBox(*services_.shell, this);
}

void TForm1::Info1Click() {
    // Normally created right after the first frame; a window that was never drawn still
    // gets its box here.
    CreateAboutBox();
    aboutBox_->ShowModeless();
}

namespace {
bool AskYesNo(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
} // namespace

void TForm1::UninstallQuelvar1Click() {
    // A packaged program is the package manager's to remove: said at once, nothing asked.
    if (services_.packaged)
        throw Error(kInstalledByPackageMessage);
    const QString text = QStringLiteral("Möchten Sie wirklich die Quelvar deinstallieren?");
    const QString caption = QStringLiteral("Bestätigung");
    const bool yes = question_ ? question_(text, caption) : AskYesNo(this, text, caption);
    if (!yes)
        return;
    // Checked first: when the removal cannot finish, nothing is deleted.
    const std::filesystem::path script =
        RemoveQuelvar(*services_.settings, services_.autostartDir, services_.process->OwnPath());
    // The program ends here; nothing is stored on the way out.
    services_.process->StartHidden(script);
    services_.process->ExitNow(0);
}

} // namespace quelvar
