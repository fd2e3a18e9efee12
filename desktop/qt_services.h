#pragma once
// The real services of the desktop: the shell's "open" and the clipboard through the
// toolkit on Linux, through the system's own calls on Windows (qt_services_<system>.cpp).
#include "os/services.h"

#include <QUrl>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace quelvar {

class CounterSeed : public SeedSource {
public:
    std::uint32_t Seed() override;
};

// The address (Windows-1252) becomes a Unicode URL for the desktop's browser.
QUrl AddressToUrl(const std::string& address);

// Both take the application's window as the owner of what they do (Windows asks for one).
class DesktopShell : public Shell {
public:
    void SetOwner(const QWidget* owner) { owner_ = owner; }
    void Open(const std::string& address) override;

private:
    const QWidget* owner_ = nullptr;
};

class SystemClipboard : public Clipboard {
public:
    void SetOwner(const QWidget* owner) { owner_ = owner; }
    void SetText(const std::string& text) override;

private:
    const QWidget* owner_ = nullptr;
};

// The environment of the programs Quelvar starts (the browser, the removal script): the
// desktop's, not Quelvar's. The variables Quelvar changes for itself (the platform it
// chose, the session manager it keeps out of, a session bus that hangs) go back to what the
// desktop gave it, and the
// launch's identifiers are used once and not passed on: the session's autostart id
// (DESKTOP_AUTOSTART_ID), the startup notification id (DESKTOP_STARTUP_ID) and the
// activation token (XDG_ACTIVATION_TOKEN).
class StartedProgramsEnvironment {
public:
    // First thing at the start, before Quelvar changes its own environment.
    StartedProgramsEnvironment();
    // Once the toolkit has taken from the environment what it needs (after the window's
    // first frame): from then on the process has the environment above, which the programs
    // it starts inherit.
    void GiveBack() const;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> given_;
};


} // namespace quelvar
