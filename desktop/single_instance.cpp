// What every system shares of the one-copy rule: the request a later start sends, the
// display's name part, and how the running copy shows its window. The address and the
// transport are the system's own (single_instance_posix.cpp, single_instance_windows.cpp).
#include "desktop/single_instance.h"
#include "desktop/environment_change.h"
#include "desktop/launch_activation.h"
#include "desktop/placement.h"
#include "text/hex.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace quelvar {
namespace {

constexpr std::string_view kShowWord = "show";
constexpr std::string_view kStartupWord = "startup ";
constexpr std::size_t kLongestToken = 256;
constexpr std::size_t kLongestDisplayKey = 40;

bool IsTokenCharacter(char c) {
    return c > ' ' && c < 0x7F;
}

// The display without what does not tell displays apart: the screen after the dot, and the
// local transport ("unix:0", "unix/:0" and ":0" reach the same server).
std::string NormalX11Display(std::string display) {
    if (display.starts_with("unix/"))
        display.erase(0, 5);
    if (display.starts_with("unix:"))
        display.erase(0, 4);
    const auto colon = display.rfind(':');
    const auto dot = display.rfind('.');
    if (colon != std::string::npos && dot != std::string::npos && dot > colon)
        display.erase(dot);
    return display;
}

// 64-bit FNV-1a: a stable digest for names too long for a socket address.
std::uint64_t Digest(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Whether a screen shows enough of the window to take hold of it: a piece of 32 x 32
// pixels, or all of a smaller window. A window manager may keep a sliver of a window that
// stands off the screen in view; that does not count.
bool OnSomeScreen(const QRect& frame) {
    constexpr int kEnough = 32;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = screen->geometry().intersected(frame);
        if (seen.width() >= std::min(kEnough, frame.width()) &&
            seen.height() >= std::min(kEnough, frame.height()))
            return true;
    }
    return false;
}

// A token or startup id as the request carries it: short and printable, without blanks.
bool IsToken(std::string_view text) {
    return !text.empty() && text.size() <= kLongestToken &&
           std::all_of(text.begin(), text.end(), IsTokenCharacter);
}

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : SingleInstance(DefaultAddress(), Limits{}, parent) {}

SingleInstance::SingleInstance(std::string address, Limits limits, QObject* parent)
    : QObject(parent), address_(std::move(address)), limits_(limits), server_(NewServer(*this)) {}

SingleInstance::~SingleInstance() = default;

std::string ShowRequest(std::string_view activationToken, std::string_view startupId) {
    std::string request(kShowWord);
    if (!activationToken.empty()) {
        request += ' ';
        request += activationToken;
    }
    request += '\n';
    if (!startupId.empty()) {
        request += kStartupWord;
        request += startupId;
        request += '\n';
    }
    return request;
}

bool ParseShowRequest(std::string_view line, std::string& activationToken) {
    if (!line.starts_with(kShowWord))
        return false;
    line.remove_prefix(kShowWord.size());
    if (line.empty()) {
        activationToken.clear();
        return true;
    }
    if (line.front() != ' ')
        return false;
    line.remove_prefix(1);
    if (!IsToken(line))
        return false;
    activationToken.assign(line);
    return true;
}

bool ParseStartupLine(std::string_view line, std::string& startupId) {
    startupId.clear();
    if (!line.starts_with(kStartupWord))
        return false;
    line.remove_prefix(kStartupWord.size());
    if (!IsToken(line))
        return false;
    startupId.assign(line);
    return true;
}

std::string DisplayKey(const std::string& x11Display, const std::string& waylandDisplay,
                       const std::string& platform) {
    std::string display = NormalX11Display(x11Display);
    std::string kind = "x11";
    if (display.empty()) {
        display = waylandDisplay;
        kind = "wayland";
    }
    if (display.empty()) {
        display = platform;
        kind = "qpa";
    }
    std::string key = kind + "-";
    for (const char c : display) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.')
            key += c;
        else {
            key += '_';
            key += HexByte(byte);
        }
    }
    if (key.size() <= kLongestDisplayKey)
        return key;
    // A long name (a Wayland display given as a full path) would make the address too
    // long for a local socket.
    std::string digest = kind + "-";
    const std::uint64_t hash = Digest(display);
    for (int shift = 60; shift >= 0; shift -= 4)
        digest += HexDigitOf(static_cast<unsigned>(hash >> static_cast<unsigned>(shift)));
    return digest;
}

void BringToFront(QWidget& window, const QString& activationToken, const QString& startupId) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    // A window stored where no screen is now (a screen that was unplugged) comes back to the
    // middle of the main screen; a window a screen shows in good part stays where it is. A
    // native Wayland window has no place of its own to look at.
    if (QGuiApplication::platformName() != QLatin1String("wayland") &&
        !OnSomeScreen(window.frameGeometry()))
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            window.move(area.topLeft() +
                        CenteredPosition(area.size(), window.frameGeometry().size()));
        }
    window.show();
    window.raise();
    // Under X11 the window manager lets the window come to the front for the user's launch
    // (its time stamp) and keeps it behind otherwise; then it stays marked until it has the
    // focus.
    if (ActivateX11Window(window, startupId)) {
        QApplication::alert(&window);
        return;
    }
    // On Wayland the compositor lets a window come to the front only with the token of the
    // start that asked for it; the toolkit's Wayland plug-in takes the token only from its
    // environment, one of the two changes of it made while the toolkit runs, and only once.
    if (!activationToken.isEmpty())
        SetEnvironmentWhileToolkitRuns("XDG_ACTIVATION_TOKEN", activationToken.toStdString());
    window.activateWindow();
    SetEnvironmentWhileToolkitRuns("XDG_ACTIVATION_TOKEN", std::nullopt);
    // Without a token a desktop may keep the window behind; then it is marked instead.
    if (activationToken.isEmpty())
        QApplication::alert(&window);
}

} // namespace quelvar
