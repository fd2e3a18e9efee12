// Program start: the command line, or the application with the main window, the about
// box and the message loop.
#include "build_info.h"
#include "desktop/display.h"
#include "desktop/environment_change.h"
#include "desktop/font_configuration.h"
#include "desktop/notification.h"
#include "desktop/qt_services.h"
#include "desktop/session_bus.h"
#include "desktop/single_instance.h"
#include "mainwindow/Unit1.h"
#include "mainwindow/command_line.h"
#include "os/config_home.h"
#include "os/console.h"
#include "os/environment.h"
#include "os/process.h"
#include "resources/pictures.h"
#include "settings/settings.h"
#include "widgets/guard.h"
#include "window_titles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A start with options: answered on the terminal or through the session bus, without a
// window and without the settings; it never hands over to a running copy.
int RunCommandLine(const quelvar::CommandRequest& request, int argc, char** argv) {
    using namespace quelvar;
    // A program with windows has no terminal of its own: it answers in the one it was
    // started from.
    UseParentConsole();
    const LocalDateTime today = LocalToday();
    if (request.action == CommandAction::Notification) {
        QCoreApplication application(argc, argv);
        const int day = RequestedDay(request, today);
        const std::string error = SendNotification(
            VerseReference(day), VerseText(day), kBusConnectLimit, [](const std::string& message) {
                // The main thread still hangs in the connection: say so and end here.
                WriteText(stderr, CommandName() + ": " + message + "\n");
                std::_Exit(kExitFailure);
            });
        if (error.empty())
            return kExitOk;
        WriteText(stderr, CommandName() + ": " + error + "\n");
        return kExitFailure;
    }
    const CommandOutcome outcome = RunTextCommand(request, today);
    if (!WriteText(stdout, outcome.out)) {
        WriteText(stderr, CommandName() + ": Die Ausgabe konnte nicht geschrieben werden.\n");
        return kExitFailure;
    }
    WriteText(stderr, outcome.err);
    return outcome.exitCode;
}

// How long a session bus may take to answer before the start goes on without it; one
// that answers does so within milliseconds, also on a busy machine.
constexpr std::chrono::milliseconds kSessionBusPatience{1000};

} // namespace

int main(int argc, char** argv) {
    using namespace quelvar;
    const CommandRequest request =
        ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (request.action != CommandAction::Window)
        return RunCommandLine(request, argc, argv);
    // The console twin leaves the window to the program with windows, so that the prompt
    // comes back at once and no console stays open for the window's sake.
    if (IsConsoleTwin()) {
        const std::string error = StartWindowedProgram();
        if (error.empty())
            return kExitOk;
        WriteText(stderr, CommandName() + ": " + error + "\n");
        return kExitFailure;
    }
    // First thing: the look at the session bus goes on while the display is chosen.
    const SessionBusCheck sessionBus(kSessionBusPatience);
    // What the programs Quelvar starts get back, before Quelvar changes its own environment;
    // and the launch's startup id, which the toolkit takes out of the environment.
    const StartedProgramsEnvironment startedPrograms;
    const std::string startupId = EnvironmentVariable("DESKTOP_STARTUP_ID");
    // X11 where DISPLAY is set, even under Wayland (through XWayland, where the window can
    // stand where it was closed); native Wayland with WAYLAND_DISPLAY alone or when
    // QT_QPA_PLATFORM=wayland asks for it. A platform that can't start is told in German.
    const DisplayChoice display =
        ChooseDisplay(DisplayEnvironment::FromProcess(), DisplayProbes::System());
    if (!display.error.empty()) {
        std::fprintf(stderr, "%s\n", display.error.c_str());
        return 1;
    }
    SetEnvironmentBeforeToolkit("QT_QPA_PLATFORM", display.platform);
    // No part in session saving: the log-in start is the autostart entry, which the user
    // switches in the menu; a session that also restarted the program would start it twice.
    UnsetEnvironmentBeforeToolkit("SESSION_MANAGER");
    // The toolkit's accessibility bridge connects to the session bus, and waits for it,
    // while the first controls are built: a bus that hangs must not keep the window away.
    if (!sessionBus.Answers())
        AvoidHangingSessionBus();

    // The toolkit sees none of the options (a saved session's identifier is not its
    // business any more).
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QApplication application(toolkitArgc, toolkitArgv);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QApplication::setDesktopFileName(QStringLiteral("quelvar"));
    QApplication::setQuitOnLastWindowClosed(false);

    // One copy per user and display: a second start shows the running copy's window and
    // ends, before it reads or writes any settings. It hands its activation token and its
    // startup id over, with which a Wayland desktop or an X11 window manager lets the
    // running copy's window come to the front for the user's launch.
    SingleInstance instance;
    switch (instance.Claim(EnvironmentVariable("XDG_ACTIVATION_TOKEN"), startupId)) {
    case SingleInstance::Start::HandedOver:
        return 0;
    case SingleInstance::Start::NoAnswer: {
        // Said on the terminal and in a box: a start from the menu has no terminal.
        const std::string message = "Quelvar läuft schon, antwortet aber nicht.";
        WriteText(stderr, message + "\n");
        ReportError(message);
        return 1;
    }
    case SingleInstance::Start::Foreign:
        // Only on the terminal: the window opens as always.
        WriteText(stderr, "Ein anderes Programm belegt den Namen, unter dem Quelvar eine "
                          "laufende Kopie findet; diese Kopie startet für sich.\n");
        break;
    case SingleInstance::Start::First:
    case SingleInstance::Start::Alone:
        break;
    }
    // A later start may ask for the window before it is created: a box about the settings
    // runs its own event loop inside the creation, and that loop serves the request. Shown
    // then, the window would be half-built (the picture without the verse) and its one
    // placement at the first show spent; the request waits until the window is created.
    TForm1* created = nullptr;
    std::optional<std::pair<QString, QString>> waitingRequest; // token, startup id
    QObject::connect(&instance, &SingleInstance::ShowRequested, &application,
                     [&created, &waitingRequest](const QString& token, const QString& launch) {
                         if (created != nullptr)
                             BringToFront(*created, token, launch);
                         else
                             waitingRequest.emplace(token, launch);
                     });
    // The font configuration is read on the other core while the window is built.
    FontConfigurationAhead fonts;

    // The program speaks German, its standard dialog buttons too.
    QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_de"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);

    // At 16 and 48 pixels, from their 2x pictures on a screen with a higher ratio.
    QApplication::setWindowIcon(PictureIcon({"app_16.png", "app_48.png"}));

    const std::unique_ptr<SettingsStore> settings =
        OpenUserSettings([&fonts](const std::string& message) {
            // The box measures its text, and its event loop may take a request to show
            // the window (which can set the environment on Wayland): the reading is done
            // first.
            fonts.Wait();
            ReportError(message);
        });
    SystemClock clock;
    CounterSeed seed;
    DesktopShell shell;
    SystemClipboard clipboard;
    SystemProcess process;
    Services services;
    services.settings = settings.get();
    // Without a configuration folder there is no autostart folder either (never one
    // relative to the working folder).
    if (const std::filesystem::path configHome = ConfigHome(); !configHome.empty())
        services.autostartDir = configHome / "autostart";
    services.clock = &clock;
    services.seed = &seed;
    services.shell = &shell;
    services.clipboard = &clipboard;
    services.process = &process;
    services.packaged = QUELVAR_PACKAGED;

    TForm1 form(services);
    // The main window is the application's window, which owns what the shell opens and
    // what goes on the clipboard.
    shell.SetOwner(&form);
    clipboard.SetOwner(&form);
    // The about box is created hidden at start-up, once the main window has drawn its
    // first frame, so that the verse need not wait for the box's controls and fonts.
    QObject::connect(&form, &TForm1::FirstPainted, &form, &TForm1::CreateAboutBox,
                     Qt::QueuedConnection);
    // Programs started later (the browser) get the session bus as it was given, and the
    // rest of the desktop's environment.
    QObject::connect(&form, &TForm1::FirstPainted, &form,
                     [&startedPrograms] { startedPrograms.GiveBack(); });

    // Closing the main window ends the program, whatever else is open.
    QObject::connect(&form, &TForm1::Closed, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    fonts.Wait();
    form.CreateAndShow();
    created = &form;
    if (waitingRequest)
        BringToFront(form, waitingRequest->first, waitingRequest->second);
    return QApplication::exec();
}
