// Autostart at log-on, the about box and removing the program, from the main window.
#include "fixture.h"

#include "build_info.h"

#include "text/error.h"
#include "settings/autostart.h"
#include "settings/settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <new>
#include <stdexcept>

namespace quelvar::testing {
namespace {

using Autostart = FormTest;

std::filesystem::path Entry(const Services& s) { return s.autostartDir / "Quelvar.desktop"; }

TEST_F(Autostart, StartUpShowsWhetherTheEntryExistsWhateverItHolds) {
    struct Case {
        const char* content; // nullptr: no entry
        bool on;
    } cases[] = {
        {nullptr, false}, {"", true}, {"[Desktop Entry]\nExec=\"/elsewhere/quelvar\"\n", true}};
    for (const Case& c : cases) {
        std::filesystem::remove_all(services.autostartDir);
        if (c.content) {
            std::filesystem::create_directories(services.autostartDir);
            std::ofstream(Entry(services)) << c.content;
        }
        TForm1& f = Start();
        EXPECT_EQ(f.Autostarton1->isChecked(), c.on);
        EXPECT_EQ(f.Autostarton1->isEnabled(), !c.on);
        EXPECT_EQ(f.Autostartoff1->isChecked(), !c.on);
        EXPECT_EQ(f.Autostartoff1->isEnabled(), c.on);
    }
}

// The menu entry's own name, as desktop tools copy it into the autostart folder.
TEST_F(Autostart, AnEntryNamedInAnotherCaseIsTheEntry) {
    std::filesystem::create_directories(services.autostartDir);
    std::ofstream(services.autostartDir / "quelvar.desktop") << "[Desktop Entry]\nExec=quelvar\n";
    TForm1& f = Start();
    EXPECT_TRUE(f.Autostarton1->isChecked());
    EXPECT_FALSE(f.Autostarton1->isEnabled());
    f.Autostartoff1Click();
    EXPECT_FALSE(AutostartValueExists(services.autostartDir, "Quelvar"));
    EXPECT_TRUE(std::filesystem::is_empty(services.autostartDir));
}

TEST_F(Autostart, OnWritesTheRunningPathAndOffRemovesOnlyThatEntry) {
    process.path = "/home/anna/my tools/quelvar";
    std::filesystem::create_directories(services.autostartDir);
    std::ofstream(services.autostartDir / "other.desktop") << "[Desktop Entry]\n";
    TForm1& f = Start();
    f.Autostarton1Click();
    ASSERT_TRUE(std::filesystem::exists(Entry(services)));
    std::ifstream in(Entry(services));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Exec=\"/home/anna/my tools/quelvar\"\n"), std::string::npos) << text;
    EXPECT_TRUE(f.Autostarton1->isChecked());
    EXPECT_FALSE(f.Autostarton1->isEnabled());
    EXPECT_TRUE(f.Autostartoff1->isEnabled());
    f.Autostartoff1Click();
    EXPECT_FALSE(std::filesystem::exists(Entry(services)));
    EXPECT_TRUE(std::filesystem::exists(services.autostartDir / "other.desktop"));
    EXPECT_TRUE(f.Autostartoff1->isChecked());
    EXPECT_FALSE(f.Autostartoff1->isEnabled());
    EXPECT_TRUE(f.Autostarton1->isEnabled());
}

TEST_F(Autostart, AFailedWriteLeavesTheMenuOnOff) {
    TForm1& f = Start();
    std::filesystem::create_directories(dir.path());
    std::ofstream(services.autostartDir) << "a file where the folder should be";
    f.PopupMenu1->popup({0, 0});
    f.Autostarton1->trigger();
    f.PopupMenu1->hide();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Fehler beim Setzen der Daten für 'Quelvar'");
    EXPECT_FALSE(f.Autostarton1->isChecked());
    EXPECT_TRUE(f.Autostartoff1->isChecked());
}

using AboutBox = FormTest;

TEST_F(AboutBox, IsCreatedHiddenAndShownOnceCentredThenWhereItWasLeft) {
    TForm1& f = Start();
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(about->size(), QSize(385, 298));
    EXPECT_EQ(about->windowTitle(), QStringLiteral("Info..."));
    EXPECT_FALSE(about->isModal());
    f.Info1Click();
    EXPECT_TRUE(about->isVisible());
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(about->frameGeometry().topLeft(),
              CenteredPosition(screen, about->frameGeometry().size()));
    // Choosing the item again keeps the one box.
    f.Info1Click();
    EXPECT_EQ(f.findChildren<TAboutBox*>().size() + (about->parent() == &f ? 0 : 1), 1);
    // Dragged, closed and shown again: it opens where it was left.
    about->move(20, 30);
    about->close();
    EXPECT_FALSE(about->isVisible());
    f.Info1Click();
    EXPECT_EQ(about->frameGeometry().topLeft(), QPoint(20, 30));
}

// "Info..." brings the one box to the front however it was left: minimised, closed, or
// shown behind the main window.
TEST_F(AboutBox, InfoBringsTheBoxToTheFrontFromWhereverItWas) {
    const struct Case {
        const char* name;
        std::function<void(TForm1&, TAboutBox&)> leave;
    } cases[] = {
        {"minimised",
         [](TForm1& f, TAboutBox& box) {
             // With its main window, as window managers do, and left so when the window
             // came back.
             f.setWindowState(Qt::WindowMinimized);
             box.setWindowState(Qt::WindowMinimized);
             QCoreApplication::processEvents();
             f.setWindowState(Qt::WindowNoState);
             f.activateWindow();
             ASSERT_TRUE(box.isMinimized());
         }},
        {"closed", [](TForm1&, TAboutBox& box) { box.close(); }},
        {"behind the main window", [](TForm1& f, TAboutBox&) { f.activateWindow(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm1& f = ShowAtStoredPlace();
        f.Info1Click();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == about; }));
        c.leave(f, *about);
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() != about; }));
        f.Info1Click();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == about; }));
        EXPECT_TRUE(about->isVisible());
        EXPECT_FALSE(about->isMinimized());
        EXPECT_EQ(f.findChildren<TAboutBox*>().size(), 1);
    }
}

// The box offers no minimise box; where a title bar shows one all the same, a minimise of
// the box alone is undone. One that comes with its main window stays until the window is
// back.
TEST_F(AboutBox, AMinimiseOfTheBoxAloneIsUndone) {
    // Counts the state changes the box is told of.
    struct StateChanges : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::WindowStateChange;
            return false;
        }
    } changes;
    TForm1& f = ShowAtStoredPlace();
    EXPECT_FALSE(about->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(about->windowFlags() & Qt::WindowMaximizeButtonHint);
    f.Info1Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    about->installEventFilter(&changes);
    // As a title bar's button asks it: of the toolkit's window.
    about->windowHandle()->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(WaitUntil([&] { return changes.count > 0; }));
    EXPECT_TRUE(WaitUntil([&] { return !about->isMinimized(); }));
    EXPECT_TRUE(about->isVisible());

    f.setWindowState(Qt::WindowMinimized);
    changes.count = 0;
    about->windowHandle()->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(WaitUntil([&] { return changes.count > 0; }));
    QTest::qWait(50); // time for an undo, were there one
    EXPECT_TRUE(about->isMinimized());
    about->removeEventFilter(&changes);
}

TEST_F(AboutBox, AWindowWithoutItsBoxStillOpensOneOnInfo) {
    TForm1& f = Start(false);
    ASSERT_EQ(f.AboutBox(), nullptr);
    f.Info1Click();
    ASSERT_NE(f.AboutBox(), nullptr);
    EXPECT_TRUE(f.AboutBox()->isVisible());
    EXPECT_EQ(f.AboutBox()->parent(), &f);
    TAboutBox* first = f.AboutBox();
    f.CreateAboutBox();
    EXPECT_EQ(f.AboutBox(), first); // one box only
}

TEST_F(AboutBox, TheHiddenBoxMakesItsControlsWhenFirstShown) {
    TForm1& f = Start(false);
    f.CreateAboutBox();
    TAboutBox* box = f.AboutBox();
    EXPECT_EQ(box->Label3, nullptr);
    EXPECT_TRUE(box->findChildren<QWidget*>().isEmpty());
    // Shown by any way, not only from the menu.
    box->show();
    ASSERT_NE(box->Label3, nullptr);
    EXPECT_TRUE(box->Label3->isVisible());
    EXPECT_TRUE(box->Label5->isVisible());
    const auto made = box->findChildren<QWidget*>().size();
    box->hide();
    f.Info1Click();
    EXPECT_EQ(box->findChildren<QWidget*>().size(), made); // made once
    EXPECT_EQ(box->Label3->Caption(), QStringLiteral(QUELVAR_WEBSITE_HOST));
}

TEST_F(AboutBox, ControlsHaveTheirTextsAndPlaces) {
    Start();
    struct Case {
        TLabel* label;
        const char* caption;
        QPoint place;
    } cases[] = {
        {about->ProductName, "Quelvar", {144, 64}},
        {about->Version, "Version 1.0.3", {144, 88}},
        {about->Label1, "Webseite:", {144, 188}},
        {about->Label3, QUELVAR_WEBSITE_HOST, {208, 188}},
        {about->Label5, "Luther, revidierter Text von 1984", {130, 60}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.label->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.label->pos(), c.place);
    }
    EXPECT_EQ(about->Label5->FontColor(), QColor(Qt::red));
    EXPECT_TRUE(about->Label5->font().bold());
    EXPECT_TRUE(about->Label3->font().underline());
    EXPECT_EQ(about->Label3->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about->GroupBox1->title(), QStringLiteral("Bibelübersetzung"));
    EXPECT_EQ(about->GroupBox1->geometry(), QRect(16, 208, 353, 81));
    EXPECT_EQ(about->Label4->geometry().topLeft(), QPoint(24, 23));
    EXPECT_EQ(about->Label4->width(), 297);
    // The whole sentence is shown, above the translation's name.
    const auto lines = about->Label4->Lines(297);
    EXPECT_GE(about->Label4->height(),
              about->Label4->LineHeight() * static_cast<int>(lines.size()));
    EXPECT_LE(about->Label4->geometry().bottom(), about->Label5->geometry().top());
    EXPECT_EQ(about->Image1->Picture().size(), QSize(440, 80));
    EXPECT_EQ(about->Image3->Picture().size(), QSize(410, 6));
    EXPECT_EQ(about->Image2->Picture().size(), QSize(128, 128));
}

// Contrast of two colours as WCAG 2 defines it, from their relative luminance.
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The box keeps the desktop's light 3-D colour behind it in every theme; its blue texts
// keep a contrast of at least 4.5:1 against it: under a dark theme such as Breeze Dark, or
// on a mid grey, they are other shades of blue.
TEST_F(AboutBox, ItsBlueTextsStayReadableOnTheDesktopsBackground) {
    const QPalette original = QApplication::palette();
    // Breeze Dark as the toolkit takes it from kdeglobals: its light 3-D colour derived
    // from the button colour.
    const QColor button(49, 54, 59);
    QPalette breezeDark(button, QColor(42, 46, 50));
    breezeDark.setColor(QPalette::WindowText, QColor(252, 252, 252));
    breezeDark.setColor(QPalette::Midlight, button.lighter(75));
    QPalette grey = original;
    grey.setColor(QPalette::Midlight, QColor(118, 118, 118));
    const struct Case {
        const char* name;
        QPalette palette;
        bool asDescribed; // pure blue already stands out
    } cases[] = {{"the toolkit's light colours", original, true},
                 {"Breeze Dark", breezeDark, false},
                 {"a mid grey", grey, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setPalette(c.palette);
        Start();
        const QColor background = about->palette().color(QPalette::Window);
        EXPECT_EQ(background, c.palette.color(QPalette::Midlight));
        for (TLabel* label : {about->ProductName, about->Label3}) {
            const QColor shown = label->FontColor();
            EXPECT_GE(Contrast(shown, background), 4.5) << label->objectName().toStdString();
            if (c.asDescribed) {
                EXPECT_EQ(shown, QColor(Qt::blue));
            }
            // Still blue.
            EXPECT_EQ(shown.hue(), QColor(Qt::blue).hue()) << label->objectName().toStdString();
        }
    }
    QApplication::setPalette(original);
}

// The copyright line names the holder the licence names, and stands whole in the box.
TEST_F(AboutBox, TheCopyrightLineNamesTheLicencesHolder) {
    Start();
    std::ifstream licence(QUELVAR_LICENSE_FILE);
    std::string line;
    std::string holder;
    const std::string prefix = "Copyright (c) ";
    while (holder.empty() && std::getline(licence, line))
        if (line.rfind(prefix, 0) == 0)
            holder = line.substr(line.find(' ', prefix.size()) + 1);
    ASSERT_FALSE(holder.empty()) << "no copyright line in " << QUELVAR_LICENSE_FILE;
    const QString caption = about->Copyright->Caption();
    EXPECT_TRUE(caption.endsWith(" " + QString::fromStdString(holder))) << caption.toStdString();
    EXPECT_TRUE(caption.contains(QStringLiteral("©"))) << caption.toStdString();
    EXPECT_LE(about->Copyright->geometry().right(), about->width()) << caption.toStdString();
}

TEST_F(AboutBox, ClicksOnBackgroundAndBannerCloseItTheLinkOpensTheSite) {
    TForm1& f = Start();
    f.Info1Click();
    // Clicks that do nothing.
    for (QWidget* w : std::initializer_list<QWidget*>{about->Version, about->Image2, about->Image3,
                                                      about->GroupBox1, about->Label4}) {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_TRUE(about->isVisible()) << w->objectName().toStdString();
    }
    QTest::mouseClick(about->Label3, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], "http://" QUELVAR_WEBSITE_HOST);
    EXPECT_TRUE(about->isVisible());
    QTest::mouseClick(about->Image1, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(about->isVisible());
    f.Info1Click();
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(380, 200));
    EXPECT_FALSE(about->isVisible());
}

using SelfRemoval = FormTest;

TEST_F(SelfRemoval, NoChangesNothing) {
    Store(kDesignKey, "Nr", "3");
    TForm1& f = Start();
    f.Autostarton1Click();
    QString asked;
    f.SetQuestionBox([&](const QString& text, const QString& caption) {
        asked = caption + QLatin1Char('|') + text;
        return false;
    });
    f.UninstallQuelvar1Click();
    EXPECT_EQ(asked,
              QStringLiteral("Bestätigung|Möchten Sie wirklich die Quelvar deinstallieren?"));
    EXPECT_EQ(Stored(kDesignKey, "Nr"), "3");
    EXPECT_TRUE(AutostartValueExists(services.autostartDir, "Quelvar"));
    EXPECT_TRUE(process.started.empty());
}

TEST_F(SelfRemoval, YesRemovesSettingsAndEntryWritesTheScriptAndEnds) {
    const auto folder = dir.path() / "my tools";
    std::filesystem::create_directories(folder);
    process.path = folder / "quelvar";
    std::ofstream(folder / "quelvar.sh") << "old script";
    Store(kDesignKey, "Nr", "3");
    Store(kPositionLeftKey, "WertLeft", "5");
    Store(kPositionTopKey, "WertTop", "6");
    TForm1& f = Start();
    f.Autostarton1Click();
    f.move(300, 200); // nothing is stored on the way out
    f.SetQuestionBox([](const QString&, const QString&) { return true; });
    try {
        f.UninstallQuelvar1Click();
        FAIL() << "the program did not end";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    EXPECT_FALSE(Stored(kDesignKey, "Nr"));
    EXPECT_FALSE(Stored(kPositionLeftKey, "WertLeft"));
    RegistryAccessor registry(hive);
    EXPECT_FALSE(registry.OpenKey("Software\\Quelvar", false));
    // The settings file held nothing else, so it is gone with its folder.
    EXPECT_FALSE(std::filesystem::exists(hive.Path().parent_path()));
    EXPECT_FALSE(AutostartValueExists(services.autostartDir, "Quelvar"));
    ASSERT_EQ(process.started.size(), 1u);
    EXPECT_EQ(process.started[0], folder / "quelvar.sh");
    std::ifstream in(folder / "quelvar.sh");
    std::string script((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(script.find("'" + (folder / "quelvar").string() + "'"), std::string::npos) << script;
}

TEST_F(SelfRemoval, AScriptThatCannotBeWrittenKeepsTheProgramRunning) {
    process.path = dir.path() / "missing folder" / "quelvar";
    Store(kDesignKey, "Nr", "3");
    TForm1& f = Start();
    f.Autostarton1Click();
    f.SetQuestionBox([](const QString&, const QString&) { return true; });
    EXPECT_NO_THROW(f.PopupMenu1->popup({0, 0}); f.UninstallQuelvar1->trigger();
                    f.PopupMenu1->hide());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Ungültiger Dateiname.");
    EXPECT_TRUE(process.started.empty());
    // Checked before anything was deleted: the settings and the entry are still there, and
    // the menu's "Autostart an" is still true.
    EXPECT_EQ(Stored(kDesignKey, "Nr"), "3");
    EXPECT_TRUE(AutostartValueExists(services.autostartDir, "Quelvar"));
    EXPECT_TRUE(f.Autostarton1->isChecked());
}

// A packaged program says so at once: the question is never asked.
TEST_F(SelfRemoval, APackagedProgramIsLeftToThePackageManager) {
    const auto folder = dir.path() / "usr" / "bin";
    std::filesystem::create_directories(folder);
    process.path = folder / "quelvar";
    std::ofstream(process.path) << "program";
    services.packaged = true;
    Store(kDesignKey, "Nr", "3");
    TForm1& f = Start();
    f.Autostarton1Click();
    int questions = 0;
    f.SetQuestionBox([&](const QString&, const QString&) {
        ++questions;
        return true;
    });
    EXPECT_NO_THROW(f.PopupMenu1->popup({0, 0}); f.UninstallQuelvar1->trigger();
                    f.PopupMenu1->hide());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Quelvar wurde mit der Paketverwaltung installiert und kann nur mit ihr "
                         "entfernt werden: „sudo apt remove quelvar“.");
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(process.started.empty());
    EXPECT_EQ(Stored(kDesignKey, "Nr"), "3");
    EXPECT_TRUE(AutostartValueExists(services.autostartDir, "Quelvar"));
    EXPECT_FALSE(std::filesystem::exists(folder / "quelvar.sh"));
}

using ErrorBox = FormTest;

// The error box speaks German: a library's own exception text is never shown.
TEST_F(ErrorBox, NeverShowsAnExceptionsEnglishText) {
    EXPECT_FALSE(Guarded([] { throw Error("Fehler beim Setzen der Daten für 'Nr'"); }));
    EXPECT_FALSE(Guarded([] { throw std::bad_alloc(); }));
    EXPECT_FALSE(Guarded([] { throw std::out_of_range("vector::_M_range_check"); }));
    EXPECT_FALSE(Guarded([] { throw 42; }));
    EXPECT_EQ(errors, (std::vector<std::string>{"Fehler beim Setzen der Daten für 'Nr'",
                                                "Nicht genügend Arbeitsspeicher.",
                                                "Unbekannter Fehler.", "Unbekannter Fehler."}));
}

} // namespace
} // namespace quelvar::testing
