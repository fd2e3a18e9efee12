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
    {.window = "Form1",
     .control = "",
     .role = kWindow,
     .nameFrom = Title,
     .describedBy = "Label1 Label2"},
    {.window = "Form1",
     .control = "Image1",
     .role = kPicture,
     .nameFrom = Text,
     .text = "Hintergrundbild"},
    {.window = "Form1", .control = "Label1", .role = kText, .nameFrom = Caption, .press = Click},
    {.window = "Form1",
     .control = "Label2",
     .role = kText,
     .nameFrom = Caption,
     .press = Click,
     .coveredBy = "ComboBox1"},
    {.window = "Form1", .control = "Image3", .role = kButton, .nameFrom = Hint, .press = Click},
    {.window = "Form1", .control = "Image4", .role = kButton, .nameFrom = Hint, .press = Click},
    {.window = "Form1", .control = "Image2", .role = kButton, .nameFrom = Hint, .press = Click},
    {.window = "Form1",
     .control = "Image7",
     .role = kButton,
     .nameFrom = HintOf,
     .text = LargeIcon("Image7"),
     .press = ClickOf,
     .pressTarget = LargeIcon("Image7")},
    {.window = "Form1",
     .control = "Image6",
     .role = kButton,
     .nameFrom = HintOf,
     .text = LargeIcon("Image6"),
     .press = ClickOf,
     .pressTarget = LargeIcon("Image6")},
    {.window = "Form1",
     .control = "Image5",
     .role = kButton,
     .nameFrom = HintOf,
     .text = LargeIcon("Image5"),
     .press = ClickOf,
     .pressTarget = LargeIcon("Image5")},
    {.window = "Form1", .control = "Image14", .role = kButton, .nameFrom = Hint, .press = Click},
    {.window = "Form1",
     .control = "Image15",
     .role = kButton,
     .nameFrom = HintOf,
     .text = LargeIcon("Image15"),
     .press = ClickOf,
     .pressTarget = LargeIcon("Image15")},
    {.window = "Form1", .control = "Image16", .role = kButton, .nameFrom = Hint, .press = Click},
    {.window = "Form1",
     .control = "Image17",
     .role = kButton,
     .nameFrom = HintOf,
     .text = LargeIcon("Image17"),
     .press = ClickOf,
     .pressTarget = LargeIcon("Image17")},
    {.window = "Form1",
     .control = "Image18",
     .role = kButton,
     .nameFrom = Text,
     .text = "Antwort zeigen",
     .press = Hover},
    {.window = "Form1", .control = "Image19", .role = kButton, .nameFrom = Hint},
    {.window = "Form1", .control = "Panel1", .role = kNotification, .nameFrom = Caption},

    {.window = "AboutBox",
     .control = "",
     .role = kDialog,
     .nameFrom = Title,
     .describedBy = "ProductName Version Copyright Label2 Label1 Label3 GroupBox1 Label4 Label5"},
    {.window = "AboutBox",
     .control = "Image1",
     .role = kPicture,
     .nameFrom = Text,
     .text = "Blaues Banner mit hellem Lichtstreif"},
    {.window = "AboutBox",
     .control = "Image3",
     .role = kPicture,
     .nameFrom = Text,
     .text = "Grüne Linie"},
    {.window = "AboutBox",
     .control = "Image2",
     .role = kPicture,
     .nameFrom = Text,
     .text = "Logo: ein Abreißkalenderblatt"},
    {.window = "AboutBox", .control = "ProductName", .role = kText, .nameFrom = Caption},
    {.window = "AboutBox", .control = "Version", .role = kText, .nameFrom = Caption},
    {.window = "AboutBox", .control = "Copyright", .role = kText, .nameFrom = Caption},
    {.window = "AboutBox", .control = "Label2", .role = kText, .nameFrom = Caption},
    {.window = "AboutBox", .control = "Label1", .role = kText, .nameFrom = Caption},
    {.window = "AboutBox", .control = "Label3", .role = kLink, .nameFrom = Caption, .press = Click},
    {.window = "AboutBox", .control = "Label4", .role = kText, .nameFrom = Caption},
    {.window = "AboutBox", .control = "Label5", .role = kText, .nameFrom = Caption},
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
