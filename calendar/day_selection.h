#pragma once
// Which entry of the verse table to show: today's by the local clock, or one drawn at random.
#include "calendar/clock.h"

#include <cstdint>
#include <random>

namespace quelvar {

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
