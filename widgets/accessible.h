#pragma once
// What a screen reader is told about the program's windows and controls. Each control is
// one row of a table: its role, where its name comes from, and what pressing it does. The
// interfaces read the row whenever they are asked, so a name follows the control's
// caption or hint as it changes.
#include <QAccessible>

#include <functional>
#include <span>
#include <string_view>

class QWidget;

namespace quelvar {

// Where a control's accessible name comes from.
enum class NameFrom {
    Text,    // the row's text
    Caption, // the label's or panel's caption, which is also its readable text
    Hint,    // the control's own hint
    HintOf,  // the hint of the control of the same window named in the row's text
    Title,   // the window's caption
};

// What a screen reader's "press" does.
enum class Press {
    None,
    Click,   // what a click on the control does
    ClickOf, // what a click on the control named in pressTarget does
    Hover,   // what the pointer coming to rest on the control does
};

struct AccessibleControl {
    std::string_view window;  // the window's object name
    std::string_view control; // the control's object name; empty for the window itself
    QAccessible::Role role;
    NameFrom nameFrom;
    std::string_view text = {}; // UTF-8
    Press press = Press::None;
    std::string_view pressTarget = {};
    // A control of the same window that covers this one while it is shown; the covered
    // control is then not offered and tells nothing.
    std::string_view coveredBy = {};
    // Controls of the window (object names, separated by blanks) whose names, as far as
    // they are offered, make up the description, one a line: what a screen reader says of
    // a window beside its caption when it gets the focus, and again when it changes.
    std::string_view describedBy = {};
};

// Gives the program's controls their interfaces, named by the table, which must live as
// long as the program. Later calls change nothing.
void InstallAccessibleControls(std::span<const AccessibleControl> table);

// The row of a window or control, or null.
const AccessibleControl* AccessibleRowOf(const QWidget* widget);

// The name a screen reader is given for the control now.
QString AccessibleName(const QWidget* widget);

// Tells a screen reader that what a control says has changed. A window whose description
// the control is part of announces its new description once the change is complete (from
// the event loop), so that a new verse and its reference are told together.
void AnnounceNameChange(QObject* control);
// Has a screen reader say a text for the window now, as a notification would, whatever has
// the focus.
void AnnounceText(QWidget* window, const QString& text);
// Runs a step whose changes to the control (such as a focus passing through it) a screen
// reader is not told of.
void Unannounced(QObject* control, const std::function<void()>& step);
// The last text said so for the window; empty when there was none.
QString LastAnnouncement(QWidget* window);
// Tests hear each announcement here as well, with or without a screen reader: the object
// and the event (NameChanged, DescriptionChanged, ObjectShow). An empty function removes
// the listener.
void SetAnnouncementListener(std::function<void(QObject* object, QAccessible::Event event)> listener);

} // namespace quelvar
