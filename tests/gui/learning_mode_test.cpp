// The learning mode: the answer list, switching on and off, the next and previous verse,
// answers, the arrow keys, the stored mode at start-up and the result panel's look.
#include "fixture.h"

#include "calendar/day_selection.h"
#include "calendar/verses.h"
#include "widgets/qt_text.h"
#include "settings/settings.h"

#include <QAbstractItemView>
#include <QKeyEvent>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace quelvar::testing {
namespace {

const QString kPrompt = QStringLiteral("Der Vers steht in...?");
const QString kNoEntry = QStringLiteral("Matthäus 5, 28");

std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QString ReferenceOf(int day) { return FromCp1252(Verses[day].Reference.view()); }

// Records the keys a widget itself receives.
class KeyRecorder : public QObject {
public:
    std::vector<int> keys;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

class LearningMode : public FormTest {
protected:
    // Starts the window and shows it active, so that the keyboard focus is real; `draws`
    // follows the program's generator from the same seed.
    TForm1& StartShown() {
        draws.Seed(seed.seed);
        TForm1& f = Start();
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    TForm1& StartLearning() {
        Store(kLernmodusKey, "Nr", "1");
        return StartShown();
    }
    // Picks an item as the user does: the list's selection changes and its handler runs.
    void Pick(const QString& text) {
        const int index = form->ComboBox1->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        form->ComboBox1->setCurrentIndex(index);
    }
    void ExpectShown(int day) {
        EXPECT_EQ(CurrentDay, day);
        EXPECT_EQ(form->Label1->Caption(), FromCp1252(Verses[day].Text.view()));
        EXPECT_EQ(form->Label2->Caption(), ReferenceOf(day));
        EXPECT_EQ(form->Image19->Hint(), ReferenceOf(day));
    }
    bool Falsch() const {
        return form->Panel1->isVisibleTo(form.get()) &&
               form->Panel1->Caption() == QStringLiteral("Falsch");
    }
    std::vector<QWidget*> LearningControls() const {
        return {form->Image18, form->Image15, form->Image17, form->ComboBox1,
                form->Image5,  form->Image6,  form->Image7};
    }
    void ExpectMode(bool on) {
        for (QWidget* control : LearningControls())
            EXPECT_EQ(control->isVisibleTo(form.get()), on) << control->objectName().toStdString();
        EXPECT_EQ(form->Lernmodusein1->isChecked(), on);
        EXPECT_EQ(form->Lernmodusein1->isEnabled(), !on);
        EXPECT_EQ(form->Lernmodusaus1->isChecked(), !on);
        EXPECT_EQ(form->Lernmodusaus1->isEnabled(), on);
        EXPECT_EQ(form->windowTitle(),
                  on ? QStringLiteral("Quelvar - Lernmodus") : QStringLiteral("Zozevo vid Udovo"));
        EXPECT_EQ(form->Timer2->isActive(), !on);
    }
    void BreakHive() {
        const auto folder = dir.path() / "quelvar";
        std::filesystem::remove_all(folder);
        std::ofstream(folder) << "kein Ordner";
        ASSERT_TRUE(std::filesystem::is_regular_file(folder));
    }

    DayRandom draws;
};

// Book, chapter and first verse of a reference such as "1. Korinther 3, 4-6".
struct Place {
    int book, chapter, verse;
    auto operator<=>(const Place&) const = default;
};

Place PlaceOf(const QString& reference) {
    static const QStringList books = {
        "Matthäus",   "Markus",       "Lukas",         "Johannes",          "Apostelgeschichte",
        "Römer",      "1. Korinther", "2. Korinther",  "Galater",           "Epheser",
        "Philipper",  "Kolosser",     "1. Thessalonicher", "2. Thessalonicher", "1. Timotheus",
        "2. Timotheus", "Titus",      "Philemon",      "Hebräer",           "Jakobus",
        "1. Petrus",  "2. Petrus",    "1. Johannes",   "2. Johannes",       "3. Johannes",
        "Judas",      "Offenbarung"};
    const qsizetype comma = reference.lastIndexOf(QStringLiteral(", "));
    const QString head = reference.left(comma);
    const qsizetype blank = head.lastIndexOf(QLatin1Char(' '));
    const QString verses = reference.mid(comma + 2);
    bool chapterOk = false, verseOk = false;
    const int chapter = head.mid(blank + 1).toInt(&chapterOk);
    const int verse = verses.section(QLatin1Char('-'), 0, 0).toInt(&verseOk);
    const int book = static_cast<int>(books.indexOf(head.left(blank)));
    if (comma < 0 || blank < 0 || !chapterOk || !verseOk || book < 0)
        ADD_FAILURE() << "not a reference: " << reference.toStdString();
    return {book, chapter, verse};
}

TEST_F(LearningMode, TheListHoldsThePromptAndEveryReferenceInBibleOrder) {
    TForm1& f = Start();
    f.Lernmodusein1Click();
    TComboBox* list = f.ComboBox1;
    ASSERT_EQ(list->count(), 367);
    EXPECT_EQ(list->itemText(0), kPrompt);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(list->maxVisibleItems(), 35);
    // Tab reaches the list while it is shown, so that a keyboard user can answer.
    EXPECT_TRUE(list->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(Qt::blue));
    EXPECT_EQ(list->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    EXPECT_EQ(list->view()->sizeHintForRow(1), 13);
    // Strictly ascending by book, chapter and first verse: each place once.
    for (int i = 2; i < list->count(); ++i)
        EXPECT_LT(PlaceOf(list->itemText(i - 1)), PlaceOf(list->itemText(i)))
            << list->itemText(i - 1).toStdString() << " / " << list->itemText(i).toStdString();
    EXPECT_LT(list->findText(QStringLiteral("Matthäus 7, 24")),
              list->findText(QStringLiteral("Matthäus 10, 16")));
    EXPECT_LT(list->findText(QStringLiteral("Lukas 6, 27-28")),
              list->findText(QStringLiteral("Lukas 6, 30")));
    EXPECT_TRUE(list->itemText(1).startsWith(QStringLiteral("Matthäus ")));
    EXPECT_TRUE(list->itemText(366).startsWith(QStringLiteral("Offenbarung ")));
    EXPECT_GT(list->findText(kNoEntry), 0);
    // Every entry's reference stands in the list, exactly as spelled.
    for (int day = 1; day <= 366; ++day)
        EXPECT_GT(list->findText(ReferenceOf(day)), 0) << day;
    EXPECT_EQ(ReferenceOf(76), QStringLiteral("Römer 8, 1"));
    EXPECT_EQ(ReferenceOf(198), QStringLiteral("Römer 8, 1"));
}

TEST_F(LearningMode, SwitchingOnAndOff) {
    TForm1& f = StartShown();
    ExpectMode(false);
    f.ComboBox1->SetItemIndexSilently(5);
    f.Lernmodusein1->trigger();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Stored(kLernmodusKey, "Nr"), "1");
    ExpectMode(true);
    EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
    EXPECT_FALSE(Falsch());
    // The first question is the entry on screen.
    ExpectShown(60);

    // A wrong answer leaves the focus in the list and "Falsch" on show.
    f.Image16Click();
    const int drawn = draws.RandomDay();
    ExpectShown(drawn);
    f.ComboBox1->setFocus();
    Pick(kNoEntry);
    ASSERT_TRUE(Falsch());
    ASSERT_EQ(QApplication::focusWidget(), f.ComboBox1);

    f.Lernmodusaus1->trigger();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Stored(kLernmodusKey, "Nr"), "0");
    ExpectMode(false);
    EXPECT_EQ(f.Timer2->interval(), 1000);
    EXPECT_FALSE(f.Panel1->isVisibleTo(&f));
    EXPECT_EQ(QApplication::focusWidget(), &f);
    // The drawn entry stays until the date timer's next tick brings today's back.
    ExpectShown(drawn);
    f.Timer2Timer();
    ExpectShown(60);
}

TEST_F(LearningMode, NextAndPreviousFollowTheEndRulesAndDrawOtherwise) {
    TForm1& f = StartLearning();
    enum class Click { Next, Previous };
    struct Case {
        int from;
        Click click;
        int fixed; // 0: a draw
    } cases[] = {
        {366, Click::Next, 1},   {1, Click::Previous, 366}, {1, Click::Next, 0},
        {366, Click::Previous, 0}, {200, Click::Next, 0},   {200, Click::Previous, 0},
        {2, Click::Previous, 0}, {365, Click::Next, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << (c.click == Click::Next ? " next" : " prev"));
        CurrentDay = c.from;
        f.ShowVerse();
        Pick(kNoEntry);
        ASSERT_TRUE(Falsch());
        c.click == Click::Next ? f.Image16Click() : f.Image14Click();
        ExpectShown(c.fixed ? c.fixed : draws.RandomDay());
        EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
        EXPECT_FALSE(f.Panel1->isVisibleTo(&f));
        EXPECT_FALSE(f.Timer2->isActive());
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(LearningMode, ADrawMayShowTheSameEntryAgain) {
    // A seed whose first two draws are neither end of the table.
    for (seed.seed = 1;; ++seed.seed) {
        DayRandom probe;
        probe.Seed(seed.seed);
        const int a = probe.RandomDay(), b = probe.RandomDay();
        if (a > 1 && a < 366 && b > 1 && b < 366)
            break;
    }
    TForm1& f = StartLearning();
    const int first = draws.RandomDay(), second = draws.RandomDay();
    CurrentDay = first;
    f.Image16Click();
    ExpectShown(first);
    CurrentDay = second;
    f.Image14Click();
    ExpectShown(second);
}

// The dropped-down list shows a keyboard user where the cursor is: that row alone is drawn
// white on blue inside a dotted frame, and the mark follows the keys.
TEST_F(LearningMode, TheOpenListMarksTheRowUnderTheKeyboardCursor) {
    TForm1& f = StartLearning();
    TComboBox* list = f.ComboBox1;
    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(WaitUntil([&] { return view->isVisible(); }));
    // The rows are in the list's own font, given before the list was first shown.
    EXPECT_EQ(view->font(), list->font());
    const QColor mark(kCurrentRowBackground);
    const QColor frame(kCurrentRowText);
    struct Step {
        Qt::Key key;
        int row;
    };
    for (const Step step : {Step{Qt::Key_Down, 1}, Step{Qt::Key_Down, 2}, Step{Qt::Key_Up, 1},
                            Step{Qt::Key_End, 366}, Step{Qt::Key_Home, 0}}) {
        QTest::keyClick(view, step.key);
        ASSERT_EQ(view->currentIndex().row(), step.row);
        const QImage shown = view->viewport()->grab().toImage();
        for (int row = std::max(0, step.row - 1); row <= std::min(366, step.row + 1); ++row) {
            const QRect r = view->visualRect(view->model()->index(row, 0));
            // Right of the text, away from the frame.
            const QColor inside = shown.pixelColor(r.right() - 4, r.center().y());
            if (row != step.row) {
                EXPECT_NE(inside.name(), mark.name()) << "row " << row << " marked with the cursor on " << step.row;
                continue;
            }
            EXPECT_EQ(inside.name(), mark.name()) << "row " << row;
            int white = 0;
            int blue = 0;
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor edge = shown.pixelColor(x, r.top());
                white += edge == frame ? 1 : 0;
                blue += edge == mark ? 1 : 0;
            }
            EXPECT_GT(white, r.width() / 4) << "no dotted frame on row " << row;
            EXPECT_GT(blue, r.width() / 4) << "no dotted frame on row " << row;
        }
    }
    list->hidePopup();
    // A font given later reaches the rows as well.
    QFont larger = list->font();
    larger.setPixelSize(15);
    list->setFont(larger);
    EXPECT_EQ(view->font(), larger);
}

TEST_F(LearningMode, AnswersPickedFromTheList) {
    TForm1& f = StartLearning();
    ExpectShown(60);
    ASSERT_NE(f.ComboBox1->itemText(1), ReferenceOf(60));
    // A wrong pick with the keyboard, as the user makes it.
    f.ComboBox1->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), f.ComboBox1);
    QTest::keyClick(f.ComboBox1, Qt::Key_Down);
    EXPECT_EQ(f.ComboBox1->currentIndex(), 1);
    EXPECT_TRUE(Falsch());
    ExpectShown(60);
    EXPECT_EQ(QApplication::focusWidget(), f.ComboBox1);
    // Another wrong pick leaves it shown; the right one moves on and hides it.
    QTest::keyClick(f.ComboBox1, Qt::Key_Down);
    EXPECT_EQ(f.ComboBox1->currentIndex(), 2);
    EXPECT_TRUE(Falsch());
    Pick(ReferenceOf(60));
    ExpectShown(draws.RandomDay());
    EXPECT_FALSE(f.Panel1->isVisibleTo(&f));
    EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(f.Panel1->Caption(), QStringLiteral("Falsch"));

    // The prompt and the reference no entry has are always wrong.
    for (int day : {1, 60, 76, 198, 366}) {
        SCOPED_TRACE(day);
        CurrentDay = day;
        f.ShowVerse();
        f.ComboBox1->SetItemIndexSilently(7);
        f.Panel1->hide();
        Pick(kPrompt);
        EXPECT_TRUE(Falsch());
        EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
        Pick(kNoEntry);
        EXPECT_TRUE(Falsch());
        ExpectShown(day);
    }

    // Entries 76 and 198 share "Römer 8, 1"; at 366 a right answer shows entry 1.
    for (int day : {76, 198, 366}) {
        SCOPED_TRACE(day);
        CurrentDay = day;
        f.ShowVerse();
        Pick(kNoEntry);
        Pick(ReferenceOf(day));
        ExpectShown(day == 366 ? 1 : draws.RandomDay());
        EXPECT_FALSE(f.Panel1->isVisibleTo(&f));
        EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(LearningMode, LeftAndRightShowTheNextVerseAndStillReachTheFocusedControl) {
    TForm1& f = StartLearning();
    KeyRecorder listKeys;
    f.ComboBox1->installEventFilter(&listKeys);
    // In the learning mode, with the list focused and "Falsch" on show.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
        for (int from : {366, 200}) {
            SCOPED_TRACE(::testing::Message() << key << " from " << from);
            CurrentDay = from;
            f.ShowVerse();
            f.ComboBox1->setFocus();
            Pick(kNoEntry);
            ASSERT_TRUE(Falsch());
            listKeys.keys.clear();
            QTest::keyClick(QApplication::focusWidget(), key);
            ExpectShown(from == 366 ? 1 : draws.RandomDay());
            EXPECT_EQ(listKeys.keys, std::vector<int>{key});
            EXPECT_FALSE(f.Panel1->isVisibleTo(&f));
            EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
        }
    }
    // The result panel takes the focus when clicked; from there, too, a key acts once.
    CurrentDay = 366;
    f.ShowVerse();
    Pick(kNoEntry);
    ASSERT_TRUE(Falsch());
    QTest::mouseClick(f.Panel1, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f.Panel1);
    QTest::keyClick(f.Panel1, Qt::Key_Right);
    ExpectShown(1);
    EXPECT_FALSE(f.Panel1->isVisibleTo(&f));
    // With entry 1 shown, the keys draw: they never run the previous-verse steps.
    CurrentDay = 1;
    f.ShowVerse();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    ExpectShown(draws.RandomDay());
    // Modifiers are not looked at; other keys do nothing here.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
    ExpectShown(draws.RandomDay());
    const int shown = CurrentDay;
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Home, Qt::Key_A, Qt::Key_Space})
        QTest::keyClick(QApplication::focusWidget(), key);
    ExpectShown(shown);

    // With the mode off, the window has the focus; the date timer brings today's entry back.
    f.Lernmodusaus1->trigger();
    ASSERT_EQ(QApplication::focusWidget(), &f);
    KeyRecorder formKeys;
    f.installEventFilter(&formKeys);
    QTest::keyClick(&f, Qt::Key_Right);
    ExpectShown(draws.RandomDay());
    EXPECT_EQ(formKeys.keys, std::vector<int>{Qt::Key_Right});
    f.Timer2Timer();
    ExpectShown(60);
    CurrentDay = 366;
    f.ShowVerse();
    QTest::keyClick(&f, Qt::Key_Left);
    ExpectShown(1);
    f.Timer2Timer();
    ExpectShown(60);
    EXPECT_TRUE(errors.empty());
}

TEST_F(LearningMode, StartUpAppliesTheStoredModeAndNeverWrites) {
    struct Case {
        std::optional<std::string> stored;
        bool on;
        bool einChecked, ausChecked;
    } cases[] = {
        {"1", true, true, false},
        {"0", false, false, true},
        {std::nullopt, false, false, true},
        {"5", false, false, false},
        {"-1", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(nichts)"));
        std::filesystem::remove_all(dir.path() / "quelvar");
        if (c.stored)
            Store(kLernmodusKey, "Nr", *c.stored);
        const std::string before = FileBytes(hive.Path());
        TForm1& f = Start();
        EXPECT_TRUE(errors.empty());
        for (QWidget* control : LearningControls())
            EXPECT_EQ(control->isVisibleTo(&f), c.on) << control->objectName().toStdString();
        EXPECT_EQ(f.Lernmodusein1->isChecked(), c.einChecked);
        EXPECT_EQ(f.Lernmodusein1->isEnabled(), !c.einChecked);
        EXPECT_EQ(f.Lernmodusaus1->isChecked(), c.ausChecked);
        EXPECT_EQ(f.Lernmodusaus1->isEnabled(), !c.ausChecked);
        EXPECT_EQ(f.windowTitle(),
                  c.on ? QStringLiteral("Quelvar - Lernmodus") : QStringLiteral("Zozevo vid Udovo"));
        EXPECT_EQ(f.Timer2->isActive(), !c.on);
        EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
        EXPECT_FALSE(f.Panel1->isVisibleTo(&f));
        ExpectShown(60);
        EXPECT_EQ(FileBytes(hive.Path()), before);
    }
    // With neither item checked, either can be chosen.
    form->Lernmodusein1->trigger();
    EXPECT_EQ(Stored(kLernmodusKey, "Nr"), "1");
    ExpectMode(true);
}

TEST_F(LearningMode, AFailedWriteLeavesTheWindowInItsFormerMode) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        errors.clear();
        std::filesystem::remove_all(dir.path() / "quelvar");
        Store(kLernmodusKey, "Nr", on ? "1" : "0");
        TForm1& f = StartShown();
        BreakHive();
        (on ? f.Lernmodusaus1 : f.Lernmodusein1)->trigger();
        EXPECT_EQ(errors, std::vector<std::string>{"Fehler beim Setzen der Daten für 'Nr'"});
        ExpectMode(on);
        ExpectShown(60);
    }
}

TEST_F(LearningMode, ThePanelDrawsARaisedBevelAndItsCaptionOverThePicture) {
    TForm1& f = StartLearning();
    f.Paper1Click(); // maroon text on the light parchment
    Pick(kNoEntry);
    ASSERT_TRUE(Falsch());
    TPanel* panel = f.Panel1;
    const QRect r = panel->rect();

    // Alone over a known background: bevel and caption, the inside left unfilled.
    const QColor ground(0, 200, 0);
    QImage alone(r.size(), QImage::Format_RGB32);
    alone.fill(ground);
    panel->render(&alone, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor face = panel->palette().color(QPalette::Button);
    for (const QPoint& p : {QPoint(r.width() / 4, 0), QPoint(0, r.height() / 2)})
        EXPECT_GT(QColor(alone.pixel(p)).lightness(), face.lightness()) << p.x() << "," << p.y();
    for (const QPoint& p : {QPoint(r.width() / 4, r.height() - 1), QPoint(r.width() - 1, r.height() / 2)})
        EXPECT_LT(QColor(alone.pixel(p)).lightness(), face.lightness()) << p.x() << "," << p.y();
    EXPECT_EQ(QColor(alone.pixel(1, 1)), ground); // one pixel wide
    EXPECT_EQ(QColor(alone.pixel(4, r.height() / 2)), ground);
    // The caption: drawn in the font colour, centred.
    // The glyphs' edges are smoothed; their cores come close to the font colour.
    QRect text;
    int nearest = 3 * 255;
    for (int y = 1; y < r.height() - 1; ++y)
        for (int x = 1; x < r.width() - 1; ++x) {
            const QColor pixel(alone.pixel(x, y));
            if (pixel == ground)
                continue;
            text |= QRect(x, y, 1, 1);
            nearest = std::min(nearest, std::abs(pixel.red() - 128) + pixel.green() + pixel.blue());
        }
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LE(nearest, 60);
    EXPECT_NEAR(text.center().x(), r.center().x(), 2);
    EXPECT_NEAR(text.center().y(), r.center().y(), 2);

    // In the window: the background picture shows inside the panel, beside the caption.
    const QImage window = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint inside = panel->geometry().topLeft() + QPoint(4, r.height() / 2);
    EXPECT_EQ(QColor(window.pixel(inside)), QColor(f.Image1->Picture().pixel(inside)));
    EXPECT_EQ(QColor(window.pixel(panel->geometry().topLeft() + QPoint(r.width() / 4, 0))),
              QColor(alone.pixel(r.width() / 4, 0)));
}

} // namespace
} // namespace quelvar::testing
