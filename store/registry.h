#pragma once
// The registry accessor: the registry on the per-user hive (a REGEDIT4 text file, see
// hive_store.h and hive_format.h).
#include "store/hive_store.h"
#include "store/registry_store.h"

#include <optional>
#include <string>

namespace quelvar {

// A key path the hive cannot hold (empty, or with an empty part: a leading, trailing or
// doubled backslash) is never opened, created or deleted.
class RegistryAccessor final : public Registry {
public:
    explicit RegistryAccessor(HiveStore& store);

    bool OpenKey(const std::string& path, bool canCreate) override;
    bool ValueExists(const std::string& name) override;
    std::string ReadString(const std::string& name) override;
    void WriteString(const std::string& name, const std::string& text) override;
    bool DeleteKey(const std::string& name) override;
    void CloseKey() override;

private:
    HiveStore& store_;
    std::optional<std::string> openKey_;
};

} // namespace quelvar
