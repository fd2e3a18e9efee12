#pragma once
// The local clock that the day selection reads.
#include <cstdint>

namespace quelvar {

// A local date and time of day in the Gregorian calendar.
struct LocalDateTime {
    int year = 2000;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime Now() = 0;
};

// The system's clock in the local time zone.
class SystemClock : public Clock {
public:
    LocalDateTime Now() override;
};

} // namespace quelvar
