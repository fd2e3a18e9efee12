// The learning mode: a quiz in which the user picks where the shown verse stands.
#include "mainwindow/Unit1.h"

#include "calendar/verses.h"
#include "mainwindow/layout.h"
#include "widgets/accessible.h"
#include "widgets/qt_text.h"
#include "settings/settings.h"
#include "settings/str_to_int.h"

#include <array>

namespace quelvar {

void TForm1::FillAnswerList() {
    ComboBox1->Prepare();
    if (ComboBox1->count() > 1)
        return;
    // Made silently: adding items is no pick of the user's.
    const QSignalBlocker silent(ComboBox1);
    for (const std::string& reference : AnswerReferences())
        ComboBox1->addItem(FromCp1252(reference));
}

void TForm1::ShowLearningMode(bool on) {
    if (on)
        FillAnswerList();
    for (QWidget* control : std::initializer_list<QWidget*>{Image18, Image15, Image17, ComboBox1})
        control->setVisible(on);
    // The small hover icons stay on screen in the learning mode.
    for (QWidget* icon : std::initializer_list<QWidget*>{Image5, Image6, Image7})
        icon->setVisible(on);
    setWindowTitle(QString::fromUtf8(on ? kLearningCaption : kCaption));
    if (on)
        Timer2->stop();
    else
        Timer2->start();
}

void TForm1::Lernmodusein1Click() {
    WriteLernmodus(*services_.settings, kLernmodusValue, "1");
    ChooseExclusively(std::array{Lernmodusein1, Lernmodusaus1}, Lernmodusein1);
    FillAnswerList();
    ComboBox1->SetItemIndexSilently(0);
    ShowLearningMode(true);
}

void TForm1::Lernmodusaus1Click() {
    WriteLernmodus(*services_.settings, kLernmodusValue, "0");
    ChooseExclusively(std::array{Lernmodusein1, Lernmodusaus1}, Lernmodusaus1);
    ShowLearningMode(false);
    FocusReset();
}

void TForm1::FocusReset() {
    // A list that loses the keyboard focus closes when it is dropped down.
    ComboBox1->hidePopup();
    // Through the panel, so that the keyboard focus leaves the list for the window. A
    // screen reader hears nothing of the panel's moment on screen, only of the window.
    Unannounced(Panel1, [this] {
        Panel1->show();
        Panel1->setFocus();
        Panel1->hide();
    });
    setFocus();
}

void TForm1::Image16Click() {
    CurrentDay = CurrentDay == kLastDay ? kFirstDay : random_.RandomDay();
    ShowVerse();
    FocusReset();
    ComboBox1->SetItemIndexSilently(0);
}

void TForm1::Image14Click() {
    CurrentDay = CurrentDay == kFirstDay ? kLastDay : random_.RandomDay();
    ShowVerse();
    FocusReset();
    ComboBox1->SetItemIndexSilently(0);
}

void TForm1::ComboBox1Click() {
    const std::string picked = ToCp1252(ComboBox1->currentText());
    if (Verses[CurrentDay].Reference.view() == picked) {
        Image16Click(); // the new verse is told
        return;
    }
    Panel1->SetCaption(QStringLiteral("Falsch"));
    Panel1->show();
    // A screen reader tells the picked item and the result in one, also when a further
    // wrong answer leaves the panel shown.
    AnnounceText(this, ComboBox1->currentText() + QStringLiteral(": Falsch"));
}

void TForm1::FormKeyDown(int key) {
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        Image16Click();
}

void TForm1::StartupLernmodus() {
    // Nothing stored is off. Start-up finds the mode off as laid out and both items
    // unchecked and enabled; any other number leaves them so.
    SettingsStore& settings = *services_.settings;
    const int mode =
        LernmodusValueExists(settings, kLernmodusValue)
            ? StrToInt(ReadLernmodus(settings, kLernmodusValue))
            : 0;
    if (mode == 0) {
        ChooseExclusively(std::array{Lernmodusein1, Lernmodusaus1}, Lernmodusaus1);
    } else if (mode == 1) {
        ChooseExclusively(std::array{Lernmodusein1, Lernmodusaus1}, Lernmodusein1);
        ShowLearningMode(true);
    }
}

} // namespace quelvar
