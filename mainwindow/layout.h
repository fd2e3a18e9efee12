#pragma once
// The main window's layout, like a form file: every control with its place and look.
#include "window_titles.h"

#include <string_view>

namespace quelvar {

enum class ControlKind { Picture, Label, ComboBox, Panel };

struct ControlLayout {
    std::string_view name;
    ControlKind kind;
    int left, top, width, height;
    bool visible;
    std::string_view caption; // UTF-8
    std::string_view picture; // compiled-in picture file, or empty
};

inline constexpr int kClientWidth = 358;
inline constexpr int kClientHeight = 125;
inline constexpr int kLayoutLeft = 663;
inline constexpr int kLayoutTop = 116;
inline constexpr int kLabel1Width = 328;
inline constexpr const char* kVerseHint = "Vers in der Bibel aufschlagen";

// In creation order, which is stacking order: a later control lies above an earlier one.
inline constexpr ControlLayout kMainLayout[] = {
    {"Image1", ControlKind::Picture, 0, 0, 449, 249, true, "", "bg_blau.jpg"},
    {"Label1", ControlKind::Label, 15, 16, 328, 16, true,
     "Hier kommt der Text ...................................", ""},
    {"Label2", ControlKind::Label, 146, 100, 196, 16, true, "Stelle................................",
     ""},
    {"Image2", ControlKind::Picture, 69, 97, 25, 25, false, "", "menu_22.png"},
    {"Image3", ControlKind::Picture, 15, 97, 25, 25, false, "", "copy_22.png"},
    {"Image4", ControlKind::Picture, 42, 97, 25, 25, false, "", "open_22.png"},
    {"Image5", ControlKind::Picture, 72, 100, 17, 17, false, "", "menu_16.png"},
    {"Image6", ControlKind::Picture, 46, 100, 17, 17, false, "", "open_16.png"},
    {"Image7", ControlKind::Picture, 19, 100, 17, 17, false, "", "copy_16.png"},
    {"Image8", ControlKind::Picture, 72, 48, 25, 25, false, "", ""},
    {"Image9", ControlKind::Picture, 80, 48, 25, 25, false, "", "bg_paper.jpg"},
    {"Image10", ControlKind::Picture, 88, 48, 25, 25, false, "", "bg_vista.jpg"},
    {"Image11", ControlKind::Picture, 96, 48, 25, 25, false, "", "bg_sonne.jpg"},
    {"Image12", ControlKind::Picture, 104, 48, 25, 25, false, "", "bg_rot.jpg"},
    {"Image13", ControlKind::Picture, 112, 48, 25, 25, false, "", "bg_night.jpg"},
    {"Image14", ControlKind::Picture, 125, 96, 25, 25, false, "", "prev_22.png"},
    {"Image15", ControlKind::Picture, 127, 99, 17, 17, false, "", "prev_16.png"},
    {"Image16", ControlKind::Picture, 149, 96, 25, 25, false, "", "next_22.png"},
    {"Image17", ControlKind::Picture, 153, 99, 17, 17, false, "", "next_16.png"},
    {"Image18", ControlKind::Picture, 103, 100, 18, 21, false, "", "answer_16.png"},
    {"ComboBox1", ControlKind::ComboBox, 176, 96, 169, 21, false, "", ""},
    {"Panel1", ControlKind::Panel, 264, 0, 97, 17, false, "Ergebnis", ""},
    {"Image19", ControlKind::Picture, 100, 97, 25, 25, false, "", "answer_22.png"},
};

} // namespace quelvar
