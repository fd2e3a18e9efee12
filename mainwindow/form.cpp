// The main window: its controls, start-up, display and close.
#include "mainwindow/Unit1.h"

#include "build_info.h"
#include "calendar/verses.h"
#include "mainwindow/layout.h"
#include "platform/display.h"
#include "platform/guard.h"
#include "platform/qt_text.h"
#include "resources/pictures.h"
#include "settings/settings.h"
#include "settings/str_to_int.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

namespace quelvar {

std::int32_t CurrentDay = 1;

namespace {
QFont PixelFont(const QString& family, int pixels, bool bold = false, bool italic = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
} // namespace

TForm1::TForm1(const Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      services_(services) {
    // Before any control exists: a screen reader may ask about a control at once.
    InstallAccessibility();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setFixedSize(kClientWidth, kClientHeight);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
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

void TForm1::BuildControls() {
    for (const ControlLayout& c : kMainLayout) {
        QWidget* widget = nullptr;
        switch (c.kind) {
        case ControlKind::Picture: {
            auto* image = new TImage(this);
            if (!c.picture.empty())
                image->SetPictureName(c.picture);
            widget = image;
            break;
        }
        case ControlKind::Label: {
            auto* label = new TLabel(this);
            widget = label;
            break;
        }
        case ControlKind::ComboBox:
            widget = new TComboBox(this);
            break;
        case ControlKind::Panel:
            widget = new TPanel(this);
            break;
        }
        widget->setObjectName(QString::fromLatin1(c.name.data(), static_cast<int>(c.name.size())));
        widget->setGeometry(c.left, c.top, c.width, c.height);
        widget->setVisible(c.visible);
        // Timer1 and the menu come between the labels and the icons in the layout.
        if (c.name == "Label2") {
            Timer1 = new QTimer(this);
            Timer1->setInterval(10000);
            // A coarse timer may fire up to 5 % early or late; the icons hide at 10 s.
            Timer1->setTimerType(Qt::PreciseTimer);
        }
    }
    auto image = [this](const char* name) { return findChild<TImage*>(QLatin1String(name)); };
    Image1 = image("Image1");
    Image2 = image("Image2");
    Image3 = image("Image3");
    Image4 = image("Image4");
    Image5 = image("Image5");
    Image6 = image("Image6");
    Image7 = image("Image7");
    Image8 = image("Image8");
    Image9 = image("Image9");
    Image10 = image("Image10");
    Image11 = image("Image11");
    Image12 = image("Image12");
    Image13 = image("Image13");
    Image14 = image("Image14");
    Image15 = image("Image15");
    Image16 = image("Image16");
    Image17 = image("Image17");
    Image18 = image("Image18");
    Image19 = image("Image19");
    Label1 = findChild<TLabel*>(QStringLiteral("Label1"));
    Label2 = findChild<TLabel*>(QStringLiteral("Label2"));
    ComboBox1 = findChild<TComboBox*>(QStringLiteral("ComboBox1"));
    Panel1 = findChild<TPanel*>(QStringLiteral("Panel1"));

    // The labels: verse text and reference, transparent over the picture.
    const QString verseHint = QString::fromUtf8(kVerseHint);
    Label1->setFont(PixelFont(QStringLiteral("Verdana"), 13, true));
    Label1->SetWordWrap(true);
    Label2->setFont(PixelFont(QStringLiteral("Verdana"), 13, false, true));
    Label2->SetRightAligned(true);
    for (TLabel* label : {Label1, Label2}) {
        label->SetFontColor(Qt::white);
        label->SetHint(verseHint);
        label->setCursor(Qt::PointingHandCursor);
    }
    for (const ControlLayout& c : kMainLayout)
        if (c.kind == ControlKind::Label)
            findChild<TLabel*>(QLatin1String(c.name.data(), static_cast<int>(c.name.size())))
                ->SetCaption(
                    QString::fromUtf8(c.caption.data(), static_cast<int>(c.caption.size())));

    // Icons: hints on the large ones; the hand over the large ones and the small bar icons.
    Image2->SetHint(QStringLiteral("Menü"));
    Image3->SetHint(QStringLiteral("Vers kopieren"));
    Image4->SetHint(verseHint);
    Image14->SetHint(QStringLiteral("Vorheriger Vers"));
    Image16->SetHint(QStringLiteral("Nächster Vers"));
    for (TImage* icon : {Image2, Image3, Image4, Image5, Image6, Image7, Image14, Image16, Image19})
        icon->setCursor(Qt::PointingHandCursor);

    // The learning mode's list and result panel.
    ComboBox1->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette listPalette = ComboBox1->palette();
    listPalette.setColor(QPalette::Text, Qt::blue);
    listPalette.setColor(QPalette::ButtonText, Qt::blue);
    ComboBox1->setPalette(listPalette);
    ComboBox1->setMaxVisibleItems(35);
    ComboBox1->addItem(QStringLiteral("Der Vers steht in...?"));
    for (const std::string& reference : AnswerReferences())
        ComboBox1->addItem(FromCp1252(reference));
    ComboBox1->SetItemIndexSilently(0);
    Panel1->SetCaption(QStringLiteral("Ergebnis"));
    // The list and the panel are windows of their own, above all pictures and labels.
    ComboBox1->raise();
    Panel1->raise();

    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);
    Timer2->start();
}

void TForm1::RunGuarded(const std::function<void()>& handler) { Guarded(handler); }

void TForm1::Create() { FormCreate(); }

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
    HiveStore& hive = *services_.hive;
    if (LeftValueExists(hive, "WertLeft") && TopValueExists(hive, "WertTop")) {
        const std::string left = ReadSetting(hive, kPositionLeftKey, "WertLeft");
        const std::string top = ReadSetting(hive, kPositionTopKey, "WertTop");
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
    if (!WindowPositionsKnown())
        return; // the compositor places the window
    if (!centerOnShow_ && !placeOnShow_)
        return; // a bad stored position leaves the window at its layout place
    placement_ = new WindowPlacement(this, [this] {
        return centerOnShow_
                   ? CenteredPosition(QGuiApplication::primaryScreen()->virtualGeometry().size(),
                                      OuterSize())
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
    const QPoint position = OuterPosition();
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    if (IsUnstoredSpot(position, OuterSize().height(), screenHeight))
        return;
    WriteLeft(*services_.hive, "WertLeft", std::to_string(position.x()));
    WriteTop(*services_.hive, "WertTop", std::to_string(position.y()));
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
