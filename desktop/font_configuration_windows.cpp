#include "desktop/font_configuration.h"

namespace quelvar {

FontConfigurationAhead::FontConfigurationAhead() : FontConfigurationAhead(nullptr) {}

} // namespace quelvar
