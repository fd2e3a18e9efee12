#include "fixture.h"

#include "text/error.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <cstdlib>

namespace quelvar::testing {

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(5);
    }
    return true;
}

void FakeClipboard::SetText(const std::string& t) {
    if (fail)
        throw Error(kClipboardError);
    text = t;
}

FormTest::FormTest() : hive(dir.path() / "quelvar" / "registry.reg") {
    services.settings = &hive;
    services.autostartDir = dir.path() / "autostart";
    services.clock = &clock;
    services.seed = &seed;
    services.shell = &shell;
    services.clipboard = &clipboard;
    services.process = &process;
    SetErrorBox([this](const std::string& text) { errors.push_back(text); });
}

FormTest::~FormTest() {
    form.reset();
    SetErrorBox({});
}

TForm1& FormTest::Start(bool withAboutBox) {
    // The about box belongs to its window: both go before a new start.
    form.reset();
    form = std::make_unique<TForm1>(services);
    form->Create();
    if (withAboutBox) {
        form->CreateAboutBox();
        // The tests read the box's controls without showing it first.
        form->AboutBox()->BuildControls();
    }
    about = form->AboutBox();
    return *form;
}

TForm1& FormTest::ShowAtStoredPlace() {
    Store(kPositionLeftKey, "WertLeft", "300");
    Store(kPositionTopKey, "WertTop", "200");
    TForm1& f = Start();
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    return f;
}

void FormTest::Store(const std::string& key, const std::string& name, const std::string& value) {
    RegistryAccessor registry(hive);
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteString(name, value);
}

std::optional<std::string> FormTest::Stored(const std::string& key, const std::string& name) {
    RegistryAccessor registry(hive);
    if (!registry.OpenKey(key, false) || !registry.ValueExists(name))
        return std::nullopt;
    return registry.ReadString(name);
}

} // namespace quelvar::testing

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelvar"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
