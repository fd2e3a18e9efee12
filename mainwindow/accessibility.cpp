// Keyboard and screen-reader access: what a screen reader is told about each control of
// the main window and the about box, and the keys that reach what the mouse reaches.
#include "mainwindow/Unit1.h"

#include "desktop/display.h"
#include "mainwindow/layout.h"
#include "widgets/accessible.h"

#include <QCursor>
#include <QKeyEvent>

namespace quelvar {

namespace {

using enum NameFrom;
using enum Press;
constexpr QAccessible::Role kWindow = QAccessible::Window;
constexpr QAccessible::Role kDialog = QAccessible::Dialog;
constexpr QAccessible::Role kText = QAccessible::StaticText;
constexpr QAccessible::Role kPicture = QAccessible::Graphic;
constexpr QAccessible::Role kButton = QAccessible::Button;
constexpr QAccessible::Role kLink = QAccessible::Link;
constexpr QAccessible::Role kNotification = QAccessible::Notification;

// Every control a screen reader is offered while it is shown. The spare backgrounds
// (Image8 to Image13) are never shown and have no row. A small icon is named and pressed
// as its large one; the small answer icon, pressed, brings up the large one, whose name is
// the answer, as resting the pointer on it does. The list keeps the toolkit's interface,
// named by its selected item (at first the prompt) and offered while it is shown. The
// window's description is the verse and its reference (only the verse while the list
// covers the reference, the answer of the quiz); the about box's is all of its text. The
// result panel is a notification, told as it appears.
constexpr AccessibleControl kAccessibleControls[] = {
    {"Form1", "", kWindow, Title, "", None, "", "", "Label1 Label2"},
    {"Form1", "Image1", kPicture, Text, "Hintergrundbild"},
    {"Form1", "Label1", kText, Caption, "", Click},
    {"Form1", "Label2", kText, Caption, "", Click, "", "ComboBox1"},
    {"Form1", "Image3", kButton, Hint, "", Click},
    {"Form1", "Image4", kButton, Hint, "", Click},
    {"Form1", "Image2", kButton, Hint, "", Click},
    {"Form1", "Image7", kButton, HintOf, LargeIcon("Image7"), ClickOf, LargeIcon("Image7")},
    {"Form1", "Image6", kButton, HintOf, LargeIcon("Image6"), ClickOf, LargeIcon("Image6")},
    {"Form1", "Image5", kButton, HintOf, LargeIcon("Image5"), ClickOf, LargeIcon("Image5")},
    {"Form1", "Image14", kButton, Hint, "", Click},
    {"Form1", "Image15", kButton, HintOf, LargeIcon("Image15"), ClickOf, LargeIcon("Image15")},
    {"Form1", "Image16", kButton, Hint, "", Click},
    {"Form1", "Image17", kButton, HintOf, LargeIcon("Image17"), ClickOf, LargeIcon("Image17")},
    {"Form1", "Image18", kButton, Text, "Antwort zeigen", Hover},
    {"Form1", "Image19", kButton, Hint, ""},
    {"Form1", "Panel1", kNotification, Caption, ""},

    {"AboutBox", "", kDialog, Title, "", None, "", "",
     "ProductName Version Copyright Label2 Label1 Label3 GroupBox1 Label4 Label5"},
    {"AboutBox", "Image1", kPicture, Text, "Blaues Banner mit hellem Lichtstreif"},
    {"AboutBox", "Image3", kPicture, Text, "Grüne Linie"},
    {"AboutBox", "Image2", kPicture, Text, "Logo: ein Abreißkalenderblatt"},
    {"AboutBox", "ProductName", kText, Caption, ""},
    {"AboutBox", "Version", kText, Caption, ""},
    {"AboutBox", "Copyright", kText, Caption, ""},
    {"AboutBox", "Label2", kText, Caption, ""},
    {"AboutBox", "Label1", kText, Caption, ""},
    {"AboutBox", "Label3", kLink, Caption, "", Click},
    {"AboutBox", "Label4", kText, Caption, ""},
    {"AboutBox", "Label5", kText, Caption, ""},
};

} // namespace

void TForm1::InstallAccessibility() {
    InstallAccessibleControls(kAccessibleControls);
}

void TForm1::SetUpKeyboard() {
    // While the learning mode shows the list, the keyboard reaches it with Tab.
    ComboBox1->setFocusPolicy(Qt::StrongFocus);
}

QPoint TForm1::KeyboardMenuPoint() const {
    // At the pointer when it is over the window, as a right click would; otherwise where
    // the menu icon opens it.
    const QPoint pointer = QCursor::pos();
    if (rect().contains(mapFromGlobal(pointer)))
        return pointer;
    return MenuIconOpening(WindowPositionsKnown());
}

bool TForm1::KeyCommand(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const int code = key.key();
    const bool menu = (code == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
                      (code == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
    if (menu) {
        if (!key.isAutoRepeat())
            Run([this] { OpenPopup(KeyboardMenuPoint(), true); });
        return true;
    }
    if (key.matches(QKeySequence::Copy)) {
        Run([this] { Image3Click(); });
        return true;
    }
    if ((code == Qt::Key_Return || code == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        // A held key opens the verse once, not a browser window per repeat.
        if (!key.isAutoRepeat())
            Run([this] { Label1Click(); });
        return true;
    }
    return false;
}

} // namespace quelvar
