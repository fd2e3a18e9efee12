#pragma once
// The system's local time zone.
#include <ctime>

namespace quelvar {

// The moment as a date and time of day in the local time zone.
std::tm LocalTime(std::time_t moment);

} // namespace quelvar
