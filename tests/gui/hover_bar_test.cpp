// The hover icon bar: small icons come up over the picture, grow under the pointer, hide
// again on the auto-hide tick or when the menu opens; hints and pointer shapes.
#include "fixture.h"

#include "mainwindow/layout.h"

#include "calendar/verses.h"
#include "widgets/qt_text.h"
#include "settings/settings.h"

#include <QAbstractEventDispatcher>
#include <QCursor>
#include <QElapsedTimer>
#include <QTimerEvent>
#include <QToolTip>

#include <set>

namespace quelvar::testing {
namespace {

const char* const kBarControls[] = {"Image2",  "Image3",  "Image4",  "Image5",
                                    "Image6",  "Image7",  "Image14", "Image15",
                                    "Image16", "Image17", "Image18", "Image19"};

// The window shown on the offscreen screen at a stored place, driven by real mouse moves.
class HoverBar : public FormTest {
protected:
    TForm1& Show() {
        // The pointer rests outside every window, so the first move is a real one.
        QCursor::setPos(QPoint(1, 1));
        return ShowAtStoredPlace();
    }

    // The control that the layout table creates under this name.
    QWidget* Control(const char* name) const {
        for (const ControlLayout& c : kMainLayout)
            if (c.name == name)
                return ControlOf(*form, c);
        ADD_FAILURE() << "no control " << name << " in the layout";
        return nullptr;
    }

    // Moves the pointer to a client point, after checking which control lies there.
    void MoveTo(QWidget* expected, QPoint at) {
        ASSERT_EQ(form->childAt(at), expected)
            << "at " << at.x() << "," << at.y() << " lies "
            << (form->childAt(at) ? form->childAt(at)->objectName().toStdString() : "nothing");
        ASSERT_NE(QCursor::pos(), form->mapToGlobal(at)) << "a move must change the position";
        QTest::mouseMove(form.get(), at);
    }

    // Moves over the background picture, each time at another free spot.
    void MoveOverPicture() {
        static const QPoint spots[] = {{4, 4}, {6, 60}, {352, 121}, {8, 88}};
        MoveTo(form->Image1, spots[pictureMoves_++ % std::size(spots)]);
    }

    void MoveOver(const char* name) {
        QWidget* widget = Control(name);
        MoveTo(widget, widget->geometry().center());
    }

    std::set<std::string> VisibleBarControls() const {
        std::set<std::string> visible;
        for (const char* name : kBarControls)
            if (Control(name)->isVisible())
                visible.insert(name);
        return visible;
    }

private:
    std::size_t pictureMoves_ = 0;
};

struct Sequence {
    const char* name;
    std::vector<std::string> steps; // "picture", a control's name, "tick", "menu", "learning"
    std::set<std::string> visible;
    bool timerRunning;
};

TEST_F(HoverBar, EventSequencesGiveTheVisibleIconsAndTheTimerState) {
    const Sequence sequences[] = {
        {"nothing moved yet", {}, {}, false},
        {"label first", {"Label1"}, {}, false},
        {"move over the picture", {"picture"}, {"Image5", "Image6", "Image7"}, true},
        {"moving on over the picture", {"picture", "picture", "picture"},
         {"Image5", "Image6", "Image7"}, true},
        {"small copy icon", {"picture", "Image7"}, {"Image3", "Image5", "Image6"}, true},
        {"small open icon", {"picture", "Image6"}, {"Image4", "Image5", "Image7"}, true},
        {"small menu icon", {"picture", "Image5"}, {"Image2", "Image6", "Image7"}, true},
        {"second pair without crossing the picture", {"picture", "Image7", "Image6"},
         {"Image3", "Image4", "Image5"}, true},
        {"all three pairs", {"picture", "Image7", "Image6", "Image5"},
         {"Image2", "Image3", "Image4"}, true},
        {"large icon has no move handler", {"picture", "Image7", "Image3"},
         {"Image3", "Image5", "Image6"}, true},
        {"back over the picture", {"picture", "Image7", "Image6", "picture"},
         {"Image5", "Image6", "Image7"}, true},
        {"verse text stops the clock", {"picture", "Label1"}, {"Image5", "Image6", "Image7"},
         false},
        {"reference stops the clock and keeps a large icon", {"picture", "Image5", "Label2"},
         {"Image2", "Image6", "Image7"}, false},
        {"picture after a label starts the clock again", {"picture", "Label1", "picture"},
         {"Image5", "Image6", "Image7"}, true},
        {"tick hides the bar", {"picture", "Image7", "Image6", "Image5", "tick"}, {}, false},
        {"tick after a label move", {"picture", "Label2", "tick"}, {}, false},
        {"menu hides the bar", {"picture", "Image7", "Image6", "Image5", "menu"}, {}, false},
        {"picture after the menu", {"picture", "menu", "picture"},
         {"Image5", "Image6", "Image7"}, true},
        {"learning mode on", {"learning"},
         {"Image5", "Image6", "Image7", "Image15", "Image17", "Image18"}, false},
        {"learning: picture keeps the clock off", {"learning", "picture"},
         {"Image5", "Image6", "Image7", "Image15", "Image17", "Image18"}, false},
        {"learning: three learning pairs grow", {"learning", "Image15", "Image17", "Image18"},
         {"Image5", "Image6", "Image7", "Image14", "Image16", "Image19"}, false},
        {"learning: picture puts all six back", {"learning", "Image7", "Image15", "Image18", "picture"},
         {"Image5", "Image6", "Image7", "Image15", "Image17", "Image18"}, false},
        {"learning: menu hides only the bar pairs", {"learning", "picture", "Image6", "Image17", "menu"},
         {"Image15", "Image16", "Image18"}, false},
        {"learning: a tick hides only the bar pairs", {"learning", "Image7", "Image15", "tick"},
         {"Image14", "Image17", "Image18"}, false},
        {"learning: picture after the menu", {"learning", "Image17", "menu", "picture"},
         {"Image5", "Image6", "Image7", "Image15", "Image17", "Image18"}, false},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        TForm1& f = Show();
        for (const std::string& step : s.steps) {
            SCOPED_TRACE(step);
            if (step == "picture")
                MoveOverPicture();
            else if (step == "tick")
                f.Timer1Timer();
            else if (step == "menu")
                f.PopupMenu1Popup();
            else if (step == "learning")
                f.Lernmodusein1Click();
            else
                MoveOver(step.c_str());
        }
        EXPECT_EQ(VisibleBarControls(), s.visible);
        EXPECT_EQ(f.Timer1->isActive(), s.timerRunning);
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(HoverBar, MovingOnOverThePictureDoesNotPushTheHidingBack) {
    TForm1& f = Show();
    // A coarse timer rounds its end, which could hide a restart; the rule is the same.
    f.Timer1->setTimerType(Qt::PreciseTimer);
    MoveOverPicture();
    ASSERT_TRUE(f.Timer1->isActive());
    EXPECT_EQ(f.Timer1->interval(), 10000);
    // Let the clock run a little, so that a restart would show.
    while (f.Timer1->remainingTime() >= 9990)
        QTest::qWait(5);
    const int before = f.Timer1->remainingTime();
    MoveOverPicture();
    MoveOverPicture();
    ASSERT_TRUE(f.Timer1->isActive());
    EXPECT_LE(f.Timer1->remainingTime(), before);
    // The tick fires once: its handler stops the timer.
    f.Timer1Timer();
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_TRUE(VisibleBarControls().empty());
}

TEST_F(HoverBar, OpeningTheMenuHidesTheBarBeforeTheMenuShows) {
    TForm1& f = Show();
    MoveOverPicture();
    MoveOver("Image5");
    std::set<std::string> visibleWhenOpening;
    bool menuAlreadyShown = true;
    QObject::connect(f.PopupMenu1, &QMenu::aboutToShow, &f, [&] {
        visibleWhenOpening = VisibleBarControls();
        menuAlreadyShown = f.PopupMenu1->isVisible();
    });
    QTest::mouseClick(f.Image2, Qt::LeftButton);
    ASSERT_TRUE(f.PopupMenu1->isVisible());
    f.PopupMenu1->close();
    EXPECT_TRUE(visibleWhenOpening.empty());
    EXPECT_FALSE(menuAlreadyShown);
    EXPECT_FALSE(f.Timer1->isActive());
}

TEST_F(HoverBar, OnlyTheLargeIconsAndTheLabelsCarryAHint) {
    TForm1& f = Show();
    CurrentDay = 4;
    f.ShowVerse();
    const std::pair<QWidget*, QString> hints[] = {
        {f.Image3, QStringLiteral("Vers kopieren")},
        {f.Image4, QStringLiteral("Vers in der Bibel aufschlagen")},
        {f.Image2, QStringLiteral("Menü")},
        {f.Image14, QStringLiteral("Vorheriger Vers")},
        {f.Image16, QStringLiteral("Nächster Vers")},
        {f.Image19, FromCp1252(Verses[4].Reference.view())},
        {f.Label1, QStringLiteral("Vers in der Bibel aufschlagen")},
        {f.Label2, QStringLiteral("Vers in der Bibel aufschlagen")},
        {f.Image5, QString()},
        {f.Image6, QString()},
        {f.Image7, QString()},
        {f.Image15, QString()},
        {f.Image17, QString()},
        {f.Image18, QString()},
        {f.Image1, QString()},
    };
    for (const auto& [control, hint] : hints) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_EQ(static_cast<quelvar::Control*>(control)->Hint(), hint);
    }
}

TEST_F(HoverBar, AHintAppearsAfterTheRestAndGoesAfterItsTime) {
    TForm1& f = Show();
    MoveOverPicture();
    // The large copy icon comes up under the pointer, which then rests there.
    MoveOver("Image7");
    QElapsedTimer rest;
    rest.start();
    ASSERT_TRUE(f.Image3->isVisible());
    ASSERT_TRUE(WaitUntil([] { return QToolTip::isVisible(); }, 5000)) << "no hint came up";
    const qint64 appeared = rest.elapsed();
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Vers kopieren"));
    // Half a second of rest first (a coarse timer may end up to 5 % early).
    EXPECT_GE(appeared, 450);
    // It is shown its time: the tip's own clock, which ends it while the pointer still
    // rests, runs 2.5 s. Its expiry, as the event loop delivers it, takes it away.
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            tip = widget;
    ASSERT_NE(tip, nullptr);
    int expiry = 0;
    for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(tip))
        if (timer.interval == 2500)
            expiry = timer.timerId;
    ASSERT_NE(expiry, 0) << "the hint is not shown for 2.5 s";
    QTimerEvent event(expiry);
    QCoreApplication::sendEvent(tip, &event);
    EXPECT_FALSE(QToolTip::isVisible()) << "the hint stayed";
    // Resting on, nothing comes back: no hint is on its way.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.Image3->HintTimerOf().Pending());
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(HoverBar, ALargeIconUnderThePointerCountsTheRestAndShowsItsHint) {
    TForm1& f = Show();
    MoveOverPicture();
    MoveOver("Image7");
    // The large icon came up under the resting pointer: its hint is on its way.
    ASSERT_TRUE(f.Image3->isVisible());
    EXPECT_TRUE(f.Image3->HintTimerOf().Pending());
    EXPECT_FALSE(f.Image7->HintTimerOf().Pending());
    // Moving on over the large icon keeps the one pending hint.
    MoveTo(f.Image3, f.Image3->geometry().topLeft() + QPoint(2, 2));
    EXPECT_TRUE(f.Image3->HintTimerOf().Pending());
    ASSERT_TRUE(WaitUntil([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Vers kopieren"));
    // Back over the picture: the large icon goes, and its hint with it.
    MoveOverPicture();
    EXPECT_FALSE(f.Image3->isVisible());
    EXPECT_FALSE(f.Image3->HintTimerOf().Pending());
    EXPECT_TRUE(WaitUntil([] { return !QToolTip::isVisible(); })); // the tip fades out on its own
    // A small icon has nothing to count.
    f.Image6->HintTimerOf().PointerMoved();
    EXPECT_FALSE(f.Image6->HintTimerOf().Pending());
}

TEST_F(HoverBar, HandPointerOverTheActiveIconsArrowOverTheLearningSmallOnes) {
    TForm1& f = Show();
    for (QWidget* icon : {static_cast<QWidget*>(f.Image2), static_cast<QWidget*>(f.Image3),
                          static_cast<QWidget*>(f.Image4), static_cast<QWidget*>(f.Image5),
                          static_cast<QWidget*>(f.Image6), static_cast<QWidget*>(f.Image7),
                          static_cast<QWidget*>(f.Image14), static_cast<QWidget*>(f.Image16),
                          static_cast<QWidget*>(f.Image19)}) {
        SCOPED_TRACE(icon->objectName().toStdString());
        EXPECT_EQ(icon->cursor().shape(), Qt::PointingHandCursor);
    }
    for (QWidget* icon : {static_cast<QWidget*>(f.Image15), static_cast<QWidget*>(f.Image17),
                          static_cast<QWidget*>(f.Image18)}) {
        SCOPED_TRACE(icon->objectName().toStdString());
        EXPECT_EQ(icon->cursor().shape(), Qt::ArrowCursor);
    }
}

} // namespace
} // namespace quelvar::testing
