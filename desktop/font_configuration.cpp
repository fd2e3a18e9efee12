#include "desktop/font_configuration.h"

#include <system_error>
#include <utility>

namespace quelvar {

FontConfigurationAhead::FontConfigurationAhead(std::function<void()> read) {
    if (!read)
        return;
    try {
        thread_ = std::thread(std::move(read));
    } catch (const std::system_error&) {
        // No thread to be had: the toolkit reads the configuration when it needs it.
    }
}

FontConfigurationAhead::~FontConfigurationAhead() { Wait(); }

void FontConfigurationAhead::Wait() {
    if (thread_.joinable())
        thread_.join();
}

} // namespace quelvar
