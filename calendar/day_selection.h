#pragma once
// Which entry of the verse table to show: today's by the local clock, or one drawn at random.
#include <cstdint>
#include <random>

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

bool IsLeapYear(int year);

// 1 for any moment of 1 January; 365, or 366 in a leap year, for 31 December.
std::uint16_t DayOfYear(const LocalDateTime& t);

// The program's pseudo-random generator, seeded once per run.
class DayRandom {
public:
    void Seed(std::uint32_t seed) { engine_.seed(seed); }
    // An index from 1 to 366, each equally likely; every draw is independent.
    int RandomDay();

private:
    std::mt19937 engine_{5489u};
};

} // namespace quelvar
