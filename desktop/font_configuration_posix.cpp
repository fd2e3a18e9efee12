#include "desktop/font_configuration.h"

#include <fontconfig/fontconfig.h>

namespace quelvar {

// The toolkit's font database calls FcInit too; once the configuration is loaded, its call
// returns at once.
FontConfigurationAhead::FontConfigurationAhead() : FontConfigurationAhead([] { FcInit(); }) {}

} // namespace quelvar
