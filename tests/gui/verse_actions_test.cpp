// What the user can do with the shown verse (open it, copy it), the context menu with its
// access keys, and the menu items "Webseite" and "Schließen".
#include "fixture.h"

#include "build_info.h"

#include "calendar/verses.h"
#include "mainwindow/command_line.h"
#include "text/cp1252.h"
#include "widgets/qt_text.h"
#include "settings/settings.h"

#include <QCursor>
#include <QScreen>
#include <QSignalSpy>

#include <set>

namespace quelvar::testing {
namespace {

const std::string kLinkBase =
    std::string("http://") + QUELVAR_BIBLE_HOST + "/go.php?lang={de}&bible={LUT}&ref=";

// The window shown on the offscreen screen at a stored place.
class VerseActions : public FormTest {
protected:
    TForm1& Show(int left = 300, int top = 200) {
        QCursor::setPos(QPoint(1, 1));
        Store(kPositionLeftKey, "WertLeft", std::to_string(left));
        Store(kPositionTopKey, "WertTop", std::to_string(top));
        TForm1& f = Start();
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        return f;
    }

    void ShowEntry(int day) {
        CurrentDay = day;
        form->ShowVerse();
    }

    // Brings up the small icons and enlarges one by real moves.
    void Enlarge(TImage* small) {
        QTest::mouseMove(form.get(), QPoint(4, 4 + moves_++ % 2));
        ASSERT_TRUE(small->isVisible());
        QTest::mouseMove(form.get(), small->geometry().center());
        ASSERT_FALSE(small->isVisible());
    }

    void CloseMenus() {
        for (QMenu* menu : form->findChildren<QMenu*>())
            menu->close();
    }

private:
    int moves_ = 0;
};

struct LinkCase {
    int day;
    std::string suffix;
};

const LinkCase kLinks[] = {
    {1, "{Mat26,41}"},
    {4, "{R\xF6mer13,8}"}, // the ö as one Windows-1252 byte
    {50, "{Mark5,36}"},
    {293, "{Jud,20}"},
};

TEST_F(VerseActions, TheVerseTextTheReferenceAndTheOpenIconOpenTheLinkAsBytes) {
    TForm1& f = Show();
    const std::pair<const char*, void (TForm1::*)()> handlers[] = {
        {"Label1Click", &TForm1::Label1Click},
        {"Label2Click", &TForm1::Label2Click},
        {"Image4Click", &TForm1::Image4Click},
    };
    for (const LinkCase& c : kLinks) {
        for (const auto& [name, handler] : handlers) {
            SCOPED_TRACE(std::to_string(c.day) + " " + name);
            ShowEntry(c.day);
            shell.opened.clear();
            (f.*handler)();
            EXPECT_EQ(shell.opened, std::vector<std::string>{kLinkBase + c.suffix});
        }
    }
    EXPECT_NE(std::string(kLinks[1].suffix).find('\xF6'), std::string::npos);
    EXPECT_EQ(shell.opened.back().find("\xC3\xB6"), std::string::npos);
    EXPECT_TRUE(errors.empty());
}

TEST_F(VerseActions, RealClicksOnTheLabelsAndTheLargeOpenIconOpenTheVerse) {
    TForm1& f = Show();
    for (const LinkCase& c : kLinks) {
        SCOPED_TRACE(c.day);
        ShowEntry(c.day);
        shell.opened.clear();
        QTest::mouseClick(f.Label1, Qt::LeftButton);
        QTest::mouseClick(f.Label2, Qt::LeftButton);
        Enlarge(f.Image6);
        ASSERT_TRUE(f.Image4->isVisible());
        QTest::mouseClick(f.Image4, Qt::LeftButton);
        EXPECT_EQ(shell.opened, std::vector<std::string>(3, kLinkBase + c.suffix));
        // The open pair is small again.
        EXPECT_FALSE(f.Image4->isVisible());
        EXPECT_TRUE(f.Image6->isVisible());
    }
    // A small icon opens nothing, and neither does a press on the label released off it.
    shell.opened.clear();
    QTest::mouseClick(f.Image7, Qt::LeftButton); // small icons have no click
    QTest::mousePress(f.Label1, Qt::LeftButton);
    QTest::mouseRelease(f.Label1, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(VerseActions, CopyPutsTextBlankAndReferenceInParenthesesOnTheClipboard) {
    TForm1& f = Show();
    for (int day : {1, 4, 99, 358}) {
        SCOPED_TRACE(day);
        ShowEntry(day);
        f.Image3Click();
        const std::string expected = std::string(Verses[day].Text.view()) + " (" +
                                     std::string(Verses[day].Reference.view()) + ")";
        EXPECT_EQ(clipboard.text, expected);
        EXPECT_EQ(clipboard.text.find_first_of("\r\n"), std::string::npos);
        // The command line's --vers prints the same text, in UTF-8.
        EXPECT_EQ(quelvar::Cp1252ToUtf8(clipboard.text), quelvar::VerseLine(day));
    }
    // A real click on the large copy icon; the copy pair stays large.
    ShowEntry(4);
    clipboard.text = "old";
    Enlarge(f.Image7);
    QTest::mouseClick(f.Image3, Qt::LeftButton);
    EXPECT_EQ(clipboard.text, std::string(Verses[4].Text.view()) + " (R\xF6mer 13, 8)");
    EXPECT_TRUE(f.Image3->isVisible());
    EXPECT_FALSE(f.Image7->isVisible());
    EXPECT_TRUE(errors.empty());
}

TEST_F(VerseActions, CopyInTheLearningModeStillTakesTheHiddenReference) {
    TForm1& f = Show();
    f.Lernmodusein1Click();
    ShowEntry(50);
    f.Image3Click();
    EXPECT_EQ(clipboard.text, std::string(Verses[50].Text.view()) + " (Markus 5, 36)");
}

TEST_F(VerseActions, AClipboardThatCannotBeOpenedIsReportedAndKeepsItsContent) {
    TForm1& f = Show();
    clipboard.fail = true;
    Enlarge(f.Image7);
    QTest::mouseClick(f.Image3, Qt::LeftButton);
    EXPECT_EQ(errors, std::vector<std::string>{"Zwischenablage kann nicht geöffnet werden."});
    EXPECT_EQ(clipboard.text, "old");
    // The window goes on: the next copy works.
    clipboard.fail = false;
    QTest::mouseClick(f.Image3, Qt::LeftButton);
    EXPECT_EQ(clipboard.text.substr(clipboard.text.size() - 1), ")");
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(VerseActions, TheMenuIconOpensTheMenuBesideTheWindow) {
    EXPECT_EQ(TForm1::MenuIconPoint(QPoint(0, 0)), QPoint(80, -52));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        QPoint window, menu;
        bool realClick;
    };
    const Case cases[] = {{{300, 200}, {380, 148}, false}, {{340, 260}, {420, 208}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.realClick ? "click on the large menu icon" : "Image2Click");
        TForm1& f = Show(c.window.x(), c.window.y());
        ASSERT_EQ(f.OuterPosition(), c.window);
        const QSize menuSize = f.PopupMenu1->sizeHint();
        // The place must leave room for the menu on this screen, or the menu moves.
        ASSERT_TRUE(screen.contains(QRect(c.menu, menuSize)))
            << "screen " << screen.width() << "x" << screen.height() << ", menu "
            << menuSize.width() << "x" << menuSize.height();
        QSignalSpy shown(f.PopupMenu1, &QMenu::aboutToShow);
        if (c.realClick) {
            Enlarge(f.Image5);
            ASSERT_TRUE(f.Image2->isVisible());
            QTest::mouseClick(f.Image2, Qt::LeftButton);
        } else {
            f.Image2Click();
        }
        ASSERT_TRUE(f.PopupMenu1->isVisible());
        EXPECT_EQ(f.PopupMenu1->pos(), c.menu);
        EXPECT_EQ(shown.count(), 1);
        EXPECT_FALSE(f.Image2->isVisible());
        EXPECT_FALSE(f.Image5->isVisible());
        CloseMenus();
        EXPECT_TRUE(errors.empty());
    }
}

// Where the window cannot know its place (native Wayland), a menu is placed relative to a
// point inside its window: the menu icon's lower left corner, so that the menu hangs from
// the icon below the window instead of covering the verse.
TEST_F(VerseActions, WithoutKnownWindowPlacesTheMenuHangsFromTheIcon) {
    TForm1& f = Show(300, 200);
    EXPECT_EQ(f.MenuIconOpening(true), TForm1::MenuIconPoint(f.OuterPosition()));
    const QPoint at = f.mapFromGlobal(f.MenuIconOpening(false));
    EXPECT_EQ(at, f.Image2->geometry().bottomLeft() + QPoint(0, 1));
    EXPECT_TRUE(f.rect().contains(at)); // the anchor lies in the window
    const QRect menu(at, f.PopupMenu1->sizeHint());
    for (const QWidget* verse : {static_cast<QWidget*>(f.Label1), static_cast<QWidget*>(f.Label2)})
        EXPECT_FALSE(menu.intersects(verse->geometry())) << verse->objectName().toStdString();
}

TEST_F(VerseActions, ARightClickOnThePictureOrAVerseLabelOpensTheMenuAtThePointer) {
    TForm1& f = Show(100, 100);
    for (QWidget* owner : {static_cast<QWidget*>(f.Image1), static_cast<QWidget*>(f.Label1),
                           static_cast<QWidget*>(f.Label2)}) {
        SCOPED_TRACE(owner->objectName().toStdString());
        QTest::mouseMove(f.Image1, QPoint(4, 4 + (owner == f.Label1)));
        ASSERT_TRUE(f.Image7->isVisible());
        const QPoint at(3, 4);
        QTest::mouseClick(owner, Qt::RightButton, {}, at);
        ASSERT_TRUE(f.PopupMenu1->isVisible());
        EXPECT_EQ(f.PopupMenu1->pos(), owner->mapToGlobal(at));
        EXPECT_FALSE(f.Image7->isVisible()); // the bar went when the menu opened
        CloseMenus();
    }
    EXPECT_TRUE(shell.opened.empty()); // a right click on a label opens no verse
}

TEST_F(VerseActions, AnInstalledPopupFunctionGetsThePointInsteadOfTheMenu) {
    TForm1& f = Show(300, 200);
    std::vector<QPoint> points;
    f.SetPopupFunction([&](const QPoint& at) { points.push_back(at); });
    QTest::mouseMove(f.Image1, QPoint(4, 4));
    ASSERT_TRUE(f.Image5->isVisible());
    f.Image2Click();
    EXPECT_FALSE(f.Image5->isVisible()); // the about-to-open step ran
    QTest::mouseClick(f.Label2, Qt::RightButton, {}, QPoint(2, 3));
    EXPECT_EQ(points, (std::vector<QPoint>{{380, 148}, f.Label2->mapToGlobal(QPoint(2, 3))}));
    EXPECT_FALSE(f.PopupMenu1->isVisible());
}

TEST_F(VerseActions, ARightClickOnAVisibleIconOpensNothing) {
    TForm1& f = Show();
    f.Lernmodusein1Click();
    Enlarge(f.Image7);
    for (TImage* icon : {f.Image3, f.Image6, f.Image5, f.Image15, f.Image17, f.Image18}) {
        SCOPED_TRACE(icon->objectName().toStdString());
        ASSERT_TRUE(icon->isVisible());
        QTest::mouseClick(icon, Qt::RightButton);
        EXPECT_FALSE(f.PopupMenu1->isVisible());
        EXPECT_TRUE(icon->isVisible());
    }
    EXPECT_TRUE(clipboard.text == "old" && shell.opened.empty());
}

TEST_F(VerseActions, WebseiteOpensTheMakersSite) {
    TForm1& f = Show();
    f.Webseite1->trigger();
    EXPECT_EQ(shell.opened, std::vector<std::string>{std::string("http://") + QUELVAR_WEBSITE_HOST});
    EXPECT_EQ(std::string(QUELVAR_WEBSITE_HOST).find('/'), std::string::npos);
    EXPECT_TRUE(errors.empty());
}

TEST_F(VerseActions, SchliessenClosesTheWindowAndStoresThePositionLikeTheCloseBox) {
    const std::pair<const char*, bool> ways[] = {{"Schließen", true}, {"close box", false}};
    for (const auto& [way, byMenu] : ways) {
        SCOPED_TRACE(way);
        TForm1& f = Show(300, 200);
        QSignalSpy closed(&f, &TForm1::Closed);
        // Other values in the hive, so that the stored ones can only come from closing.
        Store(kPositionLeftKey, "WertLeft", "1");
        Store(kPositionTopKey, "WertTop", "2");
        if (byMenu)
            f.Hallo1->trigger();
        else
            f.close();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(closed.count(), 1);
        EXPECT_EQ(Stored(kPositionLeftKey, "WertLeft"), "300");
        EXPECT_EQ(Stored(kPositionTopKey, "WertTop"), "200");
        EXPECT_TRUE(errors.empty());
    }
}

// ---- the menu as a whole

struct MenuRow {
    QAction* item;
    const char* caption; // "-" for a separator
    bool picture;
};

TEST_F(VerseActions, TheMenuHoldsItsItemsInOrderWithTwoPictures) {
    TForm1& f = Show();
    const MenuRow top[] = {
        {f.Design1->menuAction(), "Hintergrundbild", true},
        {f.N4, "-", false},
        {f.Autostarton1, "Autostart an", false},
        {f.Autostartoff1, "Autostart aus", false},
        {f.N3, "-", false},
        {f.Lernmodusein1, "Lernmodus an", false},
        {f.Lernmodusaus1, "Lernmodus aus", false},
        {f.N5, "-", false},
        {f.Webseite1, "Webseite", false},
        {f.Info1, "Info...", false},
        {f.N2, "-", false},
        {f.Hallo1, "Schließen", true},
        {f.N1, "-", false},
        {f.UninstallQuelvar1, "Quelvar deinstallieren", false},
    };
    const MenuRow designs[] = {
        {f.Default1, "Blau", false}, {f.Paper1, "Paper", false}, {f.Vista1, "Vista", false},
        {f.Sonne1, "Sonne", false},  {f.Rot1, "Rot", false},     {f.Night1, "Night", false},
    };
    auto check = [](QMenu* menu, std::span<const MenuRow> rows) {
        const auto actions = menu->actions();
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const MenuRow& row = rows[i];
            SCOPED_TRACE(row.caption);
            EXPECT_EQ(actions[static_cast<qsizetype>(i)], row.item);
            const bool separator = std::string(row.caption) == "-";
            EXPECT_EQ(row.item->isSeparator(), separator);
            if (!separator) {
                EXPECT_EQ(TPopupMenu::PlainCaption(row.item), QString::fromUtf8(row.caption));
                // No caption carries an access key of its own before the menu opens.
                EXPECT_EQ(row.item->text(), QString::fromUtf8(row.caption));
            }
            EXPECT_EQ(!row.item->icon().isNull(), row.picture);
            if (row.picture) {
                EXPECT_TRUE(row.item->icon().availableSizes().contains(QSize(16, 16)));
            }
            EXPECT_TRUE(row.item->isEnabled() || row.item->isCheckable());
        }
    };
    check(f.PopupMenu1, top);
    check(f.Design1, designs);
    EXPECT_EQ(f.Design1->menuAction()->menu(), f.Design1);
}

// The caption a text shows, and the access key it marks (0 when none).
std::pair<QString, QChar> Shown(const QString& text) {
    QString caption;
    QChar key;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            if (text[i] != QLatin1Char('&')) {
                EXPECT_TRUE(key.isNull()) << "two access keys in " << text.toStdString();
                key = text[i].toLower();
            }
        }
        caption += text[i];
    }
    return {caption, key};
}

// Each caption keeps its look, and the items that have a key have distinct ones.
void ExpectDistinctKeys(const QStringList& captions, const QStringList& keyed, bool everyItemHasOne) {
    ASSERT_EQ(keyed.size(), captions.size());
    std::set<char16_t> keys;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        SCOPED_TRACE(captions[i].toStdString());
        if (captions[i] == QLatin1String("-")) {
            EXPECT_EQ(keyed[i], QStringLiteral("-"));
            continue;
        }
        const auto [caption, key] = Shown(keyed[i]);
        EXPECT_EQ(caption, captions[i]);
        EXPECT_TRUE(!everyItemHasOne || !key.isNull()) << "no key in " << keyed[i].toStdString();
        if (!key.isNull()) {
            EXPECT_TRUE(key.isLetterOrNumber());
            EXPECT_TRUE(keys.insert(key.unicode()).second) << "key used twice";
        }
    }
}

TEST(AccessKeys, EachItemOfALevelGetsAKeyOfItsOwn) {
    struct Case {
        const char* name;
        QStringList captions;
        QStringList expected; // empty: distinctness only
    };
    const Case cases[] = {
        {"first letters", {"Blau", "Paper", "Vista", "Sonne", "Rot", "Night"},
         {"&Blau", "&Paper", "&Vista", "&Sonne", "&Rot", "&Night"}},
        {"separators untouched", {"Eins", "-", "Zwei", "-"}, {"&Eins", "-", "&Zwei", "-"}},
        {"shared first letter", {"Autostart an", "Autostart aus"}, {}},
        {"shared first letter, three", {"Lernmodus an", "Lernmodus aus", "Lesen"}, {}},
        {"upper and lower case are one key", {"apfel", "Anna", "alt"}, {}},
        {"ampersand stays literal", {"Tom & Jerry"}, {"&Tom && Jerry"}},
        {"ampersand before the key", {"Anna", "A&B"}, {"&Anna", "A&&&B"}},
        {"no letter left", {"ab", "AB", "Ba"}, {"&ab", "A&B", "Ba"}},
        {"digits", {"1 Tag", "1 Jahr"}, {"&1 Tag", "1 &Jahr"}},
        {"the menu",
         {"Hintergrundbild", "-", "Autostart an", "Autostart aus", "-", "Lernmodus an",
          "Lernmodus aus", "-", "Webseite", "Info...", "-", "Schließen", "-",
          "Quelvar deinstallieren"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList keyed = WithAccessKeys(c.captions);
        // Where enough letters are left, every item finds a key.
        ExpectDistinctKeys(c.captions, keyed, c.expected.isEmpty());
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(keyed, c.expected);
        }
    }
}

TEST_F(VerseActions, OpeningTheMenuGivesEachLevelItsAccessKeys) {
    TForm1& f = Show();
    f.PopupMenu1->popup(QPoint(350, 100));
    ASSERT_TRUE(f.PopupMenu1->isVisible());
    f.Design1->popup(QPoint(360, 120));
    ASSERT_TRUE(f.Design1->isVisible());
    for (QMenu* level : {static_cast<QMenu*>(f.PopupMenu1), f.Design1}) {
        SCOPED_TRACE(level->objectName().toStdString());
        QStringList captions, texts;
        for (const QAction* item : level->actions()) {
            captions << (item->isSeparator() ? QStringLiteral("-") : TPopupMenu::PlainCaption(item));
            texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
        }
        ExpectDistinctKeys(captions, texts, true);
    }
    CloseMenus();
    // The captions themselves are unchanged.
    EXPECT_EQ(TPopupMenu::PlainCaption(f.Hallo1), QStringLiteral("Schließen"));
}

TEST_F(VerseActions, AnItemCanBeChosenWithEitherMouseButton) {
    TForm1& f = Show();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(button == Qt::LeftButton ? "left" : "right");
        shell.opened.clear();
        f.PopupMenu1->popup(QPoint(350, 100));
        ASSERT_TRUE(f.PopupMenu1->isVisible());
        const QPoint at = f.PopupMenu1->actionGeometry(f.Webseite1).center();
        QTest::mouseMove(f.PopupMenu1, at);
        QTest::mouseClick(f.PopupMenu1, button, {}, at);
        EXPECT_EQ(shell.opened,
                  std::vector<std::string>{std::string("http://") + QUELVAR_WEBSITE_HOST});
        EXPECT_FALSE(f.PopupMenu1->isVisible());
        CloseMenus();
    }
    EXPECT_TRUE(errors.empty());
}

} // namespace
} // namespace quelvar::testing
