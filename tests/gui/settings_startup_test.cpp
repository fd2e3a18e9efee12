// Start-up with stored settings: the window position, bad stored values, and storing the
// position when the window closes.
#include "fixture.h"

#include "calendar/verses.h"
#include "widgets/qt_text.h"
#include "settings/settings.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <fstream>
#include <sstream>

namespace quelvar::testing {
namespace {

using SettingsStartup = FormTest;

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(SettingsStartup, AStoredPositionIsUsedUncheckedAgainstTheScreen) {
    Store(kPositionLeftKey, "WertLeft", "-1200");
    Store(kPositionTopKey, "WertTop", "300");
    const std::string before = FileText(hive.Path());
    TForm1& f = Start();
    EXPECT_FALSE(f.CenterOnShow());
    EXPECT_EQ(f.OuterPosition(), QPoint(-1200, 300));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(FileText(hive.Path()), before); // start-up writes nothing
}

TEST_F(SettingsStartup, TextsAreConvertedAsStoredIntegers) {
    struct Case {
        const char* left;
        const char* top;
        QPoint expected;
    } cases[] = {{" 12", "$10", {12, 16}}, {"+5", "0x1F", {5, 31}}, {"-7", "x10", {-7, 16}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        Store(kPositionLeftKey, "WertLeft", c.left);
        Store(kPositionTopKey, "WertTop", c.top);
        TForm1& f = Start();
        EXPECT_EQ(f.OuterPosition(), c.expected);
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(SettingsStartup, HalfAStoredPositionCentresTheWindow) {
    Store(kPositionLeftKey, "WertLeft", "100");
    EXPECT_TRUE(Start().CenterOnShow());
    form.reset();
    std::filesystem::remove(hive.Path());
    Store(kPositionTopKey, "WertTop", "100");
    EXPECT_TRUE(Start().CenterOnShow());
}

TEST_F(SettingsStartup, ABadStoredTopStopsTheSettingsButKeepsTheDaysVerse) {
    Store(kPositionLeftKey, "WertLeft", "5");
    Store(kPositionTopKey, "WertTop", "abc");
    Store(kDesignKey, "Nr", "2");
    Store(kLernmodusKey, "Nr", "1");
    TForm1& f = Start();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "'abc' ist kein gültiger Integerwert.");
    EXPECT_EQ(f.OuterPosition(), QPoint(663, 116));
    for (QAction* item : {f.Autostarton1, f.Autostartoff1, f.Default1, f.Paper1, f.Lernmodusein1,
                          f.Lernmodusaus1}) {
        EXPECT_FALSE(item->isChecked()) << item->objectName().toStdString();
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    }
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Zozevo vid Udovo"));
    EXPECT_EQ(f.Image1->Picture(), f.Image8->Picture());
    EXPECT_TRUE(f.Timer2->isActive());
    // The day's verse is still shown.
    EXPECT_EQ(f.Label1->Caption(), FromCp1252(Verses[CurrentDay].Text.view()));
}

TEST_F(SettingsStartup, BothTextsBadQuotesTheTopText) {
    Store(kPositionLeftKey, "WertLeft", "left");
    Store(kPositionTopKey, "WertTop", "12 ");
    Start();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "'12 ' ist kein gültiger Integerwert.");
}

// A stored text of megabytes: the box quotes its start, so it can be drawn at once.
TEST_F(SettingsStartup, AHugeStoredTextIsQuotedByItsStart) {
    Store(kPositionLeftKey, "WertLeft", std::string(4000000, '7'));
    Store(kPositionTopKey, "WertTop", "5");
    TForm1& f = Start();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "'" + std::string(100, '7') + "…' ist kein gültiger Integerwert.");
    EXPECT_FALSE(f.CenterOnShow());
    EXPECT_EQ(f.OuterPosition(), QPoint(663, 116)); // the layout's place
}

TEST_F(SettingsStartup, AStoredNumberTypeIsATypeErrorWithoutAFullStop) {
    ASSERT_TRUE(hive.Modify([](HiveData& data) {
        data.keys["Software"];
        data.keys["Software\\Quelvar"];
        data.keys["Software\\Quelvar\\Design"].values["Nr"] = RegValue{kRegDword, std::string("\x02\0\0\0", 4)};
        return true;
    }));
    TForm1& f = Start();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Ungültiger Datentyp für 'Nr'");
    // Position and autostart came before the design and were applied.
    EXPECT_TRUE(f.CenterOnShow());
    EXPECT_TRUE(f.Autostartoff1->isChecked());
    EXPECT_FALSE(f.Default1->isChecked());
}

class ClosingTest : public FormTest {
protected:
    void CloseAt(const QPoint& outer) {
        TForm1& f = form ? *form : Start();
        f.move(outer);
        QCloseEvent event;
        QCoreApplication::sendEvent(&f, &event);
        EXPECT_TRUE(event.isAccepted());
    }
};

TEST_F(ClosingTest, ClosingStoresTheOuterPositionAsDecimalText) {
    CloseAt({-1200, 300});
    EXPECT_EQ(Stored(kPositionLeftKey, "WertLeft"), "-1200");
    EXPECT_EQ(Stored(kPositionTopKey, "WertTop"), "300");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ClosingTest, TheSpotAboveTheBottomLeftStoresNothing) {
    TForm1& f = Start();
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    const int top = screenHeight - f.OuterSize().height() - 50;
    CloseAt({10, top});
    EXPECT_FALSE(std::filesystem::exists(hive.Path()));
    // One pixel off that spot stores both values.
    CloseAt({10, top + 1});
    EXPECT_EQ(Stored(kPositionLeftKey, "WertLeft"), "10");
    EXPECT_EQ(Stored(kPositionTopKey, "WertTop"), std::to_string(top + 1));
}

TEST_F(ClosingTest, AFailedWriteIsReportedAndTheWindowStillCloses) {
    Start();
    // The settings folder's place is taken by a file: nothing can be written there.
    std::filesystem::create_directories(dir.path());
    std::ofstream(dir.path() / "quelvar") << "not a folder";
    CloseAt({40, 50});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Fehler beim Setzen der Daten für 'WertLeft'");
}

} // namespace
} // namespace quelvar::testing
