// The user's settings store on Linux: the settings file in the configuration folder.
#include "settings/settings.h"

#include "store/hive_store.h"

namespace quelvar {

std::unique_ptr<SettingsStore> OpenUserSettings(const SettingsProblemReport& report) {
    return std::make_unique<HiveStore>(
        HiveStore::DefaultPath(),
        [report](const std::filesystem::path& keptAs, const std::string& fault) {
            report(DamagedSettingsMessage(keptAs, fault));
        },
        [report](const std::filesystem::path& file, HiveStore::Unusable why, int error) {
            report(UnusableSettingsMessage(file, why, error));
        });
}

} // namespace quelvar
