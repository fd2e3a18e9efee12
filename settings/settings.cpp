#include "settings/settings.h"

#include <cerrno>

namespace quelvar {

bool LeftValueExists(SettingsStore& store, const std::string& name) {
    return store.ValueExists(kPositionLeftKey, name);
}
bool TopValueExists(SettingsStore& store, const std::string& name) {
    return store.ValueExists(kPositionTopKey, name);
}
bool DesignValueExists(SettingsStore& store, const std::string& name) {
    return store.ValueExists(kDesignKey, name);
}
bool LernmodusValueExists(SettingsStore& store, const std::string& name) {
    return store.ValueExists(kLernmodusKey, name);
}

void WriteLeft(SettingsStore& store, const std::string& name, const std::string& value) {
    store.WriteString(kPositionLeftKey, name, value);
}
void WriteTop(SettingsStore& store, const std::string& name, const std::string& value) {
    store.WriteString(kPositionTopKey, name, value);
}
void WriteDesign(SettingsStore& store, const std::string& name, const std::string& value) {
    store.WriteString(kDesignKey, name, value);
}
void WriteLernmodus(SettingsStore& store, const std::string& name, const std::string& value) {
    store.WriteString(kLernmodusKey, name, value);
}

std::string ReadSetting(SettingsStore& store, const std::string& key, const std::string& name) {
    // The key exists, as the check before has shown; reading creates nothing.
    return store.ReadString(key, name);
}
std::string ReadLeft(SettingsStore& store, const std::string& name) {
    return ReadSetting(store, kPositionLeftKey, name);
}
std::string ReadTop(SettingsStore& store, const std::string& name) {
    return ReadSetting(store, kPositionTopKey, name);
}
std::string ReadDesign(SettingsStore& store, const std::string& name) {
    return ReadSetting(store, kDesignKey, name);
}
std::string ReadLernmodus(SettingsStore& store, const std::string& name) {
    return ReadSetting(store, kLernmodusKey, name);
}

void DeleteSettingsKey(SettingsStore& store, const std::string& name) {
    store.DeleteKey("Software", name);
}

namespace {

// Why a file cannot be opened, in German, by the errno of the failed call.
std::string OpenFailureText(int error) {
    switch (error) {
    case EACCES:
    case EPERM: return "keine Berechtigung zum Lesen";
    case ELOOP: return "zu viele symbolische Verknüpfungen (eine Schleife)";
    case ENAMETOOLONG: return "der Pfad ist zu lang";
    case EIO: return "Ein-/Ausgabefehler";
    case EMFILE:
    case ENFILE: return "zu viele geöffnete Dateien";
    case ENOMEM: return "zu wenig Speicher";
    default: return "Systemfehler " + std::to_string(error);
    }
}

} // namespace

std::string UnusableSettingsMessage(const std::filesystem::path& file, HiveStore::Unusable why,
                                    int error) {
    const std::string name = "Die Einstellungsdatei \"" + file.string() + "\" ";
    const std::string empty =
        "; Quelvar beginnt mit leeren Einstellungen und lässt sie unverändert";
    switch (why) {
    case HiveStore::Unusable::kTooLarge: return name + "ist größer als 16 MiB" + empty;
    case HiveStore::Unusable::kCannotOpen:
        return name + "kann nicht geöffnet werden: " + OpenFailureText(error) + empty;
    case HiveStore::Unusable::kLocked:
        return name + "ist von einem anderen Programm gesperrt; Quelvar liest sie, kann aber "
                      "nichts speichern, solange die Sperre besteht";
    case HiveStore::Unusable::kNotAFile: break;
    }
    return name + "ist keine gewöhnliche Datei" + empty;
}

std::string DamagedSettingsMessage(const std::filesystem::path& keptAs, const std::string& fault) {
    return "Die Einstellungsdatei war beschädigt (" + fault + ") und wurde als \"" +
           keptAs.string() + "\" aufbewahrt; Quelvar beginnt mit leeren Einstellungen";
}

} // namespace quelvar
