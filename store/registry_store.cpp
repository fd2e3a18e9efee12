#include "store/registry_store.h"

namespace quelvar {

bool RegistryStore::ValueExists(const std::string& key, const std::string& name) {
    const std::unique_ptr<Registry> registry = NewRegistry();
    return registry->OpenKey(key, false) && registry->ValueExists(name);
}

std::string RegistryStore::ReadString(const std::string& key, const std::string& name) {
    const std::unique_ptr<Registry> registry = NewRegistry();
    // Opened for reading: a missing key is not created.
    if (!registry->OpenKey(key, false))
        return {};
    return registry->ReadString(name);
}

void RegistryStore::WriteString(const std::string& key, const std::string& name,
                                const std::string& text) {
    const std::unique_ptr<Registry> registry = NewRegistry();
    // Without the key, the write below fails with the program's error.
    registry->OpenKey(key, true);
    registry->WriteString(name, text);
}

void RegistryStore::DeleteKey(const std::string& parent, const std::string& name) {
    const std::unique_ptr<Registry> registry = NewRegistry();
    if (registry->OpenKey(parent, true))
        registry->DeleteKey(name);
}

} // namespace quelvar
