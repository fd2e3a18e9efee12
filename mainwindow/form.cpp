// The main window: its controls, start-up, display and close.
#include "mainwindow/Unit1.h"

#include "build_info.h"
#include "calendar/verses.h"
#include "mainwindow/layout.h"
#include "desktop/display.h"
#include "desktop/icon_name.h"
#include "desktop/window_class.h"
#include "widgets/guard.h"
#include "widgets/qt_text.h"
#include "resources/pictures.h"
#include "settings/settings.h"
#include "settings/str_to_int.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QWindow>

namespace quelvar {

std::int32_t CurrentDay = 1;

TForm1::TForm1(const Services& services, QWidget* parent)
    // A fixed border where the toolkit draws it from the system's styles (Windows): the
    // default there is a resizing frame, which Windows and the window managers under Wine
    // offer as such, although the size never changes.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      services_(services) {
    // Before any control exists: a screen reader may ask about a control at once.
    InstallAccessibility();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kCaption));
    KeepOneSize(this, QSize(kClientWidth, kClientHeight));
    setFont(DialogFont());
    setFocusPolicy(Qt::StrongFocus);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    move(kLayoutLeft, kLayoutTop);
    BuildControls();
    BuildMenu();
    Connect();
    SetUpKeyboard();
    qApp->installEventFilter(this);
}

TForm1::~TForm1() { qApp->removeEventFilter(this); }

namespace {
// The type a field of the window points to.
template <typename Field> struct FieldType;
template <typename T> struct FieldType<T * TForm1::*> { using type = T; };
} // namespace

void TForm1::BuildControls() {
    BuildLayoutControls();
    BuildDesignHolders();
    BuildTimers();
    SetUpLabels();
    SetUpLearningList();
}

void TForm1::BuildLayoutControls() {
    for (const ControlLayout& c : kMainLayout) {
        QWidget* widget = std::visit(
            [this](auto field) -> QWidget* {
                auto* control = new typename FieldType<decltype(field)>::type(this);
                this->*field = control;
                return control;
            },
            c.field);
        widget->setObjectName(FromUtf8(c.name));
        widget->setGeometry(c.place.left, c.place.top, c.place.width, c.place.height);
        widget->setVisible(c.visible);
        if (c.hand)
            widget->setCursor(Qt::PointingHandCursor);
        if (auto* image = qobject_cast<TImage*>(widget); image && !c.picture.empty())
            image->SetPictureName(c.picture);
        if (auto* control = qobject_cast<Control*>(widget); control && !c.hint.empty())
            control->SetHint(FromUtf8(c.hint));
        if (auto* panel = qobject_cast<TPanel*>(widget))
            panel->SetCaption(FromUtf8(c.caption));
    }
}

// The hidden holders of the designs' pictures; design 1's receives the layout's picture at
// start-up.
void TForm1::BuildDesignHolders() {
    for (int n = 1; n <= kDesignCount; ++n) {
        const DesignLayout& design = kDesigns[n - 1];
        auto* holder = new TImage(this);
        const Place place = DesignHolderPlace(n);
        holder->setGeometry(place.left, place.top, place.width, place.height);
        holder->hide();
        if (n > 1)
            holder->SetPictureName(design.picture);
        if (design.holder)
            this->*design.holder = holder;
        designHolders_.push_back(holder);
    }
}

void TForm1::BuildTimers() {
    for (const TimerLayout& t : kTimers) {
        auto* timer = new QTimer(this);
        timer->setInterval(t.interval);
        timer->setTimerType(t.type);
        this->*t.field = timer;
    }
}

// The labels: verse text and reference, transparent over the picture. Their faces and
// captions follow in SetUpLabelTexts.
void TForm1::SetUpLabels() {
    Label1->setFont(PixelFont(QStringLiteral("Verdana"), 13, true));
    Label1->SetWordWrap(true);
    Label2->SetRightAligned(true);
    for (const ControlLayout& c : kMainLayout)
        if (auto* label = qobject_cast<TLabel*>(ControlOf(*this, c)))
            label->SetFontColor(Qt::white);
}

// The reference's face and the labels' first captions, once the verse's face is loaded
// (FormCreate).
void TForm1::SetUpLabelTexts(const QString& verseFamily) {
    // The reference in the italic face of the family that the verse is drawn in: where
    // Verdana is missing, the font system's stand-in for it, found once for both labels.
    Label2->setFont(PixelFont(verseFamily, 13, false, true));
    for (const ControlLayout& c : kMainLayout)
        if (auto* label = qobject_cast<TLabel*>(ControlOf(*this, c)))
            label->SetCaption(FromUtf8(c.caption));
}

// The learning mode's list and result panel.
void TForm1::SetUpLearningList() {
    ComboBox1->setFont(DialogFont());
    QPalette listPalette = ComboBox1->palette();
    listPalette.setColor(QPalette::Text, Qt::blue);
    listPalette.setColor(QPalette::ButtonText, Qt::blue);
    ComboBox1->setPalette(listPalette);
    ComboBox1->setMaxVisibleItems(35);
    // The prompt, selected. The references follow when the learning mode first shows the
    // list (FillAnswerList): most starts never show it, and the first frame need not wait
    // for 366 more items.
    ComboBox1->addItem(QStringLiteral("Der Vers steht in...?"));
    ComboBox1->SetItemIndexSilently(0);
    // The list and the panel are windows of their own, above all pictures and labels.
    ComboBox1->raise();
    Panel1->raise();
}

void TForm1::Connect() {
    // The slot that runs one of the window's handlers through the application's guard.
    const auto guarded = [this](Handler handler) {
        return [this, handler] { Run([this, handler] { (this->*handler)(); }); };
    };
    for (const ControlLayout& c : kMainLayout) {
        QWidget* widget = ControlOf(*this, c);
        if (auto* control = qobject_cast<Control*>(widget)) {
            if (const Handler handler = c.mouseMove)
                connect(control, &Control::MouseMove, this, guarded(handler));
            if (const Handler handler = c.click)
                connect(control, &Control::Click, this, guarded(handler));
            // The picture and the labels open the context menu at the pointer.
            if (c.popup) {
                control->SetPopupMenu(PopupMenu1);
                connect(control, &Control::PopupRequested, this,
                        [this](const QPoint& at) { OpenPopup(at); });
            }
        } else if (auto* list = qobject_cast<TComboBox*>(widget); list && c.click) {
            connect(list, &TComboBox::UserPick, this, guarded(c.click));
        }
    }
    for (const TimerLayout& t : kTimers) {
        connect(this->*t.field, &QTimer::timeout, this, guarded(t.tick));
        if (t.enabled)
            (this->*t.field)->start();
    }
}

void TForm1::RunGuarded(const std::function<void()>& handler) { Guarded(handler); }

void TForm1::Create() { FormCreate(); }

void TForm1::CreateAndShow() {
    showDuringCreate_ = true;
    FormCreate();
}

void TForm1::FormCreate() {
    random_.Seed(services_.seed->Seed());
    CurrentDay = DayOfYear(services_.clock->Now());
    Image8->AssignPicture(*Image1);
    // A stored value that can't be used stops the settings steps; the day's verse is
    // shown all the same.
    Guarded([this] {
        StartupPosition();
        StartupAutostart();
        StartupDesign();
        StartupLernmodus();
    });
    // The background's picture decodes on the other core while the verse is laid out and
    // the window is mapped.
    Image1->DecodeAhead(devicePixelRatio());
    // The verse's face, the longest step of the start: it reads the font configuration.
    const QString verseFamily = QFontInfo(Label1->font()).family();
    // Place, design, mode and fonts are known: the program's start shows the window now,
    // and the window manager maps it while the labels take their second face and lay out
    // the verse, about as long. The first frame is drawn after this, with the verse.
    if (showDuringCreate_)
        show();
    SetUpLabelTexts(verseFamily);
    FillVerses();
    ShowVerse();
}

void TForm1::FillVerses() { quelvar::FillVerses(Verses, MakeLinkBase(QUELVAR_BIBLE_HOST)); }

void TForm1::ShowVerse() {
    const TVerseEntry& entry = Verses[CurrentDay];
    const QString text = FromCp1252(entry.Text.view());
    const QString reference = FromCp1252(entry.Reference.view());
    // The date timer shows the same entry once a second; what is already on screen
    // needs no new layout.
    if (Label1->Caption() == text && Label2->Caption() == reference &&
        Label1->width() == kLabel1Width && Image19->Hint() == reference)
        return;
    Label1->SetCaption(text);
    Label2->SetCaption(reference);
    Label1->resize(kLabel1Width, Label1->height());
    Image19->SetHint(reference);
}

void TForm1::Timer2Timer() {
    CurrentDay = DayOfYear(services_.clock->Now());
    ShowVerse();
}

void TForm1::StartupPosition() {
    SettingsStore& settings = *services_.settings;
    if (LeftValueExists(settings, kLeftValue) && TopValueExists(settings, kTopValue)) {
        const std::string left = ReadLeft(settings, kLeftValue);
        const std::string top = ReadTop(settings, kTopValue);
        const int y = StrToInt(top);
        const int x = StrToInt(left);
        move(x, y);
        placeOnShow_ = QPoint(x, y);
    } else {
        centerOnShow_ = true;
    }
}

bool TForm1::IsUnstoredSpot(const QPoint& outerTopLeft, int outerHeight, int screenHeight) {
    return outerTopLeft.x() == 10 && outerTopLeft.y() == screenHeight - outerHeight - 50;
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // The program's name for taskbars and panels that show icon names; the caption is
    // the window's own.
    SetIconName(this, QString::fromUtf8(kApplicationTitle));
    // The drop shadow where the system offers it as a class style (CreateParams).
    ApplyWindowClassStyle(this);
    if (!WindowPositionsKnown())
        return; // the compositor places the window
    if (!centerOnShow_ && !placeOnShow_)
        return; // a bad stored position leaves the window at its layout place
    placement_ = new WindowPlacement(this, [this] {
        return centerOnShow_ ? CenteredPosition(DesktopSize(), ScreenOuterSize(*this))
                             : *placeOnShow_;
    });
    placement_->Begin();
}

void TForm1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!paintedOnce_) {
        paintedOnce_ = true;
        emit FirstPainted();
    }
}

void TForm1::FormClose() {
    // A native Wayland window can't know its place: nothing false is stored, the stored
    // place stays.
    if (!WindowPositionsKnown())
        return;
    // In screen pixels, as the next start places the window.
    const QPoint position = ScreenPosition(*this);
    if (IsUnstoredSpot(position, ScreenOuterSize(*this).height(), PrimaryScreenSize().height()))
        return;
    WriteLeft(*services_.settings, kLeftValue, std::to_string(position.x()));
    WriteTop(*services_.settings, kTopValue, std::to_string(position.y()));
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A position that can't be stored is reported, and the window closes all the same:
    // otherwise a user whose settings can't be written could never close the program.
    Guarded([this] { FormClose(); });
    event->accept();
    emit Closed();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Key preview: the window sees each key before the control that has the focus,
    // and the key still goes on to that control.
    if (event->type() == QEvent::KeyPress) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus && focus->window() == this ? focus : this;
        // The dropped-down list is a popup window of its own; its keys are the list's.
        QWidget* popup = QApplication::activePopupWidget();
        const bool inOpenList = popup && popup->parentWidget() == ComboBox1;
        if (inOpenList)
            target = popup->focusWidget() ? popup->focusWidget() : popup;
        // Only the first delivery counts; the same key travelling up to parents doesn't.
        if (watched == target) {
            const auto* keyEvent = static_cast<QKeyEvent*>(event);
            const int key = keyEvent->key();
            Run([this, key] { FormKeyDown(key); });
            // The window's key commands are not for the open list, where Return picks.
            if (!inOpenList && KeyCommand(*keyEvent))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quelvar
