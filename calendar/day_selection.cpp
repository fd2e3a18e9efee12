#include "calendar/day_selection.h"

namespace quelvar {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::uint16_t DayOfYear(const LocalDateTime& t) {
    static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int day = kDaysBefore[t.month - 1] + t.day;
    if (t.month > 2 && IsLeapYear(t.year))
        ++day;
    return static_cast<std::uint16_t>(day);
}

int DayRandom::RandomDay() {
    std::uniform_int_distribution<int> days(1, 366);
    return days(engine_);
}

} // namespace quelvar
