// The hive as the settings store: each call through a registry accessor of its own that
// opens the one key for that call.
#include "store/hive_store.h"
#include "store/registry.h"

namespace quelvar {

bool HiveStore::ValueExists(const std::string& key, const std::string& name) {
    RegistryAccessor registry(*this);
    registry.OpenKey(key, false);
    return registry.ValueExists(name);
}

std::string HiveStore::ReadString(const std::string& key, const std::string& name) {
    RegistryAccessor registry(*this);
    // Opened for reading: a missing key is not created.
    registry.OpenKey(key, false);
    return registry.ReadString(name);
}

void HiveStore::WriteString(const std::string& key, const std::string& name,
                            const std::string& text) {
    RegistryAccessor registry(*this);
    registry.OpenKey(key, true);
    registry.WriteString(name, text);
}

void HiveStore::DeleteKey(const std::string& parent, const std::string& name) {
    RegistryAccessor registry(*this);
    if (registry.OpenKey(parent, true))
        registry.DeleteKey(name);
}

void HiveStore::RemoveWhatIsLeft() {
    RemoveIfEmpty();
    RemoveLeftovers();
}

} // namespace quelvar
