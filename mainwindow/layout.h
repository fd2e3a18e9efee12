#pragma once
// The main window's layout, like a form file: every control with its place, look and
// handlers, the timers, the context menu and the background designs. Each table hands the
// objects it makes to the window's fields, so nothing is looked up by its name.
#include "mainwindow/Unit1.h"
#include "window_titles.h"

#include <QRgb>

#include <string_view>
#include <variant>

namespace quelvar {

inline constexpr int kClientWidth = 358;
inline constexpr int kClientHeight = 125;
inline constexpr int kLayoutLeft = 663;
inline constexpr int kLayoutTop = 116;
inline constexpr int kLabel1Width = 328;
inline constexpr const char* kVerseHint = "Vers in der Bibel aufschlagen";

using Handler = void (TForm1::*)();

// The field a control is created into; its type is the kind of control.
using ControlField =
    std::variant<TImage * TForm1::*, TLabel * TForm1::*, TComboBox * TForm1::*, TPanel * TForm1::*>;

struct Place {
    int left, top, width, height;
};

// Fields in the order a form file lists them; the table is built at compile time.
struct ControlLayout { // NOLINT(clang-analyzer-optin.performance.Padding)
    std::string_view name;
    ControlField field;
    Place place;
    bool visible = false;
    std::string_view caption = {}; // UTF-8
    std::string_view picture = {}; // compiled-in picture file, or empty
    std::string_view hint = {};    // UTF-8
    bool hand = false;             // the hand pointer over it
    bool popup = false;            // a right click opens PopupMenu1
    // A small hover icon: the large icon it grows into under the pointer (its name), and
    // whether it belongs to the learning mode's icons.
    std::string_view large = {};
    bool learning = false;
    Handler mouseMove = nullptr;
    Handler click = nullptr; // for the list: the user picked an item
};

template <typename T> bool IsKind(const ControlLayout& c) {
    return std::holds_alternative<T * TForm1::*>(c.field);
}

// The control that a row of the layout made.
inline QWidget* ControlOf(const TForm1& form, const ControlLayout& c) {
    return std::visit([&form](auto field) -> QWidget* { return form.*field; }, c.field);
}

// In creation order, which is stacking order: a later control lies above an earlier one.
// The spare background pictures (Image8 to Image13) come from the design table below.
inline constexpr ControlLayout kMainLayout[] = {
    {.name = "Image1",
     .field = &TForm1::Image1,
     .place = {0, 0, 449, 249},
     .visible = true,
     .picture = "bg_blau.jpg",
     .popup = true,
     .mouseMove = &TForm1::Image1MouseMove},
    {.name = "Label1",
     .field = &TForm1::Label1,
     .place = {15, 16, 328, 16},
     .visible = true,
     .caption = "Hier kommt der Text ...................................",
     .hint = kVerseHint,
     .hand = true,
     .popup = true,
     .mouseMove = &TForm1::Label1MouseMove,
     .click = &TForm1::Label1Click},
    {.name = "Label2",
     .field = &TForm1::Label2,
     .place = {146, 100, 196, 16},
     .visible = true,
     .caption = "Stelle................................",
     .hint = kVerseHint,
     .hand = true,
     .popup = true,
     .mouseMove = &TForm1::Label2MouseMove,
     .click = &TForm1::Label2Click},
    {.name = "Image2",
     .field = &TForm1::Image2,
     .place = {69, 97, 25, 25},
     .picture = "menu_22.png",
     .hint = "Menü",
     .hand = true,
     .click = &TForm1::Image2Click},
    {.name = "Image3",
     .field = &TForm1::Image3,
     .place = {15, 97, 25, 25},
     .picture = "copy_22.png",
     .hint = "Vers kopieren",
     .hand = true,
     .click = &TForm1::Image3Click},
    {.name = "Image4",
     .field = &TForm1::Image4,
     .place = {42, 97, 25, 25},
     .picture = "open_22.png",
     .hint = kVerseHint,
     .hand = true,
     .click = &TForm1::Image4Click},
    {.name = "Image5",
     .field = &TForm1::Image5,
     .place = {72, 100, 17, 17},
     .picture = "menu_16.png",
     .hand = true,
     .large = "Image2",
     .mouseMove = &TForm1::Image5MouseMove},
    {.name = "Image6",
     .field = &TForm1::Image6,
     .place = {46, 100, 17, 17},
     .picture = "open_16.png",
     .hand = true,
     .large = "Image4",
     .mouseMove = &TForm1::Image6MouseMove},
    {.name = "Image7",
     .field = &TForm1::Image7,
     .place = {19, 100, 17, 17},
     .picture = "copy_16.png",
     .hand = true,
     .large = "Image3",
     .mouseMove = &TForm1::Image7MouseMove},
    {.name = "Image14",
     .field = &TForm1::Image14,
     .place = {125, 96, 25, 25},
     .picture = "prev_22.png",
     .hint = "Vorheriger Vers",
     .hand = true,
     .click = &TForm1::Image14Click},
    {.name = "Image15",
     .field = &TForm1::Image15,
     .place = {127, 99, 17, 17},
     .picture = "prev_16.png",
     .large = "Image14",
     .learning = true,
     .mouseMove = &TForm1::Image15MouseMove},
    {.name = "Image16",
     .field = &TForm1::Image16,
     .place = {149, 96, 25, 25},
     .picture = "next_22.png",
     .hint = "Nächster Vers",
     .hand = true,
     .click = &TForm1::Image16Click},
    {.name = "Image17",
     .field = &TForm1::Image17,
     .place = {153, 99, 17, 17},
     .picture = "next_16.png",
     .large = "Image16",
     .learning = true,
     .mouseMove = &TForm1::Image17MouseMove},
    {.name = "Image18",
     .field = &TForm1::Image18,
     .place = {103, 100, 18, 21},
     .picture = "answer_16.png",
     .large = "Image19",
     .learning = true,
     .mouseMove = &TForm1::Image18MouseMove},
    {.name = "ComboBox1",
     .field = &TForm1::ComboBox1,
     .place = {176, 96, 169, 21},
     .click = &TForm1::ComboBox1Click},
    {.name = "Panel1", .field = &TForm1::Panel1, .place = {264, 0, 97, 17}, .caption = "Ergebnis"},
    {.name = "Image19",
     .field = &TForm1::Image19,
     .place = {100, 97, 25, 25},
     .picture = "answer_22.png",
     .hand = true},
};

// The row of the control of that name; null when there is none.
constexpr const ControlLayout* LayoutRow(std::string_view name) {
    for (const ControlLayout& c : kMainLayout)
        if (c.name == name)
            return &c;
    return nullptr;
}

// The large icon that a small hover icon grows into (its name); empty for other controls.
// (It walks the table itself: with the undefined-behaviour sanitizer, GCC 12 does not take
// a pointer's test against null as a constant expression.)
constexpr std::string_view LargeIcon(std::string_view small) {
    for (const ControlLayout& c : kMainLayout)
        if (c.name == small)
            return c.large;
    return {};
}

struct TimerLayout {
    QTimer* TForm1::*field;
    int interval; // ms
    bool enabled;
    Handler tick;
    // A coarse timer may fire up to 5 % early or late.
    Qt::TimerType type = Qt::CoarseTimer;
};

inline constexpr TimerLayout kTimers[] = {
    // The icons' auto-hide: they hide at 10 s, not earlier.
    {&TForm1::Timer1, 10000, false, &TForm1::Timer1Timer, Qt::PreciseTimer},
    {&TForm1::Timer2, 1000, true, &TForm1::Timer2Timer, Qt::CoarseTimer}, // the date timer
};

// The context menu, top to bottom. A caption "-" is a separator line. The submenu of the
// designs stands where `designs` is set; its items come from the design table.
struct MenuLayout {
    std::string_view name;
    QAction* TForm1::*field;
    std::string_view caption;      // UTF-8
    std::string_view picture = {}; // 16 x 16, left of the caption
    Handler click = nullptr;
    bool choice = false; // one of a group of exclusive choices: checked when chosen
    bool designs = false;
};

inline constexpr MenuLayout kMenu[] = {
    {.name = "Design1",
     .field = nullptr,
     .caption = "Hintergrundbild",
     .picture = "menu_design.png",
     .designs = true},
    {.name = "N4", .field = &TForm1::N4, .caption = "-"},
    {.name = "Autostarton1",
     .field = &TForm1::Autostarton1,
     .caption = "Autostart an",
     .click = &TForm1::Autostarton1Click,
     .choice = true},
    {.name = "Autostartoff1",
     .field = &TForm1::Autostartoff1,
     .caption = "Autostart aus",
     .click = &TForm1::Autostartoff1Click,
     .choice = true},
    {.name = "N3", .field = &TForm1::N3, .caption = "-"},
    {.name = "Lernmodusein1",
     .field = &TForm1::Lernmodusein1,
     .caption = "Lernmodus an",
     .click = &TForm1::Lernmodusein1Click,
     .choice = true},
    {.name = "Lernmodusaus1",
     .field = &TForm1::Lernmodusaus1,
     .caption = "Lernmodus aus",
     .click = &TForm1::Lernmodusaus1Click,
     .choice = true},
    {.name = "N5", .field = &TForm1::N5, .caption = "-"},
    {.name = "Webseite1",
     .field = &TForm1::Webseite1,
     .caption = "Webseite",
     .click = &TForm1::Webseite1Click},
    {.name = "Info1", .field = &TForm1::Info1, .caption = "Info...", .click = &TForm1::Info1Click},
    {.name = "N2", .field = &TForm1::N2, .caption = "-"},
    {.name = "Hallo1",
     .field = &TForm1::Hallo1,
     .caption = "Schließen",
     .picture = "menu_close.png",
     .click = &TForm1::Hallo1Click},
    {.name = "N1", .field = &TForm1::N1, .caption = "-"},
    {.name = "UninstallQuelvar1",
     .field = &TForm1::UninstallQuelvar1,
     .caption = "Quelvar deinstallieren",
     .click = &TForm1::UninstallQuelvar1Click},
};

inline constexpr QRgb kWhite = 0xffffffff;  // clWhite
inline constexpr QRgb kMaroon = 0xff800000; // clMaroon

// The background designs, numbered from 1 in this order; the number is what is stored.
// Each has a menu item in the submenu "Hintergrundbild" and a hidden control that holds its
// picture. Design 1 is the layout's own picture: its holder receives a copy of Image1's
// picture at start-up, taken before a stored design is applied.
struct DesignLayout {
    std::string_view caption; // of the menu item
    std::string_view picture; // 370 x 155
    QRgb verse;               // font colour of Label1 and Label2
    QRgb panel;               // font colour of Panel1
    // The program's established names of the menu item, its click handler and the picture's
    // holder; a design added later needs none of them.
    QAction* TForm1::*item = nullptr;
    Handler click = nullptr;
    TImage* TForm1::*holder = nullptr;
};

inline constexpr DesignLayout kDesigns[] = {
    {"Blau", "bg_blau.jpg", kWhite, kWhite, &TForm1::Default1, &TForm1::Default1Click,
     &TForm1::Image8},
    {"Paper", "bg_paper.jpg", kMaroon, kMaroon, &TForm1::Paper1, &TForm1::Paper1Click,
     &TForm1::Image9},
    {"Vista", "bg_vista.jpg", kWhite, kWhite, &TForm1::Vista1, &TForm1::Vista1Click,
     &TForm1::Image10},
    {"Sonne", "bg_sonne.jpg", kWhite, kWhite, &TForm1::Sonne1, &TForm1::Sonne1Click,
     &TForm1::Image11},
    {"Rot", "bg_rot.jpg", kWhite, kWhite, &TForm1::Rot1, &TForm1::Rot1Click, &TForm1::Image12},
    {"Night", "bg_night.jpg", kWhite, kWhite, &TForm1::Night1, &TForm1::Night1Click,
     &TForm1::Image13},
};
inline constexpr int kDesignCount = static_cast<int>(std::size(kDesigns));

// The hidden holder of design n's picture (1-based): 25 x 25, side by side from (72, 48).
inline constexpr Place DesignHolderPlace(int n) { return {72 + 8 * (n - 1), 48, 25, 25}; }

} // namespace quelvar
