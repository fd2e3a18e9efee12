// The hive as the settings store: each call through a registry accessor of its own that
// opens the one key for that call.
#include "store/hive_store.h"
#include "store/registry.h"

namespace quelvar {

std::unique_ptr<Registry> HiveStore::NewRegistry() {
    return std::make_unique<RegistryAccessor>(*this);
}

void HiveStore::RemoveWhatIsLeft() {
    RemoveIfEmpty();
    RemoveLeftovers();
}

} // namespace quelvar
