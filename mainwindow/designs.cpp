// The six background designs: picture, verse colour and result-panel colour.
#include "mainwindow/Unit1.h"

#include "settings/settings.h"
#include "settings/str_to_int.h"

namespace quelvar {

namespace {
const QColor kWhite(255, 255, 255);
const QColor kMaroon(128, 0, 0);
} // namespace

TImage* TForm1::DesignHolder(int number) const {
    TImage* const holders[] = {Image8, Image9, Image10, Image11, Image12, Image13};
    return holders[number - 1];
}

std::array<QAction*, 6> TForm1::DesignItems() const {
    return {Default1, Paper1, Vista1, Sonne1, Rot1, Night1};
}

void TForm1::ChooseDesign(int number) {
    // Stored first: when that fails, nothing on screen changes.
    WriteDesign(*services_.hive, "Nr", std::to_string(number));
    const auto items = DesignItems();
    const QColor& color = number == 2 ? kMaroon : kWhite;
    Image1->AssignPicture(*DesignHolder(number));
    Label1->SetFontColor(color);
    Label2->SetFontColor(color);
    for (QAction* item : items)
        item->setChecked(item == items[number - 1]);
    for (QAction* item : items)
        item->setEnabled(item != items[number - 1]);
    Panel1->SetFontColor(color);
}

void TForm1::Default1Click() { ChooseDesign(1); }
void TForm1::Paper1Click() { ChooseDesign(2); }
void TForm1::Vista1Click() { ChooseDesign(3); }
void TForm1::Sonne1Click() { ChooseDesign(4); }
void TForm1::Rot1Click() { ChooseDesign(5); }
void TForm1::Night1Click() { ChooseDesign(6); }

void TForm1::StartupDesign() {
    HiveStore& hive = *services_.hive;
    auto choose = [](QAction* item) {
        item->setChecked(true);
        item->setEnabled(false);
    };
    if (!DesignValueExists(hive, "Nr")) {
        choose(Default1);
        Panel1->SetFontColor(kWhite);
        return;
    }
    const int number = StrToInt(ReadSetting(hive, kDesignKey, "Nr"));
    switch (number) {
    case 1:
        // Picture and label colours are design 1's from the layout already.
        choose(Default1);
        Panel1->SetFontColor(kWhite);
        break;
    case 2:
        Image1->AssignPicture(*DesignHolder(2));
        Label1->SetFontColor(kMaroon);
        Label2->SetFontColor(kMaroon);
        choose(Paper1);
        Panel1->SetFontColor(kMaroon);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        Image1->AssignPicture(*DesignHolder(number));
        choose(DesignItems()[number - 1]);
        Panel1->SetFontColor(kWhite);
        break;
    default:
        // Any other number leaves the layout's look and every item selectable.
        break;
    }
}

} // namespace quelvar
