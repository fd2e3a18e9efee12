#include "store/registry.h"

#include "text/error.h"

namespace quelvar {

RegistryAccessor::RegistryAccessor(HiveStore& store) : store_(store) {}

bool RegistryAccessor::OpenKey(const std::string& path, bool canCreate) {
    CloseKey();
    if (!IsValidKeyPath(path))
        return false;
    // Checking first keeps an existing key from causing a write (or a lock file).
    if (!store_.Current()->HasKey(path)) {
        if (!canCreate)
            return false;
        if (!store_.Modify([&](HiveData& hive) { return AddKey(hive, path); }))
            return false;
    }
    openKey_ = path;
    return true;
}

bool RegistryAccessor::ValueExists(const std::string& name) {
    return openKey_ && store_.Current()->Value(*openKey_, name).has_value();
}

std::string RegistryAccessor::ReadString(const std::string& name) {
    if (!openKey_)
        return {};
    const std::optional<RegValue> value = store_.Current()->Value(*openKey_, name);
    if (!value || value->data.empty())
        return {};
    if (value->type != kRegSz && value->type != kRegExpandSz)
        throw Error(MessageWith("Ungültiger Datentyp für '%s'", name));
    return value->data.substr(0, value->data.find('\0'));
}

void RegistryAccessor::WriteString(const std::string& name, const std::string& text) {
    const std::string failure = MessageWith("Fehler beim Setzen der Daten für '%s'", name);
    if (!openKey_)
        throw Error(failure);
    bool keyFound = false;
    const RegValue wanted {kRegSz, text + '\0'};
    const bool ok = store_.Modify([&](HiveData& hive) {
        if (!HasTree(hive, *openKey_))
            return false;
        keyFound = true;
        RegValue& slot = hive.keys[*openKey_].values[name];
        if (slot == wanted)
            return false;
        slot = wanted;
        return true;
    });
    if (!ok || !keyFound)
        throw Error(failure);
}

bool RegistryAccessor::DeleteKey(const std::string& name) {
    if (!IsValidKeyPath(name))
        return false;
    const std::string path = openKey_ ? *openKey_ + "\\" + name : name;
    // Checking first keeps a missing key from causing a write (or a folder).
    if (!store_.Current()->HasKey(path))
        return false;
    bool removed = false;
    const bool ok = store_.Modify([&](HiveData& hive) {
        removed = RemoveTree(hive, path);
        return removed;
    });
    return ok && removed;
}

void RegistryAccessor::CloseKey() {
    openKey_.reset();
}

} // namespace quelvar
