// The context menu, built from its table, with the designs' submenu from the design table.
#include "mainwindow/Unit1.h"

#include "mainwindow/layout.h"
#include "widgets/qt_text.h"
#include "resources/pictures.h"

#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>

namespace quelvar {

void TForm1::BuildMenu() {
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { Run([this] { PopupMenu1Popup(); }); });

    // Each item runs its handler through the guard. A choice flips its own mark when
    // clicked; the handler decides it, so the click's flip is undone first.
    const auto connectItem = [this](QAction* item, auto handler) {
        connect(item, &QAction::triggered, this, [this, item, handler] {
            item->setChecked(!item->isChecked());
            Run(handler);
        });
    };
    const auto addItem = [](QAction* item, bool choice) {
        item->setCheckable(choice);
        item->setChecked(false);
    };

    for (const MenuLayout& m : kMenu) {
        if (m.designs) {
            Design1 = PopupMenu1->AddSubmenu(FromUtf8(m.caption));
            Design1->menuAction()->setObjectName(FromUtf8(m.name));
            if (!m.picture.empty())
                Design1->menuAction()->setIcon(PictureIcon({m.picture}));
            for (int n = 1; n <= kDesignCount; ++n) {
                const DesignLayout& design = kDesigns[n - 1];
                QAction* item = PopupMenu1->AddItem(FromUtf8(design.caption), Design1);
                addItem(item, true);
                if (design.item)
                    this->*design.item = item;
                designItems_.push_back(item);
                if (const Handler click = design.click)
                    connectItem(item, [this, click] { (this->*click)(); });
                else
                    connectItem(item, [this, n] { ChooseDesign(n); });
            }
            continue;
        }
        QAction* item = PopupMenu1->AddItem(FromUtf8(m.caption));
        this->*m.field = item;
        if (item->isSeparator())
            continue;
        item->setObjectName(FromUtf8(m.name));
        if (!m.picture.empty())
            item->setIcon(PictureIcon({m.picture}));
        addItem(item, m.choice);
        if (const Handler click = m.click)
            connectItem(item, [this, click] { (this->*click)(); });
    }
}

void TForm1::OpenPopup(const QPoint& at, bool fromKeyboard) {
    if (popup_) {
        // A recorder in place of the menu: the about-to-open steps run as they would.
        emit PopupMenu1->aboutToShow();
        popup_(at);
        return;
    }
    PopupMenu1->popup(at);
    if (!fromKeyboard)
        return;
    // As the Down key does: the first item, and a submenu stays closed.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(PopupMenu1, &down);
}

} // namespace quelvar
