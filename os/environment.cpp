#include "os/environment.h"

#include <cstdlib>

namespace quelvar {

std::string EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace quelvar
