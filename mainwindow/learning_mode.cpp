// The learning mode: a quiz in which the user picks where the shown verse stands.
#include "mainwindow/Unit1.h"

#include "calendar/verses.h"
#include "mainwindow/layout.h"
#include "platform/qt_text.h"
#include "settings/settings.h"
#include "settings/str_to_int.h"

namespace quelvar {

void TForm1::ShowLearningControls(bool on) {
    for (QWidget* control : std::initializer_list<QWidget*>{Image18, Image15, Image17, ComboBox1})
        control->setVisible(on);
}

void TForm1::Lernmodusein1Click() {
    WriteLernmodus(*services_.hive, "Nr", "1");
    Lernmodusein1->setChecked(true);
    Lernmodusein1->setEnabled(false);
    Lernmodusaus1->setChecked(false);
    Lernmodusaus1->setEnabled(true);
    ShowLearningControls(true);
    ComboBox1->SetItemIndexSilently(0);
    Image5->show();
    Image6->show();
    Image7->show();
    setWindowTitle(QString::fromUtf8(kLearningCaption));
    Timer2->stop();
}

void TForm1::Lernmodusaus1Click() {
    WriteLernmodus(*services_.hive, "Nr", "0");
    Lernmodusaus1->setChecked(true);
    Lernmodusaus1->setEnabled(false);
    Lernmodusein1->setChecked(false);
    Lernmodusein1->setEnabled(true);
    ShowLearningControls(false);
    Image5->hide();
    Image6->hide();
    Image7->hide();
    setWindowTitle(QString::fromUtf8(kCaption));
    Timer2->start();
    FocusReset();
}

void TForm1::FocusReset() {
    // A list that loses the keyboard focus closes when it is dropped down.
    ComboBox1->hidePopup();
    // Through the panel, so that the keyboard focus leaves the list for the window.
    Panel1->show();
    Panel1->setFocus();
    Panel1->hide();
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
        Image16Click();
        return;
    }
    Panel1->SetCaption(QStringLiteral("Falsch"));
    Panel1->show();
}

void TForm1::FormKeyDown(int key) {
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        Image16Click();
}

void TForm1::StartupLernmodus() {
    HiveStore& hive = *services_.hive;
    if (!LernmodusValueExists(hive, "Nr")) {
        Lernmodusaus1->setChecked(true);
        Lernmodusaus1->setEnabled(false);
        return;
    }
    const int mode = StrToInt(ReadSetting(hive, kLernmodusKey, "Nr"));
    if (mode == 0) {
        Lernmodusaus1->setChecked(true);
        Lernmodusaus1->setEnabled(false);
    } else if (mode == 1) {
        Lernmodusein1->setChecked(true);
        Lernmodusein1->setEnabled(false);
        ShowLearningControls(true);
        Image5->show();
        Image6->show();
        Image7->show();
        setWindowTitle(QString::fromUtf8(kLearningCaption));
        Timer2->stop();
    }
}

} // namespace quelvar
