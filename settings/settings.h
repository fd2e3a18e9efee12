#pragma once
// The program's settings under HKEY_CURRENT_USER\Software\Quelvar: window position,
// design and learning mode. Each helper opens its one key of the store for the one call.
#include "store/hive_store.h"
#include "store/settings_store.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace quelvar {

inline constexpr const char* kPositionLeftKey = "Software\\Quelvar\\Position\\Left";
inline constexpr const char* kPositionTopKey = "Software\\Quelvar\\Position\\Top";
inline constexpr const char* kDesignKey = "Software\\Quelvar\\Design";
inline constexpr const char* kLernmodusKey = "Software\\Quelvar\\Lernmodus";

// The names of the values in those keys, and of the program's own key under Software.
inline constexpr const char* kLeftValue = "WertLeft";
inline constexpr const char* kTopValue = "WertTop";
inline constexpr const char* kDesignValue = "Nr";
inline constexpr const char* kLernmodusValue = "Nr";
inline constexpr const char* kProgramKeyName = "Quelvar";

bool LeftValueExists(SettingsStore& store, const std::string& name);
bool TopValueExists(SettingsStore& store, const std::string& name);
bool DesignValueExists(SettingsStore& store, const std::string& name);
bool LernmodusValueExists(SettingsStore& store, const std::string& name);

// Each throws Error "Fehler beim Setzen der Daten für '<name>'" when the value can't be
// written.
void WriteLeft(SettingsStore& store, const std::string& name, const std::string& value);
void WriteTop(SettingsStore& store, const std::string& name, const std::string& value);
void WriteDesign(SettingsStore& store, const std::string& name, const std::string& value);
void WriteLernmodus(SettingsStore& store, const std::string& name, const std::string& value);

// Start-up's plain read of a stored value as text (the key opened for reading).
// Throws Error "Ungültiger Datentyp für '<name>'" for a value that is not text.
std::string ReadSetting(SettingsStore& store, const std::string& key, const std::string& name);
// The same read in each key of the settings.
std::string ReadLeft(SettingsStore& store, const std::string& name);
std::string ReadTop(SettingsStore& store, const std::string& name);
std::string ReadDesign(SettingsStore& store, const std::string& name);
std::string ReadLernmodus(SettingsStore& store, const std::string& name);

// The error text for a settings file that is not read as it should be: it names the path,
// says why (with the system's reason, errno "error", for a file that cannot be opened), and
// what the program does instead.
std::string UnusableSettingsMessage(const std::filesystem::path& file, HiveStore::Unusable why,
                                    int error = 0);
// The error text for a settings file that could not be parsed and was moved aside: names
// the fault with its line and the file it is kept as.
std::string DamagedSettingsMessage(const std::filesystem::path& keptAs, const std::string& fault);

// Removes Software\<name> with everything below it; reports nothing.
void DeleteSettingsKey(SettingsStore& store, const std::string& name);

// Tells the user of a problem of the settings store (a German message).
using SettingsProblemReport = std::function<void(const std::string& message)>;
// The user's settings store: on Linux the settings file in the configuration folder, on
// Windows the registry. The report is called for a settings file that was damaged (it is
// kept beside it) or that is not read or written as it should be; the program goes on with
// empty settings.
std::unique_ptr<SettingsStore> OpenUserSettings(const SettingsProblemReport& report);

} // namespace quelvar
