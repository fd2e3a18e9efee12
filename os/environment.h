#pragma once
// The process environment.
#include <string>

namespace quelvar {

// The variable's value; empty when it is not set.
std::string EnvironmentVariable(const char* name);

} // namespace quelvar
