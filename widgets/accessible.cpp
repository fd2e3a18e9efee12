#include "widgets/accessible.h"

#include "widgets/qt_text.h"
#include "widgets/widgets.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quelvar {
namespace {

std::span<const AccessibleControl>& Table() {
    static std::span<const AccessibleControl> table;
    return table;
}

bool Named(const QObject* object, std::string_view name) {
    return object->objectName() == QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
}

// A control of the same window, by its object name.
QWidget* Sibling(const QWidget* widget, std::string_view name) {
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return nullptr;
    return parent->findChild<QWidget*>(
        QLatin1String(name.data(), static_cast<qsizetype>(name.size())),
        Qt::FindDirectChildrenOnly);
}

bool Covered(const QWidget* widget, const AccessibleControl& row) {
    if (row.coveredBy.empty())
        return false;
    const QWidget* cover = Sibling(widget, row.coveredBy);
    return cover && !cover->isHidden();
}

QString Caption(const QWidget* widget) {
    if (const auto* label = qobject_cast<const TLabel*>(widget))
        return label->Caption();
    if (const auto* panel = qobject_cast<const TPanel*>(widget))
        return panel->Caption();
    return {};
}

QString HintOf(const QWidget* widget) {
    const auto* control = qobject_cast<const Control*>(widget);
    return control ? control->Hint() : QString();
}

// The names of the controls a row's description is made of, one a line, as far as they
// are offered. A control that is not in the table (a group box) says its toolkit name.
QString Described(const QWidget* window, const AccessibleControl& row) {
    QStringList lines;
    for (const QString& name : FromUtf8(row.describedBy).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto* part = window->findChild<QWidget*>(name);
        if (!part || part->isHidden())
            continue;
        QString said;
        if (AccessibleRowOf(part)) {
            said = AccessibleName(part);
        } else if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(
                       const_cast<QWidget*>(part))) { // NOLINT(cppcoreguidelines-pro-type-const-cast): the toolkit asks for a non-const object
            said = iface->text(QAccessible::Name);
        }
        if (!said.isEmpty())
            lines << said;
    }
    return lines.join(QLatin1Char('\n'));
}

// Whether a window offers the control to a screen reader: shown, not covered, and with
// something to tell.
bool Offered(const QWidget* child) {
    if (child->isWindow() || child->isHidden())
        return false;
    const AccessibleControl* row = AccessibleRowOf(child);
    return !row || (!Covered(child, *row) && !AccessibleName(child).isEmpty());
}

// A window or control of the table. The row is looked up whenever it is needed, so an
// interface made before the control had its name still finds it.
class ControlInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    ControlInterface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAccessible::Role role() const override {
        const AccessibleControl* row = Row();
        return row ? row->role : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text t) const override {
        const AccessibleControl* row = Row();
        if (!row)
            return QAccessibleWidget::text(t);
        switch (t) {
        case QAccessible::Name:
            return AccessibleName(widget());
        case QAccessible::Description: {
            if (!row->describedBy.empty())
                return Described(widget(), *row);
            // The hint, where it says more than the name.
            const QString hint = Silent() ? QString() : HintOf(widget());
            return hint == AccessibleName(widget()) ? QString() : hint;
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const AccessibleControl* row = Row();
        if (row && Covered(widget(), *row))
            s.invisible = true;
        return s;
    }

    // Only what a window shows is offered: the hidden icons and the spare pictures are not.
    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = Children();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[index]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        const AccessibleControl* row = Row();
        if (t == QAccessible::TextInterface && row && row->nameFrom == NameFrom::Caption)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        const AccessibleControl* row = Row();
        if (row && row->press != Press::None && !names.contains(pressAction()))
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        const AccessibleControl* row = Row();
        if (!row || name != pressAction() || row->press == Press::None) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // A control that is not on screen can't be pressed.
        if (widget()->isHidden())
            return;
        auto* self = qobject_cast<Control*>(widget());
        switch (row->press) {
        case Press::Click:
            if (self)
                emit self->Click();
            break;
        case Press::ClickOf:
            if (auto* target = qobject_cast<Control*>(Sibling(widget(), row->pressTarget)))
                emit target->Click();
            break;
        case Press::Hover:
            if (self)
                emit self->MouseMove();
            break;
        case Press::None:
            break;
        }
    }

    // The readable text of a label or panel: its caption.
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString all = Readable();
        if (endOffset < 0 || endOffset > all.size())
            endOffset = static_cast<int>(all.size());
        if (startOffset < 0 || startOffset >= endOffset)
            return {};
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Readable().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    const AccessibleControl* Row() const { return AccessibleRowOf(widget()); }
    // A control that is not on screen tells nothing.
    bool Silent() const { return !widget()->isWindow() && widget()->isHidden(); }
    QString Readable() const { return AccessibleName(widget()); }

    QList<QWidget*> Children() const {
        QList<QWidget*> children;
        for (QObject* object : widget()->children())
            if (auto* child = qobject_cast<QWidget*>(object); child && Offered(child))
                children << child;
        return children;
    }
};

bool IsTableWindow(const QWidget* widget) {
    if (!widget->isWindow())
        return false;
    for (const AccessibleControl& row : Table())
        if (row.control.empty() && Named(widget, row.window))
            return true;
    return false;
}

// A window's announcer: a notification that is never shown and never offered among the
// window's controls, named by the last text announced through it. Screen readers speak a
// notification as it appears, and so every announcement.
constexpr char kAnnouncerName[] = "quelvarAnnouncer";
constexpr char kAnnouncement[] = "quelvarAnnouncement";

class AnnouncerInterface : public QAccessibleWidget {
public:
    explicit AnnouncerInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return widget()->property(kAnnouncement).toString();
        return {};
    }
};

QWidget* AnnouncerOf(QWidget* window, bool make) {
    auto* announcer = window->findChild<QWidget*>(QLatin1String(kAnnouncerName),
                                                  Qt::FindDirectChildrenOnly);
    if (!announcer && make) {
        announcer = new QWidget(window);
        announcer->setObjectName(QLatin1String(kAnnouncerName));
        announcer->setAttribute(Qt::WA_DontShowOnScreen);
        announcer->hide();
    }
    return announcer;
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->objectName() == QLatin1String(kAnnouncerName))
        return new AnnouncerInterface(widget);
    if (qobject_cast<Control*>(widget) || qobject_cast<TPanel*>(widget))
        return new ControlInterface(widget, QAccessible::Client);
    if (IsTableWindow(widget))
        return new ControlInterface(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void InstallAccessibleControls(std::span<const AccessibleControl> table) {
    if (!Table().empty())
        return;
    Table() = table;
    QAccessible::installFactory(Factory);
}

const AccessibleControl* AccessibleRowOf(const QWidget* widget) {
    if (!widget)
        return nullptr;
    const QWidget* window = widget->window();
    const bool isWindow = widget == window;
    for (const AccessibleControl& row : Table()) {
        if (!Named(window, row.window))
            continue;
        if (isWindow ? row.control.empty() : (!row.control.empty() && Named(widget, row.control)))
            return &row;
    }
    return nullptr;
}

QString AccessibleName(const QWidget* widget) {
    const AccessibleControl* row = AccessibleRowOf(widget);
    if (!row)
        return widget->accessibleName();
    if (!widget->isWindow() && (widget->isHidden() || Covered(widget, *row)))
        return {};
    switch (row->nameFrom) {
    case NameFrom::Text:
        return FromUtf8(row->text);
    case NameFrom::Caption:
        return Caption(widget);
    case NameFrom::Hint:
        return HintOf(widget);
    case NameFrom::HintOf:
        return HintOf(Sibling(widget, row->text));
    case NameFrom::Title:
        return widget->windowTitle();
    }
    return {};
}

namespace {

std::function<void(QObject*, QAccessible::Event)>& Listener() {
    static std::function<void(QObject*, QAccessible::Event)> listener;
    return listener;
}

void Announce(QObject* object, QAccessible::Event what) {
    if (Listener())
        Listener()(object, what);
    // Without a screen reader the toolkit passes nothing on; the control's interface is
    // not even made then.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(object, what);
    QAccessible::updateAccessibility(&event);
}

bool DescribedBy(const AccessibleControl& row, const QString& name) {
    return FromUtf8(row.describedBy).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(name);
}

// The windows whose description changes are waiting to be announced.
QList<QPointer<QWidget>>& PendingDescriptions() {
    static QList<QPointer<QWidget>> pending;
    return pending;
}

void AnnounceDescriptionSoon(QWidget* window) {
    // A window not on screen (still being built, or hidden) tells nothing.
    if (!window->isVisible())
        return;
    QList<QPointer<QWidget>>& pending = PendingDescriptions();
    if (pending.contains(window))
        return;
    pending << window;
    QTimer::singleShot(0, window, [window] {
        PendingDescriptions().removeAll(window);
        Announce(window, QAccessible::DescriptionChanged);
        // Screen readers that take no description changes from this toolkit hear the new
        // description as an announcement.
        if (const AccessibleControl* row = AccessibleRowOf(window))
            AnnounceText(window, Described(window, *row));
    });
}

} // namespace

void SetAnnouncementListener(std::function<void(QObject* object, QAccessible::Event event)> listener) {
    Listener() = std::move(listener);
}

void AnnounceNameChange(QObject* control) {
    Announce(control, QAccessible::NameChanged);
    auto* widget = qobject_cast<QWidget*>(control);
    if (!widget || widget->isWindow())
        return;
    QWidget* window = widget->window();
    if (const AccessibleControl* row = AccessibleRowOf(window);
        row && DescribedBy(*row, widget->objectName()))
        AnnounceDescriptionSoon(window);
}

void AnnounceText(QWidget* window, const QString& text) {
    if (text.isEmpty())
        return;
    QWidget* announcer = AnnouncerOf(window, true);
    announcer->setProperty(kAnnouncement, text);
    Announce(announcer, QAccessible::ObjectShow);
}

namespace {
// The control whose accessibility events Unannounced holds back, while its step runs.
QObject*& SilencedControl() {
    static QObject* silenced = nullptr;
    return silenced;
}

// The update handler meanwhile: every other event goes on to the toolkit as always.
void ForwardUnlessSilenced(QAccessibleEvent* event) {
    if (event->object() == SilencedControl())
        return;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(ForwardUnlessSilenced);
}
} // namespace

void Unannounced(QObject* control, const std::function<void()>& step) {
    if (!QAccessible::isActive() || SilencedControl()) {
        step();
        return;
    }
    SilencedControl() = control;
    const QAccessible::UpdateHandler previous =
        QAccessible::installUpdateHandler(ForwardUnlessSilenced);
    step();
    QAccessible::installUpdateHandler(previous);
    SilencedControl() = nullptr;
}

QString LastAnnouncement(QWidget* window) {
    const QWidget* announcer = AnnouncerOf(window, false);
    return announcer ? announcer->property(kAnnouncement).toString() : QString();
}

} // namespace quelvar
