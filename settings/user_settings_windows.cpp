// The user's settings store on Windows: the registry, which reports no problem of its own
// (a failed write is the helper's error).
#include "settings/settings.h"

#include "store/windows_registry.h"

namespace quelvar {

std::unique_ptr<SettingsStore> OpenUserSettings(const SettingsProblemReport&) {
    return std::make_unique<RegistrySettings>();
}

} // namespace quelvar
