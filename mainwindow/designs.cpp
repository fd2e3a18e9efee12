// The background designs: picture, verse colour and result-panel colour, from the design
// table in layout.h.
#include "mainwindow/Unit1.h"

#include "mainwindow/layout.h"
#include "settings/settings.h"
#include "settings/str_to_int.h"

#include <string>

namespace quelvar {

void TForm1::ChooseDesign(int number) {
    // Stored first: when that fails, nothing on screen changes.
    WriteDesign(*services_.settings, kDesignValue, std::to_string(number));
    ShowDesign(number);
}

void TForm1::ShowDesign(int number) {
    const DesignLayout& design = kDesigns[number - 1];
    Image1->AssignPicture(*designHolders_[number - 1]);
    Label1->SetFontColor(QColor(design.verse));
    Label2->SetFontColor(QColor(design.verse));
    ChooseExclusively(designItems_, designItems_[number - 1]);
    Panel1->SetFontColor(QColor(design.panel));
}

void TForm1::Default1Click() { ChooseDesign(1); }
void TForm1::Paper1Click() { ChooseDesign(2); }
void TForm1::Vista1Click() { ChooseDesign(3); }
void TForm1::Sonne1Click() { ChooseDesign(4); }
void TForm1::Rot1Click() { ChooseDesign(5); }
void TForm1::Night1Click() { ChooseDesign(6); }

void TForm1::StartupDesign() {
    // Nothing stored is design 1. Start-up finds every item unchecked and enabled and the
    // layout's look, which is design 1's; any other number leaves them so.
    SettingsStore& settings = *services_.settings;
    const int number =
        DesignValueExists(settings, kDesignValue) ? StrToInt(ReadDesign(settings, kDesignValue)) : 1;
    if (number >= 1 && number <= kDesignCount)
        ShowDesign(number);
}

} // namespace quelvar
