#pragma once
// The main window: one fixed window whose face is a picture, showing the verse of the day.
#include "calendar/clock.h"
#include "calendar/day_selection.h"
#include "platform/placement.h"
#include "platform/services.h"
#include "platform/widgets.h"
#include "resources/pictures.h"

#include <QAction>
#include <QTimer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <optional>

class QKeyEvent;

namespace quelvar {

class HiveStore;
class TAboutBox;

// The program-wide services the main window uses. main() wires the real ones; tests wire
// fakes.
struct Services {
    HiveStore* hive = nullptr;
    std::filesystem::path autostartDir; // the folder of the log-on start entries
    // The package manager's file lists: a program listed there is not removed by itself.
    std::filesystem::path dpkgInfoDir = "/var/lib/dpkg/info";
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

    // Runs the creation handler; the program start calls it once all controls exist.
    void Create();
    TAboutBox* AboutBox() const { return aboutBox_; }
    // Creates the about box, hidden, unless it exists already; it belongs to this window.
    void CreateAboutBox();

    // Controls, in creation order.
    TImage* Image1;
    TLabel* Label1;
    TLabel* Label2;
    TPopupMenu* PopupMenu1;
    QAction* Hallo1;
    QAction* UninstallQuelvar1;
    QAction* N1;
    QAction* Info1;
    QAction* Webseite1;
    QAction* N2;
    QAction* Autostarton1;
    QAction* Autostartoff1;
    QAction* N3;
    QTimer* Timer1;
    TImage* Image2;
    TImage* Image3;
    TImage* Image4;
    TImage* Image5;
    TImage* Image6;
    TImage* Image7;
    QMenu* Design1;
    QAction* N4;
    QAction* Paper1;
    QAction* Default1;
    TImage* Image8;
    TImage* Image9;
    TImage* Image10;
    QAction* Vista1;
    TImage* Image11;
    QAction* Sonne1;
    TImage* Image12;
    QAction* Rot1;
    TImage* Image13;
    QAction* Night1;
    TImage* Image14;
    TImage* Image15;
    TImage* Image16;
    TImage* Image17;
    TImage* Image18;
    QAction* Lernmodusein1;
    QAction* Lernmodusaus1;
    QAction* N5;
    TComboBox* ComboBox1;
    TPanel* Panel1;
    TImage* Image19;
    QTimer* Timer2;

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
    // The spot where closing stores no position: left 10, bottom 50 above the screen's.
    static bool IsUnstoredSpot(const QPoint& outerTopLeft, int outerHeight, int screenHeight);

    // The window's outer position and size on screen.
    QPoint OuterPosition() const { return quelvar::OuterPosition(*this); }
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
    void BuildControls();
    void BuildMenu();
    void Connect();
    // Runs a handler through the application's guard.
    template <typename F> void Run(F handler) { RunGuarded(std::function<void()>(handler)); }
    void RunGuarded(const std::function<void()>& handler);
    void OpenPopup(const QPoint& at);
    void ChooseDesign(int number);
    // The picture holder and the menu item of design 1 to 6.
    TImage* DesignHolder(int number) const;
    std::array<QAction*, 6> DesignItems() const;
    // Keyboard and screen-reader access (accessibility.cpp).
    static void InstallAccessibility();
    void SetUpKeyboard();
    // Runs the command of a key that stands for a mouse action; false for other keys.
    bool KeyCommand(const QKeyEvent& key);
    QPoint KeyboardMenuPoint() const;
    void ShowLearningControls(bool on);
    void FocusReset();
    void StartupPosition();
    void StartupAutostart();
    void StartupDesign();
    void StartupLernmodus();

    Services services_;
    TAboutBox* aboutBox_ = nullptr;
    DayRandom random_;
    bool centerOnShow_ = false;
    bool shownOnce_ = false;
    bool paintedOnce_ = false;
    std::optional<QPoint> placeOnShow_;
    WindowPlacement* placement_ = nullptr;
    QuestionFunction question_;
    PopupFunction popup_;
};

} // namespace quelvar
