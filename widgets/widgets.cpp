#include "widgets/widgets.h"

#include "widgets/accessible.h"

#include <QCursor>
#include <QStyle>
#include <QStyleOption>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QApplication>
#include <QAbstractItemView>
#include <QPainter>
#include <QProxyStyle>
#include <QSet>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace quelvar {

namespace {
class OneSize : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        constexpr Qt::WindowStates kLarger = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (window && event->type() == QEvent::WindowStateChange &&
            (window->windowState() & kLarger))
            window->setWindowState(window->windowState() & ~kLarger);
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void KeepOneSize(QWidget* window, const QSize& size) {
    window->setFixedSize(size);
    window->installEventFilter(new OneSize(window));
}

QFont PixelFont(const QString& family, int pixels, bool bold, bool italic) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont DialogFont(bool bold, int pixels) {
    return PixelFont(QStringLiteral("MS Sans Serif"), pixels, bold);
}

namespace {
double Luminance(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}
} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& background, const QColor& wanted, double ratio) {
    if (ContrastRatio(background, wanted) >= ratio)
        return wanted;
    const QColor end = ContrastRatio(background, Qt::white) >= ContrastRatio(background, Qt::black)
                           ? QColor(Qt::white)
                           : QColor(Qt::black);
    constexpr int kSteps = 100;
    for (int step = 1; step < kSteps; ++step) {
        const double t = static_cast<double>(step) / kSteps;
        const auto mix = [t](double from, double to) { return from + (to - from) * t; };
        const QColor mixed =
            QColor::fromRgbF(static_cast<float>(mix(wanted.redF(), end.redF())),
                             static_cast<float>(mix(wanted.greenF(), end.greenF())),
                             static_cast<float>(mix(wanted.blueF(), end.blueF())));
        if (ContrastRatio(background, mixed) >= ratio)
            return mixed.toRgb();
    }
    return end;
}

// ---- hints

HintTimer::HintTimer(QWidget* owner) : QObject(owner), owner_(owner) {
    timer_.setSingleShot(true);
    timer_.setInterval(kHintDelayMs);
    connect(&timer_, &QTimer::timeout, this, &HintTimer::Show);
}

void HintTimer::PointerMoved() {
    if (hint_.isEmpty() || timer_.isActive())
        return;
    if (QToolTip::isVisible() && QToolTip::text() == hint_)
        return;
    timer_.start();
}

void HintTimer::Stop() {
    timer_.stop();
    if (QToolTip::isVisible() && QToolTip::text() == hint_)
        QToolTip::hideText();
}

void HintTimer::Show() {
    if (!owner_->isVisible() || !owner_->rect().contains(owner_->mapFromGlobal(QCursor::pos())))
        return;
    QToolTip::showText(QCursor::pos(), hint_, owner_, owner_->rect(), kHintShownMs);
}

namespace {
// One style object of a kind for the whole program, owned by the application.
template <typename Style> QStyle* SharedStyle() {
    static QStyle* style = [] {
        auto* s = new Style;
        s->setParent(qApp);
        return s;
    }();
    return style;
}
} // namespace

// ---- controls

Control::Control(QWidget* parent) : QWidget(parent), hint_(this) { setMouseTracking(true); }

void Control::SetHint(const QString& hint) {
    if (hint == hint_.Hint())
        return;
    hint_.SetHint(hint);
    AnnounceNameChange(this);
}

void Control::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    hint_.PointerMoved();
    emit MouseMove();
}

void Control::mousePressEvent(QMouseEvent* event) {
    event->accept();
    hint_.Stop();
    pressed_ = event->button() == Qt::LeftButton;
}

void Control::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    hint_.Stop();
    pressed_ = false;
}

void Control::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const bool inside = rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton && pressed_ && inside) {
        pressed_ = false;
        emit Click();
    } else if (event->button() == Qt::RightButton && popup_ && inside) {
        emit PopupRequested(event->globalPosition().toPoint());
    }
}

void Control::leaveEvent(QEvent* event) {
    hint_.Stop();
    QWidget::leaveEvent(event);
}

void Control::hideEvent(QHideEvent* event) {
    hint_.Stop();
    QWidget::hideEvent(event);
}

void Control::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A control that appears under a resting pointer counts the rest from now.
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        hint_.PointerMoved();
}

// ---- labels

TLabel::TLabel(QWidget* parent) : Control(parent) {}

QStringList TLabel::Lines(int width) const { return LaidOut(width).lines; }

const TLabel::Layout& TLabel::LaidOut(int width) const {
    Layout& layout = layout_;
    const QFont current = font();
    if (layout.width >= 0 && layout.caption == caption_ && layout.font == current) {
        if (layout.width == width || !wordWrap_)
            return layout;
    } else {
        layout.caption = caption_;
        layout.font = current;
        layout.words.clear();
        layout.wordWidths.clear();
        if (wordWrap_) {
            const QFontMetricsF partial(current);
            layout.blank = partial.horizontalAdvance(QLatin1Char(' '));
            layout.words = caption_.split(QLatin1Char(' '));
            for (const QString& word : layout.words)
                layout.wordWidths.append(partial.horizontalAdvance(word));
        }
    }
    layout.width = width;
    layout.lines.clear();
    if (!wordWrap_) {
        layout.lines.append(caption_);
    } else {
        const QFontMetrics metrics(current);
        // Breaks only at blanks; a word wider than the label stands on a line of its own.
        // Words are measured one by one; a line that ends near the edge is measured whole,
        // where kerning and rounding could tip the balance.
        QString line = layout.words.front();
        qreal lineWidth = layout.wordWidths.front();
        for (qsizetype i = 1; i < layout.words.size(); ++i) {
            const QString& word = layout.words[i];
            const qreal wordWidth = layout.wordWidths[i];
            const QString candidate = line + QLatin1Char(' ') + word;
            const qreal estimate = lineWidth + layout.blank + wordWidth;
            const bool fits = std::abs(estimate - width) <= 3
                                  ? metrics.horizontalAdvance(candidate) <= width
                                  : estimate <= width;
            if (!line.isEmpty() && !fits) {
                layout.lines.append(line);
                line = word;
                lineWidth = wordWidth;
            } else {
                line = candidate;
                lineWidth = estimate;
            }
        }
        layout.lines.append(line);
    }
    layout.lineWidths.clear();
    return layout;
}

const QList<int>& TLabel::LineWidths(int width) const {
    LaidOut(width);
    Layout& layout = layout_;
    if (layout.lineWidths.size() != layout.lines.size()) {
        const QFontMetrics metrics(layout.font);
        layout.lineWidths.clear();
        for (const QString& line : layout.lines)
            layout.lineWidths.append(metrics.horizontalAdvance(line));
    }
    return layout.lineWidths;
}

void TLabel::SetCaption(const QString& caption) {
    const bool changed = caption != caption_;
    caption_ = caption;
    AdjustBounds();
    update();
    // A screen reader hears of the new text, such as the next verse.
    if (changed)
        AnnounceNameChange(this);
}

void TLabel::SetFontColor(const QColor& color) {
    color_ = color;
    update();
}

void TLabel::AdjustBounds() {
    if (!autoSize_)
        return;
    const QList<int>& widths = LineWidths(width());
    const int widest = *std::max_element(widths.begin(), widths.end());
    const int height = static_cast<int>(widths.size()) * lineHeight_;
    const int left = rightAligned_ ? geometry().right() + 1 - widest : x();
    setGeometry(left, y(), widest, height);
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_);
    const QFontMetrics metrics(font());
    const int baseline = (lineHeight_ - metrics.height()) / 2 + metrics.ascent();
    const QStringList& lines = LaidOut(width()).lines;
    // The lines' widths are measured only for a label that aligns them to the right.
    const QList<int>* widths = rightAligned_ ? &LineWidths(width()) : nullptr;
    int top = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int left = widths ? width() - (*widths)[i] : 0;
        painter.drawText(left, top + baseline, lines[i]);
        top += lineHeight_;
    }
    // A label that the keyboard can reach (a link) shows where the focus is.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// ---- panel

TPanel::TPanel(QWidget* parent) : QWidget(parent), color_(palette().color(QPalette::WindowText)) {
    setFocusPolicy(Qt::ClickFocus);
}

void TPanel::SetCaption(const QString& caption) {
    const bool changed = caption != caption_;
    caption_ = caption;
    update();
    if (changed)
        AnnounceNameChange(this);
}

void TPanel::SetFontColor(const QColor& color) {
    color_ = color;
    update();
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.setPen(color_);
    painter.setFont(font());
    painter.drawText(r, Qt::AlignCenter, caption_);
}

void TPanel::keyPressEvent(QKeyEvent* event) { event->accept(); }

// ---- drop-down list

namespace {
// The rows of a dropped-down list, 13 pixels high. The row under the keyboard cursor is
// drawn in the list's own colours turned round, white on blue, with a dotted frame: the
// style's selection colour alone is faint or missing under some desktops' palettes, and
// a window that is not the active one draws it greyed.
class ListRowDelegate : public QStyledItemDelegate {
public:
    ListRowDelegate(int height, QAbstractItemView* view)
        : QStyledItemDelegate(view), height_(height), view_(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem row(option);
        row.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (index != view_->currentIndex()) {
            QStyledItemDelegate::paint(painter, row, index);
            return;
        }
        painter->fillRect(option.rect, QColor(kCurrentRowBackground));
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            row.palette.setColor(group, QPalette::Text, QColor(kCurrentRowText));
        QStyledItemDelegate::paint(painter, row, index);
        painter->save();
        painter->setPen(QPen(QColor(kCurrentRowText), 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    int height_;
    QAbstractItemView* view_;
};

// Drop-down lists drop down below their box (above it at the bottom of the screen) with
// as many rows as they are told to show. Some styles instead open a pick-only list as a
// menu over the box, as tall as the screen allows, whatever the number of rows.
class DropDownStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setFocusPolicy(Qt::ClickFocus); // no part in tabbing
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        // A screen reader does not tell a new name of the focused list, but it tells a
        // new description: the item under the cursor, before the pick's result.
        setAccessibleDescription(currentText());
        emit UserPick();
    });
}

void TComboBox::Prepare() {
    if (prepared_)
        return;
    prepared_ = true;
    setStyle(SharedStyle<DropDownStyle>());
    auto* list = new QListView(this);
    list->setItemDelegate(new ListRowDelegate(13, list));
    list->setUniformItemSizes(true);
    setView(list);
    // The font given before (see changeEvent): the size hint and rows the toolkit keeps
    // for the former one go, as on any change of font.
    QEvent fontChange(QEvent::FontChange);
    QComboBox::changeEvent(&fontChange);
}

void TComboBox::changeEvent(QEvent* event) {
    if (!prepared_ && event->type() == QEvent::FontChange) {
        // NOLINTNEXTLINE(bugprone-parent-virtual-call): past the list's own handling on purpose
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void TComboBox::showEvent(QShowEvent* event) {
    Prepare();
    QComboBox::showEvent(event);
}

void TComboBox::keyPressEvent(QKeyEvent* event) {
    QComboBox::keyPressEvent(event);
    event->accept();
}

void TComboBox::SetItemIndexSilently(int index) {
    {
        const QSignalBlocker silent(this);
        setCurrentIndex(index);
    }
    // Once the user has picked, the description follows the shown item.
    if (!accessibleDescription().isEmpty())
        setAccessibleDescription(currentText());
}

// ---- menus

void ChooseExclusively(std::span<QAction* const> group, const QAction* chosen) {
    for (QAction* item : group) {
        item->setChecked(item == chosen);
        item->setEnabled(item != chosen);
    }
}

QStringList WithAccessKeys(const QStringList& captions) {
    QSet<QChar> used;
    QStringList result;
    for (const QString& caption : captions) {
        QString escaped = caption;
        escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (caption == QLatin1String("-")) {
            result << caption;
            continue;
        }
        // The first letter of a word first, then any other letter or digit.
        qsizetype chosen = -1;
        for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
            for (qsizetype i = 0; i < caption.size(); ++i) {
                const QChar c = caption[i];
                const bool wordStart = i == 0 || caption[i - 1] == QLatin1Char(' ');
                if (!c.isLetterOrNumber() || (pass == 0 && !wordStart))
                    continue;
                if (!used.contains(c.toLower())) {
                    chosen = i;
                    break;
                }
            }
        }
        if (chosen < 0) {
            result << escaped;
            continue;
        }
        used.insert(caption[chosen].toLower());
        // Position in the escaped text: every '&' before it was doubled.
        const qsizetype at = chosen + caption.left(chosen).count(QLatin1Char('&'));
        result << escaped.insert(at, QLatin1Char('&'));
    }
    return result;
}

namespace {
const char* const kPlainCaption = "plainCaption";

// Menu items that are choices show a plain check mark when chosen and nothing otherwise,
// not an empty box beside every item that could be chosen.
class MenuCheckStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_IndicatorCheckBox || !qobject_cast<const QMenu*>(widget)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        if (!(option->state & State_On))
            return;
        const QRectF r = QRectF(option->rect).adjusted(2, 2, -2, -2);
        QPen pen(option->palette.color(option->state & State_Enabled ? QPalette::Active
                                                                      : QPalette::Disabled,
                                       QPalette::Text),
                 2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(pen);
        const QPointF points[] = {{r.left(), r.center().y()},
                                  {r.left() + r.width() * 0.4, r.bottom()},
                                  {r.right(), r.top()}};
        painter->drawPolyline(points, 3);
        painter->restore();
    }
};


void AssignAccessKeys(QMenu* menu) {
    QStringList captions;
    const auto actions = menu->actions();
    for (const QAction* action : actions)
        captions << (action->isSeparator() ? QStringLiteral("-") : TPopupMenu::PlainCaption(action));
    const QStringList keyed = WithAccessKeys(captions);
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (!actions[i]->isSeparator())
            actions[i]->setText(keyed[i]);
}
} // namespace

TPopupMenu::TPopupMenu(QWidget* parent) : QMenu(parent) {
    setStyle(SharedStyle<MenuCheckStyle>());
    connect(this, &QMenu::aboutToShow, this, [this] { AssignAccessKeys(this); });
}

QString TPopupMenu::PlainCaption(const QAction* action) {
    return action->property(kPlainCaption).toString();
}

QAction* TPopupMenu::AddItem(const QString& caption, QMenu* to) {
    QMenu* menu = to ? to : this;
    if (caption == QLatin1String("-"))
        return menu->addSeparator();
    auto* action = new QAction(menu);
    action->setProperty(kPlainCaption, caption);
    QString text = caption;
    action->setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
    menu->addAction(action);
    return action;
}

QMenu* TPopupMenu::AddSubmenu(const QString& caption) {
    auto* submenu = new TPopupMenu(this);
    QAction* action = submenu->menuAction();
    action->setProperty(kPlainCaption, caption);
    action->setText(caption);
    addAction(action);
    return submenu;
}

void TPopupMenu::mouseReleaseEvent(QMouseEvent* event) {
    // Items can be chosen with either mouse button.
    if (event->button() == Qt::RightButton) {
        QMouseEvent left(event->type(), event->position(), event->scenePosition(),
                         event->globalPosition(), Qt::LeftButton, Qt::NoButton,
                         event->modifiers());
        QMenu::mouseReleaseEvent(&left);
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

} // namespace quelvar
