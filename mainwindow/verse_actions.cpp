// What the user can do with the shown verse: open it in the Bible, copy it, and the
// menu items "Webseite" and "Schließen".
#include "mainwindow/Unit1.h"

#include "build_info.h"
#include "calendar/verses.h"
#include "desktop/display.h"
#include "widgets/qt_text.h"

namespace quelvar {

void TForm1::Label1Click() { services_.shell->Open(Verses[CurrentDay].Link.str()); }

void TForm1::Label2Click() { Label1Click(); }

void TForm1::Image4Click() {
    Label1Click();
    Image4->hide();
    Image6->show();
}

void TForm1::Image3Click() {
    services_.clipboard->SetText(
        VerseWithReference(ToCp1252(Label1->Caption()), ToCp1252(Label2->Caption())));
}

QPoint TForm1::MenuIconOpening(bool windowPositionsKnown) const {
    if (windowPositionsKnown)
        return MenuIconPoint(OuterPosition());
    // A native Wayland window does not know where it stands, and a menu can only be placed
    // relative to a point inside its window: it hangs from the icon's lower edge, below the
    // window, instead of being pushed over the verse.
    return Image2->mapToGlobal(QPoint(0, Image2->height()));
}

void TForm1::Image2Click() { OpenPopup(MenuIconOpening(WindowPositionsKnown())); }

void TForm1::Webseite1Click() { services_.shell->Open(QUELVAR_WEBSITE_ADDRESS); }

void TForm1::Hallo1Click() { close(); }

} // namespace quelvar
