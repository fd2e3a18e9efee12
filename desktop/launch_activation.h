#pragma once
// Under X11, the running copy's part in the launch of a later start: the launcher's startup
// notification is completed for the window that the start is handed over to, and the
// window is activated with the time stamp of the launch, which is the user's own; a window
// manager that keeps windows from taking the focus (focus-stealing prevention) then lets it
// come to the front, as it would the window of a program just started.
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

class QWidget;

namespace quelvar {

// The launch's time stamp (X server time) from a startup id that ends in "_TIME<n>", as
// launchers make them; nothing for an id without one.
std::optional<std::uint32_t> StartupTime(std::string_view startupId);

// For an X11 window: gives it the startup id (_NET_STARTUP_ID) and ends the launch's
// feedback ("remove"), and asks the window manager to activate it, at the launch's time
// stamp, or without one at the time the user last used the window. The window manager
// decides; a refused activation leaves the window where it is. Sent so that the toolkit
// does not take its own request for the focus. False, doing nothing, for a window that is
// not an X11 window.
bool ActivateX11Window(QWidget& window, const QString& startupId);

} // namespace quelvar
