#pragma once
// The main window: one fixed window whose face is a picture, showing the verse of the day.
#include "calendar/clock.h"
#include "calendar/day_selection.h"
#include "desktop/placement.h"
#include "os/services.h"
#include "widgets/widgets.h"
#include "resources/pictures.h"

#include <QAction>
#include <QTimer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

class QKeyEvent;

namespace quelvar {

class SettingsStore;
class TAboutBox;

// The program-wide services the main window uses. main() wires the real ones; tests wire
// fakes.
struct Services {
    SettingsStore* settings = nullptr;
    std::filesystem::path autostartDir; // the folder of the log-on start entries
    // Installed by the package manager (its build marks the program so): removed by it, not
    // by the program itself.
    bool packaged = false;
    Clock* clock = nullptr;
    SeedSource* seed = nullptr;
    Shell* shell = nullptr;
    Clipboard* clipboard = nullptr;
    Process* process = nullptr;
};

// The index 1 to 366 into Verses of the entry now shown.
extern std::int32_t CurrentDay;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(const Services& services, QWidget* parent = nullptr);
    ~TForm1() override;

    // Runs the creation handler, once all controls exist.
    void Create();
    // The program's start: the creation handler, which shows the window as soon as its
    // place, design, mode and the verse's face are known, before the verse is laid out.
    void CreateAndShow();
    TAboutBox* AboutBox() const { return aboutBox_; }
    // Creates the about box, hidden, unless it exists already; it belongs to this window.
    void CreateAboutBox();

    // Controls, in the order of the form; the layout tables (layout.h) create them.
    TImage* Image1 = nullptr; // the background picture, the window's face
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    QAction* Hallo1 = nullptr; // menu: "Schließen"
    QAction* UninstallQuelvar1 = nullptr;
    QAction* N1 = nullptr; // menu: the line above "Quelvar deinstallieren"
    QAction* Info1 = nullptr;
    QAction* Webseite1 = nullptr;
    QAction* N2 = nullptr; // menu: the line above "Schließen"
    QAction* Autostarton1 = nullptr;
    QAction* Autostartoff1 = nullptr;
    QAction* N3 = nullptr; // menu: the line between autostart and learning mode
    QTimer* Timer1 = nullptr;
    TImage* Image2 = nullptr; // large icon: the menu
    TImage* Image3 = nullptr; // large icon: copy the verse
    TImage* Image4 = nullptr; // large icon: open the verse in the online Bible
    TImage* Image5 = nullptr; // small icon that grows into Image2
    TImage* Image6 = nullptr; // small icon that grows into Image4
    TImage* Image7 = nullptr; // small icon that grows into Image3
    QMenu* Design1 = nullptr;
    QAction* N4 = nullptr; // menu: the line below the designs
    QAction* Paper1 = nullptr;
    QAction* Default1 = nullptr;
    TImage* Image8 = nullptr;  // hidden holder of design 1's picture ("Blau")
    TImage* Image9 = nullptr;  // hidden holder of design 2's picture ("Paper")
    TImage* Image10 = nullptr; // hidden holder of design 3's picture ("Vista")
    QAction* Vista1 = nullptr;
    TImage* Image11 = nullptr; // hidden holder of design 4's picture ("Sonne")
    QAction* Sonne1 = nullptr;
    TImage* Image12 = nullptr; // hidden holder of design 5's picture ("Rot")
    QAction* Rot1 = nullptr;
    TImage* Image13 = nullptr; // hidden holder of design 6's picture ("Night")
    QAction* Night1 = nullptr;
    TImage* Image14 = nullptr; // learning mode, large icon: the previous verse
    TImage* Image15 = nullptr; // learning mode, small icon that grows into Image14
    TImage* Image16 = nullptr; // learning mode, large icon: the next verse
    TImage* Image17 = nullptr; // learning mode, small icon that grows into Image16
    TImage* Image18 = nullptr; // learning mode, small icon that grows into Image19
    QAction* Lernmodusein1 = nullptr;
    QAction* Lernmodusaus1 = nullptr;
    QAction* N5 = nullptr; // menu: the line above "Webseite"
    TComboBox* ComboBox1 = nullptr;
    TPanel* Panel1 = nullptr;
    TImage* Image19 = nullptr; // learning mode, large icon: the answer, the verse's reference
    QTimer* Timer2 = nullptr;

    // Display and table.
    void ShowVerse();
    void FillVerses();

    // Event handlers.
    void FormCreate();
    void FormClose();
    void FormKeyDown(int key);
    void Image1MouseMove();
    void Image5MouseMove();
    void Image6MouseMove();
    void Image7MouseMove();
    void Image15MouseMove();
    void Image17MouseMove();
    void Image18MouseMove();
    void Label1MouseMove();
    void Label2MouseMove();
    void Timer1Timer();
    void Timer2Timer();
    void PopupMenu1Popup();
    void Label1Click();
    void Label2Click();
    void Image2Click();
    void Image3Click();
    void Image4Click();
    void Image14Click();
    void Image16Click();
    void ComboBox1Click();
    void Webseite1Click();
    void Hallo1Click();
    void Info1Click();
    void Default1Click();
    void Paper1Click();
    void Vista1Click();
    void Sonne1Click();
    void Rot1Click();
    void Night1Click();
    void Lernmodusein1Click();
    void Lernmodusaus1Click();
    void Autostarton1Click();
    void Autostartoff1Click();
    void UninstallQuelvar1Click();

    // Where the menu icon opens the context menu: beside the window's outer position.
    static QPoint MenuIconPoint(const QPoint& windowTopLeft) {
        return windowTopLeft + QPoint(80, -52);
    }
    // Where the menu icon opens the context menu: beside the window where window places
    // are known, else at the icon.
    QPoint MenuIconOpening(bool windowPositionsKnown) const;
    // The spot where closing stores no position: left 10, bottom 50 above the screen's.
    static bool IsUnstoredSpot(const QPoint& outerTopLeft, int outerHeight, int screenHeight);

    // The window's outer position and size on screen, in the toolkit's coordinates; the
    // position is that of the rectangle the system reports.
    QPoint OuterPosition() const { return FromScreenPixels(*this, ScreenPosition(*this)); }
    QSize OuterSize() const { return quelvar::OuterSize(*this); }
    // Whether start-up wants the window centred when it is first shown.
    bool CenterOnShow() const { return centerOnShow_; }
    // The one question box of the program; tests answer it.
    using QuestionFunction = std::function<bool(const QString& text, const QString& caption)>;
    void SetQuestionBox(QuestionFunction box) { question_ = std::move(box); }
    // The popup call; tests record where the menu would open.
    using PopupFunction = std::function<void(const QPoint& at)>;
    void SetPopupFunction(PopupFunction popup) { popup_ = std::move(popup); }

signals:
    // The window has closed; the program ends.
    void Closed();
    // The window has drawn its first frame.
    void FirstPainted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls from the layout tables, the designs' picture holders, the timers, then
    // the labels' and the learning list's looks.
    void BuildControls();
    void BuildLayoutControls();
    void BuildDesignHolders();
    void BuildTimers();
    void SetUpLabels();
    void SetUpLabelTexts(const QString& verseFamily);
    void SetUpLearningList();
    void BuildMenu();
    void Connect();
    // Runs a handler through the application's guard.
    template <typename F> void Run(F handler) { RunGuarded(std::function<void()>(handler)); }
    void RunGuarded(const std::function<void()>& handler);
    // Opened with a key, the menu's first item is selected, so that a screen reader
    // tells where the keyboard is.
    void OpenPopup(const QPoint& at, bool fromKeyboard = false);
    // Design 1 to kDesignCount: stored and shown, or only shown.
    void ChooseDesign(int number);
    void ShowDesign(int number);
    // The learning mode's controls, icons, caption and date timer.
    void ShowLearningMode(bool on);
    // The list's references after its prompt, made once, when the list is first needed.
    void FillAnswerList();
    // Keyboard and screen-reader access (accessibility.cpp).
    static void InstallAccessibility();
    void SetUpKeyboard();
    // Runs the command of a key that stands for a mouse action; false for other keys.
    bool KeyCommand(const QKeyEvent& key);
    QPoint KeyboardMenuPoint() const;
    void FocusReset();
    void StartupPosition();
    void StartupAutostart();
    void StartupDesign();
    void StartupLernmodus();

    Services services_;
    // The designs' picture holders and menu items, in design order.
    std::vector<TImage*> designHolders_;
    std::vector<QAction*> designItems_;
    TAboutBox* aboutBox_ = nullptr;
    DayRandom random_;
    bool centerOnShow_ = false;
    bool showDuringCreate_ = false;
    bool shownOnce_ = false;
    bool paintedOnce_ = false;
    std::optional<QPoint> placeOnShow_;
    WindowPlacement* placement_ = nullptr;
    QuestionFunction question_;
    PopupFunction popup_;
};

} // namespace quelvar
