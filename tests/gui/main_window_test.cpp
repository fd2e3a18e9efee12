// The main window: its controls, start-up, the display of an entry and the date timer.
#include "fixture.h"

#include "calendar/verses.h"
#include "mainwindow/layout.h"
#include "widgets/qt_text.h"

#include <QFontInfo>

#include <optional>

namespace quelvar::testing {
namespace {

using MainWindow = FormTest;

// Walks the layout table, so a control added to kMainLayout is covered without a change here. The
// six picture holders are checked by name in a loop of their own.
TEST_F(MainWindow, EveryControlHasItsLayoutPlaceSizeAndVisibility) {
    TForm1& f = Start();
    for (const ControlLayout& c : kMainLayout) {
        SCOPED_TRACE(std::string(c.name));
        QWidget* w = ControlOf(f, c);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), &f);
        // isVisibleTo asks whether the control would show if the form did, so the answer does not
        // depend on the form itself being on screen.
        EXPECT_EQ(w->isVisibleTo(&f), c.visible);
        // The skip comes after the parent and visibility checks, so labels still get those; only
        // the comparison of position and size is left out.
        if (IsKind<TLabel>(c))
            continue; // labels size themselves to their text
        EXPECT_EQ(w->geometry(), QRect(c.place.left, c.place.top, c.place.width, c.place.height));
    }
    // The designs' hidden picture holders, 25 x 25 from (72, 48) in steps of 8.
    const TImage* holders[] = {f.Image8, f.Image9, f.Image10, f.Image11, f.Image12, f.Image13};
    // The last holder, Image13, has i = 5 and so its left edge at 72 + 8 * 5 = 112.
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(holders[i], nullptr);
        EXPECT_EQ(holders[i]->parentWidget(), &f);
        EXPECT_EQ(holders[i]->geometry(), QRect(72 + 8 * i, 48, 25, 25)) << "Image" << 8 + i;
        EXPECT_FALSE(holders[i]->isVisibleTo(&f));
    }
    EXPECT_EQ(f.size(), QSize(358, 125));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Zozevo vid Udovo"));
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(f.Timer1->interval(), 10000);
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_EQ(f.Timer2->interval(), 1000);
    EXPECT_TRUE(f.Timer2->isActive());
    // Stacking: a later control lies above an earlier one.
    f.Image3->show();
    // childAt passes over hidden children, so Image3 is found only after its show(), and only
    // while Image7, which covers the same point, is still hidden. Once Image7 is shown too, it has
    // to win.
    EXPECT_EQ(f.childAt(20, 101), f.Image3);
    f.Image7->show();
    EXPECT_EQ(f.childAt(20, 101), f.Image7);
}

TEST_F(MainWindow, FirstStartShowsTodaysEntryAndKeepsTheLayoutPicture) {
    // Set before Start(), because the entry is chosen during start-up. 29 February is day 31 + 29
    // = 60, and Verses is indexed by that day number directly, with no shift by one.
    clock.now = {2024, 2, 29, 8, 0, 0, 0};
    TForm1& f = Start();
    EXPECT_EQ(CurrentDay, 60);
    EXPECT_EQ(f.Label1->Caption(), FromCp1252(Verses[60].Text.view()));
    EXPECT_EQ(f.Label2->Caption(), FromCp1252(Verses[60].Reference.view()));
    EXPECT_EQ(f.Image19->Hint(), FromCp1252(Verses[60].Reference.view()));
    EXPECT_EQ(f.Image8->Picture(), f.Image1->Picture());
    EXPECT_EQ(f.Image1->Picture().size(), QSize(370, 155));
    EXPECT_TRUE(f.CenterOnShow());
    EXPECT_TRUE(errors.empty());
    // Nothing is written by a first start.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "quelvar"));
}

// The program's start shows the window before the labels lay out their text; the first
// frame still has the day's verse and reference, never the layout's placeholders.
TEST_F(MainWindow, TheStartsFirstFrameHasTheVerse) {
    clock.now = {2024, 2, 29, 8, 0, 0, 0};
    // The form is built by hand instead of through Start(), so that the event filters are in place
    // before CreateAndShow() can cause a first paint.
    form = std::make_unique<TForm1>(services);
    TForm1& f = *form;
    struct FirstPaint : QObject {
        TLabel* label = nullptr;
        std::optional<QString> caption;
        bool eventFilter(QObject*, QEvent* event) override {
            // Only the first paint is recorded; later ones find caption already set. Returning
            // false lets the event go on to the label, which still paints itself.
            if (event->type() == QEvent::Paint && !caption)
                caption = label->Caption();
            return false;
        }
    };
    FirstPaint verse, reference;
    verse.label = f.Label1;
    reference.label = f.Label2;
    f.Label1->installEventFilter(&verse);
    f.Label2->installEventFilter(&reference);
    f.CreateAndShow();
    EXPECT_TRUE(f.isVisible());
    // Paint events arrive through the event loop, so the test has to wait for them. The check is
    // an ASSERT because the lines below dereference both optionals.
    ASSERT_TRUE(WaitUntil([&] { return verse.caption && reference.caption; }));
    EXPECT_EQ(verse.caption->toStdString(), FromCp1252(Verses[60].Text.view()).toStdString());
    EXPECT_EQ(reference.caption->toStdString(),
              FromCp1252(Verses[60].Reference.view()).toStdString());
}

TEST_F(MainWindow, ShowVerseWrapsAt328AndKeepsTheReferenceRightEdge) {
    TForm1& f = Start();
    for (int day : {1, 180, 358}) {
        SCOPED_TRACE(day);
        // CurrentDay is shared state that ShowVerse() reads, so it must be set before the call.
        CurrentDay = day;
        f.ShowVerse();
        EXPECT_EQ(f.Label1->geometry().topLeft(), QPoint(15, 16));
        EXPECT_EQ(f.Label1->width(), 328);
        const auto lines = f.Label1->Lines(328);
        EXPECT_EQ(f.Label1->height(), 16 * lines.size());
        const QFontMetrics metrics(f.Label1->font());
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), 328) << line.toStdString();
        // Joining the lines with one blank gives back the caption, so a wrap replaces exactly one
        // blank and loses or adds no text.
        EXPECT_EQ(lines.join(QLatin1Char(' ')), f.Label1->Caption());
        // QRect::right() is left + width - 1, hence 341 for an edge at 342.
        EXPECT_EQ(f.Label2->geometry().right(), 341); // right edge at 342
        EXPECT_EQ(f.Label2->height(), 16);
    }
    // The longest verse needs several lines and grows downward.
    CurrentDay = 358;
    f.ShowVerse();
    // 64 is four lines of 16 pixels.
    EXPECT_GE(f.Label1->height(), 64);
}

TEST_F(MainWindow, TheVerseIsBoldAndTheReferenceItalicInOneFamily) {
    TForm1& f = Start();
    const QFont verse = f.Label1->font();
    const QFont reference = f.Label2->font();
    EXPECT_EQ(verse.family(), QStringLiteral("Verdana"));
    EXPECT_TRUE(verse.bold());
    EXPECT_FALSE(verse.italic());
    EXPECT_FALSE(reference.bold());
    EXPECT_TRUE(reference.italic());
    EXPECT_EQ(verse.pixelSize(), 13);
    EXPECT_EQ(reference.pixelSize(), 13);
    // Drawn in the same family (Verdana's stand-in where it is missing), the reference in a
    // slanted face of it.
    const QFontInfo verseFace(verse);
    const QFontInfo referenceFace(reference);
    EXPECT_EQ(referenceFace.family(), verseFace.family());
    // Compared with "not normal" rather than with italic, so an oblique face passes as well.
    EXPECT_NE(referenceFace.style(), QFont::StyleNormal);
    EXPECT_TRUE(verseFace.bold());
}

TEST_F(MainWindow, EveryVerseWrapsAtTheLastBlankThatFits) {
    TForm1& f = Start();
    const QFontMetrics metrics(f.Label1->font());
    // Runs to 366 inclusive, the day number of 31 December in a leap year.
    for (int day = 1; day <= 366; ++day) {
        CurrentDay = day;
        f.ShowVerse();
        const QStringList lines = f.Label1->Lines(328);
        ASSERT_EQ(lines.join(QLatin1Char(' ')), f.Label1->Caption()) << day;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_LE(metrics.horizontalAdvance(lines[i]), 328) << day;
            // The next line's first word would not have fitted.
            if (i + 1 < lines.size()) {
                // section(' ', 0, 0) is the next line's first word. Adding it and a blank must
                // pass 328 pixels, otherwise the line was broken too early.
                const QString longer =
                    lines[i] + QLatin1Char(' ') + lines[i + 1].section(QLatin1Char(' '), 0, 0);
                EXPECT_GT(metrics.horizontalAdvance(longer), 328)
                    << day << ": " << lines[i].toStdString();
            }
        }
        EXPECT_EQ(f.Label1->height(), 16 * lines.size()) << day;
    }
}

// The label measures a caption's words once and wraps them again at each width; a new
// caption, font or wrap setting is measured afresh.
TEST_F(MainWindow, TheVerseLinesFollowTheCaptionTheFontTheWidthAndTheWrap) {
    TForm1& f = Start();
    TLabel& label = *f.Label1;
    // Checks the wrap at one width and returns the lines for comparison. It uses EXPECT
    // throughout, since ASSERT cannot be used in a function that returns a value.
    const auto expectFitting = [&label](int width) {
        const QStringList lines = label.Lines(width);
        EXPECT_EQ(lines.join(QLatin1Char(' ')), label.Caption());
        const QFontMetrics metrics(label.font());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // A line without a blank is a single word, which cannot be broken and may be wider
            // than the limit; only lines of several words must fit.
            if (lines[i].contains(QLatin1Char(' '))) {
                EXPECT_LE(metrics.horizontalAdvance(lines[i]), width) << lines[i].toStdString();
            }
            if (i + 1 < lines.size()) {
                EXPECT_GT(metrics.horizontalAdvance(lines[i] + QLatin1Char(' ') +
                                                    lines[i + 1].section(QLatin1Char(' '), 0, 0)),
                          width)
                    << lines[i].toStdString();
            }
        }
        return lines;
    };
    label.SetCaption(FromCp1252(Verses[358].Text.view()));
    const QStringList wide = expectFitting(328);
    const QStringList narrow = expectFitting(120);
    EXPECT_GT(narrow.size(), wide.size());
    // Going back to 328 after wrapping at 120 must give the first result again, so the narrow wrap
    // leaves nothing behind.
    EXPECT_EQ(label.Lines(328), wide);
    // The label sized itself to the lines at its width.
    EXPECT_EQ(label.height(), 16 * label.Lines(label.width()).size());

    label.SetCaption(QStringLiteral("Kurz und gut."));
    EXPECT_EQ(expectFitting(328), QStringList{QStringLiteral("Kurz und gut.")});
    // At 20 pixels no two words fit together, so "Kurz", "und" and "gut." each take a line.
    EXPECT_EQ(expectFitting(20).size(), 3);

    label.SetCaption(FromCp1252(Verses[358].Text.view()));
    EXPECT_EQ(label.Lines(328), wide);
    QFont larger = label.font();
    larger.setPixelSize(20);
    label.setFont(larger);
    EXPECT_GT(expectFitting(328).size(), wide.size());

    label.SetWordWrap(false);
    // Without wrapping the width is ignored and the whole caption is one line.
    EXPECT_EQ(label.Lines(328), QStringList{label.Caption()});
    label.SetWordWrap(true);
    EXPECT_GT(label.Lines(328).size(), 1);

    // The reference sizes itself to each new caption's width and keeps its right edge.
    TLabel& reference = *f.Label2;
    const QFontMetrics metrics(reference.font());
    for (const QString& caption : {QStringLiteral("Röm 13, 10"), QStringLiteral("1. Kor 13, 13"),
                                  QStringLiteral("Joh 3, 16")}) {
        reference.SetCaption(caption);
        EXPECT_EQ(reference.width(), metrics.horizontalAdvance(caption)) << caption.toStdString();
        // With the right edge fixed, a wider caption has to move the label's left edge.
        EXPECT_EQ(reference.geometry().right(), 341);
    }
}

TEST_F(MainWindow, DateTimerFollowsTheClockAcrossMidnightAndNewYear) {
    clock.now = {2023, 12, 31, 23, 59, 59, 500};
    TForm1& f = Start();
    EXPECT_EQ(CurrentDay, 365);
    clock.now = {2024, 1, 1, 0, 0, 0, 400};
    // The handler is called directly, so the test need not wait for the timer's one-second
    // interval.
    f.Timer2Timer();
    EXPECT_EQ(CurrentDay, 1);
    EXPECT_EQ(f.Label2->Caption(), FromCp1252(Verses[1].Reference.view()));
    clock.now = {2024, 12, 31, 12, 0, 0, 0};
    f.Timer2Timer();
    // 2024 is a leap year, so 31 December is day 366, where 2023 ended on 365.
    EXPECT_EQ(CurrentDay, 366);
    // The clock set backwards shows that day at the next tick.
    clock.now = {2024, 3, 1, 12, 0, 0, 0};
    f.Timer2Timer();
    // 31 + 29 + 1 = 61 for 1 March of a leap year.
    EXPECT_EQ(CurrentDay, 61);
    EXPECT_EQ(f.Label1->Caption(), FromCp1252(Verses[61].Text.view()));
}

// Each coordinate is half the difference between desktop and window. In the first case (1920 -
// 364) / 2 = 778 and (1080 - 151) / 2 = 464.5, which becomes 464. A window larger than the desktop
// would give -32 and -25 in the last case, and is placed at 0, 0 instead.
TEST(Centring, HalvesRoundTowardZeroAndNeverGoNegative) {
    struct Case {
        QSize desktop, outer;
        QPoint expected;
    } cases[] = {
        {{1920, 1080}, {364, 151}, {778, 464}},
        {{1921, 1081}, {364, 151}, {778, 465}},
        {{3840, 1080}, {365, 150}, {1737, 465}},
        {{300, 100}, {364, 151}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CenteredPosition(c.desktop, c.outer), c.expected);
}

} // namespace
} // namespace quelvar::testing
