// The hover icon bar: small icons come up over the picture, grow under the pointer and
// hide again after ten seconds or when the context menu opens. Which small icon grows into
// which large one is a column of the control table (layout.h).
#include "mainwindow/Unit1.h"

#include "mainwindow/layout.h"

#include <string_view>
#include <utility>
#include <vector>

namespace quelvar {

namespace {
// Enabling a running timer changes nothing: the ten seconds run from the first move.
void Enable(QTimer* timer) {
    if (!timer->isActive())
        timer->start();
}

// The small icons of the learning mode, or the others, each with the large icon it grows
// into, in the table's order.
std::vector<std::pair<QWidget*, QWidget*>> IconPairs(const TForm1& form, bool learning) {
    std::vector<std::pair<QWidget*, QWidget*>> pairs;
    for (const ControlLayout& c : kMainLayout)
        if (!c.large.empty() && c.learning == learning)
            pairs.emplace_back(ControlOf(form, c), ControlOf(form, *LayoutRow(c.large)));
    return pairs;
}

// The small icons come up in place of their large ones.
void ShowSmall(const TForm1& form, bool learning) {
    for (const auto& [small, large] : IconPairs(form, learning)) {
        small->show();
        large->hide();
    }
}

// Under the pointer a small icon gives way to its large one.
void Grow(const TForm1& form, std::string_view small) {
    const ControlLayout& row = *LayoutRow(small);
    ControlOf(form, *LayoutRow(row.large))->show();
    ControlOf(form, row)->hide();
}
} // namespace

void TForm1::Image1MouseMove() {
    const bool learning = Lernmodusein1->isChecked();
    if (learning)
        ShowSmall(*this, true);
    ShowSmall(*this, false);
    // In the learning mode the icons stay on screen for good.
    if (!learning)
        Enable(Timer1);
}

void TForm1::Image7MouseMove() { Grow(*this, "Image7"); }

void TForm1::Image6MouseMove() { Grow(*this, "Image6"); }

void TForm1::Image5MouseMove() { Grow(*this, "Image5"); }

void TForm1::Image15MouseMove() { Grow(*this, "Image15"); }

void TForm1::Image17MouseMove() { Grow(*this, "Image17"); }

void TForm1::Image18MouseMove() { Grow(*this, "Image18"); }

void TForm1::Label1MouseMove() { Timer1->stop(); }

void TForm1::Label2MouseMove() { Timer1->stop(); }

void TForm1::Timer1Timer() {
    for (const auto& [small, large] : IconPairs(*this, false)) {
        small->hide();
        large->hide();
    }
    Timer1->stop();
}

void TForm1::PopupMenu1Popup() { Timer1Timer(); }

} // namespace quelvar
