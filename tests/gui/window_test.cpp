// The window's input and timing: a double-click is one click on every clickable control,
// the keys reach the window while the drop-down list is open, and the icons hide ten
// seconds after they came up, by a precise timer.
#include "fixture.h"

#include "settings/settings.h"

#include <QTimerEvent>
#include <QWindow>

namespace quelvar::testing {
namespace {

class Window : public FormTest {
protected:
    TForm1& Show() { return ShowAtStoredPlace(); }

    // A double-click as the window system delivers it: press, release and a second press
    // within the double-click time, which Qt turns into a double-click, then its release.
    static void DoubleClick(QWidget* control) {
        QWidget* window = control->window();
        const QPoint at = control->mapTo(window, control->rect().center());
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
};

TEST_F(Window, ADoubleClickIsOneClickOnEveryClickableControl) {
    TForm1& f = Show();
    f.Info1Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    // The large icons are shown for the test; the labels, the about box's link and banner.
    for (Control* control : {f.Image2, f.Image3, f.Image4, f.Image14, f.Image16})
        control->show();
    // The menu icon's menu is recorded, not opened.
    int menus = 0;
    f.SetPopupFunction([&menus](const QPoint&) { ++menus; });
    const std::pair<const char*, Control*> controls[] = {
        {"Label1", f.Label1},   {"Label2", f.Label2},      {"Image2", f.Image2},
        {"Image3", f.Image3},   {"Image4", f.Image4},      {"Image14", f.Image14},
        {"Image16", f.Image16}, {"Label3", about->Label3},
    };
    for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        int clicks = 0;
        const auto counter = QObject::connect(control, &Control::Click, [&clicks] { ++clicks; });
        control->show();
        DoubleClick(control);
        QObject::disconnect(counter);
        EXPECT_EQ(clicks, 1);
    }
    EXPECT_EQ(menus, 1);

    // What the user sees: the verse opens once, "Nächster Vers" draws once.
    shell.opened.clear();
    DoubleClick(f.Label1);
    EXPECT_EQ(shell.opened.size(), 1u);
    CurrentDay = 366;
    f.Image16->show();
    DoubleClick(f.Image16);
    EXPECT_EQ(CurrentDay, 1) << "a second step would have drawn at random from 1";
    shell.opened.clear();
    DoubleClick(about->Label3);
    EXPECT_EQ(shell.opened.size(), 1u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Window, WithTheListOpenLeftAndRightRunTheNextVerseStep) {
    TForm1& f = Show();
    f.Lernmodusein1Click();
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
        SCOPED_TRACE(key == Qt::Key_Right ? "Right" : "Left");
        // A wrong pick shows "Falsch"; the list is opened again over it.
        f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(QStringLiteral("Matthäus 5, 28")));
        ASSERT_TRUE(f.Panel1->isVisible());
        CurrentDay = 366;
        f.ComboBox1->showPopup();
        ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        QWidget* popup = QApplication::activePopupWidget();
        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, key);
        // The next-verse step: entry 366 goes to 1, "Falsch" hides, the prompt is back, and
        // the list, which has lost the keyboard focus, is closed.
        EXPECT_EQ(CurrentDay, 1);
        EXPECT_FALSE(f.Panel1->isVisible());
        EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
        EXPECT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_FALSE(f.ComboBox1->hasFocus());
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Window, NeitherWindowCanBeMaximisedOrShownFullScreen) {
    TForm1& f = Show();
    f.Info1Click();
    ASSERT_NE(about, nullptr);
    for (QWidget* window : std::initializer_list<QWidget*>{&f, about}) {
        SCOPED_TRACE(window->objectName().toStdString());
        const QSize size = window->size();
        // As a window manager's menu or the title bar the toolkit draws on Wayland asks.
        for (const Qt::WindowStates states :
             {Qt::WindowStates(Qt::WindowMaximized), Qt::WindowStates(Qt::WindowFullScreen)}) {
            window->windowHandle()->setWindowStates(states);
            QCoreApplication::processEvents();
            EXPECT_FALSE(window->isMaximized());
            EXPECT_FALSE(window->isFullScreen());
            EXPECT_EQ(window->size(), size);
        }
    }
    // Minimising the main window stays possible (the about box's own is undone, see
    // AboutBox.AMinimiseOfTheBoxAloneIsUndone).
    f.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.isMinimized());
    f.showNormal();
    EXPECT_TRUE(errors.empty());
}

// The icons hide ten seconds after they came up, not earlier: the first move starts a
// precise timer (a coarse one may end 5 % early), and its expiry, as the event loop
// delivers it, runs the handler that hides them.
TEST_F(Window, TheIconsHideTenSecondsAfterTheyCameUpNotEarlier) {
    TForm1& f = Show();
    ASSERT_FALSE(f.Timer1->isActive());
    f.Image1MouseMove();
    ASSERT_TRUE(f.Image7->isVisible());
    ASSERT_TRUE(f.Timer1->isActive());
    EXPECT_EQ(f.Timer1->interval(), 10000);
    EXPECT_EQ(f.Timer1->timerType(), Qt::PreciseTimer);
    QTimerEvent expiry(f.Timer1->timerId());
    QCoreApplication::sendEvent(f.Timer1, &expiry);
    EXPECT_FALSE(f.Image7->isVisible());
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_TRUE(errors.empty());
}

} // namespace
} // namespace quelvar::testing
