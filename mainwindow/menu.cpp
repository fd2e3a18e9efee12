// The context menu and the wiring of every control to its handler.
#include "mainwindow/Unit1.h"

#include "platform/qt_text.h"
#include "resources/pictures.h"

#include <QIcon>

namespace quelvar {

void TForm1::BuildMenu() {
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Design1 = PopupMenu1->AddSubmenu(QStringLiteral("Hintergrundbild"));
    Design1->menuAction()->setIcon(PictureIcon({"menu_design.png"}));
    Default1 = PopupMenu1->AddItem(QStringLiteral("Blau"), Design1);
    Paper1 = PopupMenu1->AddItem(QStringLiteral("Paper"), Design1);
    Vista1 = PopupMenu1->AddItem(QStringLiteral("Vista"), Design1);
    Sonne1 = PopupMenu1->AddItem(QStringLiteral("Sonne"), Design1);
    Rot1 = PopupMenu1->AddItem(QStringLiteral("Rot"), Design1);
    Night1 = PopupMenu1->AddItem(QStringLiteral("Night"), Design1);
    N4 = PopupMenu1->AddItem(QStringLiteral("-"));
    Autostarton1 = PopupMenu1->AddItem(QStringLiteral("Autostart an"));
    Autostartoff1 = PopupMenu1->AddItem(QStringLiteral("Autostart aus"));
    N3 = PopupMenu1->AddItem(QStringLiteral("-"));
    Lernmodusein1 = PopupMenu1->AddItem(QStringLiteral("Lernmodus an"));
    Lernmodusaus1 = PopupMenu1->AddItem(QStringLiteral("Lernmodus aus"));
    N5 = PopupMenu1->AddItem(QStringLiteral("-"));
    Webseite1 = PopupMenu1->AddItem(QStringLiteral("Webseite"));
    Info1 = PopupMenu1->AddItem(QStringLiteral("Info..."));
    N2 = PopupMenu1->AddItem(QStringLiteral("-"));
    Hallo1 = PopupMenu1->AddItem(QStringLiteral("Schließen"));
    Hallo1->setIcon(PictureIcon({"menu_close.png"}));
    N1 = PopupMenu1->AddItem(QStringLiteral("-"));
    UninstallQuelvar1 = PopupMenu1->AddItem(QStringLiteral("Quelvar deinstallieren"));
    const QList<QAction*> choices = {Default1,      Paper1,       Vista1,       Sonne1,
                                     Rot1,          Night1,       Autostarton1, Autostartoff1,
                                     Lernmodusein1, Lernmodusaus1};
    for (QAction* item : choices)
        item->setCheckable(true);
    const std::pair<QAction*, const char*> names[] = {{Default1, "Default1"},
                                                      {Paper1, "Paper1"},
                                                      {Vista1, "Vista1"},
                                                      {Sonne1, "Sonne1"},
                                                      {Rot1, "Rot1"},
                                                      {Night1, "Night1"},
                                                      {Autostarton1, "Autostarton1"},
                                                      {Autostartoff1, "Autostartoff1"},
                                                      {Lernmodusein1, "Lernmodusein1"},
                                                      {Lernmodusaus1, "Lernmodusaus1"},
                                                      {Webseite1, "Webseite1"},
                                                      {Info1, "Info1"},
                                                      {Hallo1, "Hallo1"},
                                                      {UninstallQuelvar1, "UninstallQuelvar1"},
                                                      {Design1->menuAction(), "Design1"}};
    for (const auto& [item, name] : names)
        item->setObjectName(QLatin1String(name));
    // Check marks change only through the handlers, never by the click itself.
    for (QAction* item : choices)
        item->setChecked(false);
}

void TForm1::Connect() {
    connect(Image1, &Control::MouseMove, this, [this] { Run([this] { Image1MouseMove(); }); });
    connect(Image5, &Control::MouseMove, this, [this] { Run([this] { Image5MouseMove(); }); });
    connect(Image6, &Control::MouseMove, this, [this] { Run([this] { Image6MouseMove(); }); });
    connect(Image7, &Control::MouseMove, this, [this] { Run([this] { Image7MouseMove(); }); });
    connect(Image15, &Control::MouseMove, this, [this] { Run([this] { Image15MouseMove(); }); });
    connect(Image17, &Control::MouseMove, this, [this] { Run([this] { Image17MouseMove(); }); });
    connect(Image18, &Control::MouseMove, this, [this] { Run([this] { Image18MouseMove(); }); });
    connect(Label1, &Control::MouseMove, this, [this] { Run([this] { Label1MouseMove(); }); });
    connect(Label2, &Control::MouseMove, this, [this] { Run([this] { Label2MouseMove(); }); });
    connect(Label1, &Control::Click, this, [this] { Run([this] { Label1Click(); }); });
    connect(Label2, &Control::Click, this, [this] { Run([this] { Label2Click(); }); });
    connect(Image2, &Control::Click, this, [this] { Run([this] { Image2Click(); }); });
    connect(Image3, &Control::Click, this, [this] { Run([this] { Image3Click(); }); });
    connect(Image4, &Control::Click, this, [this] { Run([this] { Image4Click(); }); });
    connect(Image14, &Control::Click, this, [this] { Run([this] { Image14Click(); }); });
    connect(Image16, &Control::Click, this, [this] { Run([this] { Image16Click(); }); });
    connect(ComboBox1, &TComboBox::UserPick, this, [this] { Run([this] { ComboBox1Click(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { Run([this] { Timer1Timer(); }); });
    connect(Timer2, &QTimer::timeout, this, [this] { Run([this] { Timer2Timer(); }); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { Run([this] { PopupMenu1Popup(); }); });

    // The picture and the labels open the context menu at the pointer; icons open nothing.
    for (Control* owner : std::initializer_list<Control*>{Image1, Label1, Label2}) {
        owner->SetPopupMenu(PopupMenu1);
        connect(owner, &Control::PopupRequested, this, [this](const QPoint& at) { OpenPopup(at); });
    }

    const std::pair<QAction*, void (TForm1::*)()> items[] = {
        {Default1, &TForm1::Default1Click},
        {Paper1, &TForm1::Paper1Click},
        {Vista1, &TForm1::Vista1Click},
        {Sonne1, &TForm1::Sonne1Click},
        {Rot1, &TForm1::Rot1Click},
        {Night1, &TForm1::Night1Click},
        {Autostarton1, &TForm1::Autostarton1Click},
        {Autostartoff1, &TForm1::Autostartoff1Click},
        {Lernmodusein1, &TForm1::Lernmodusein1Click},
        {Lernmodusaus1, &TForm1::Lernmodusaus1Click},
        {Webseite1, &TForm1::Webseite1Click},
        {Info1, &TForm1::Info1Click},
        {Hallo1, &TForm1::Hallo1Click},
        {UninstallQuelvar1, &TForm1::UninstallQuelvar1Click},
    };
    for (const auto& [item, handler] : items) {
        connect(item, &QAction::triggered, this, [this, item = item, handler = handler] {
            // A checkable item flips its own mark when clicked; the handler decides it.
            item->setChecked(!item->isChecked());
            Run([this, handler] { (this->*handler)(); });
        });
    }
}

void TForm1::OpenPopup(const QPoint& at) {
    if (popup_) {
        // A recorder in place of the menu: the about-to-open steps run as they would.
        emit PopupMenu1->aboutToShow();
        popup_(at);
        return;
    }
    PopupMenu1->popup(at);
}

} // namespace quelvar
