#include "desktop/launch_activation.h"

namespace quelvar {

std::optional<std::uint32_t> StartupTime(std::string_view) {
    return std::nullopt;
}

// Windows has no X11 windows: the toolkit's own activation applies.
bool ActivateX11Window(QWidget&, const QString&) {
    return false;
}

} // namespace quelvar
