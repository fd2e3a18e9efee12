// Which entry the date picks, and the random pick of the learning mode.
#include "calendar/day_selection.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using quelvar::DayOfYear;
using quelvar::DayRandom;
using quelvar::LocalDateTime;

// The same calendar date gives different numbers in common and leap years once February is over.
TEST(DayOfYear, FollowsTheDayOfTheYearNotTheDate) {
    struct Case {
        LocalDateTime t;
        int day;
    };
    // The times at 23:59:59.999 show that the hour does not move the day. For 4 July 2023 the
    // months before add up to 181, plus 4 is 185; the leap day makes it 186 in 2024.
    const Case cases[] = {
        {{2023, 1, 1, 0, 0, 0, 0}, 1},
        {{2023, 1, 1, 23, 59, 59, 999}, 1},
        {{2024, 1, 1, 23, 59, 59, 999}, 1},
        {{2023, 1, 31, 12, 0, 0, 0}, 31},
        {{2023, 2, 1, 0, 0, 0, 0}, 32},
        {{2023, 2, 28, 0, 0, 0, 0}, 59},
        {{2024, 2, 28, 23, 59, 59, 999}, 59},
        {{2024, 2, 29, 0, 0, 0, 0}, 60},
        {{2023, 3, 1, 0, 0, 0, 0}, 60},
        {{2024, 3, 1, 0, 0, 0, 0}, 61},
        {{2023, 12, 31, 23, 59, 59, 999}, 365},
        {{2024, 12, 31, 0, 0, 0, 0}, 366},
        {{2024, 12, 31, 23, 59, 59, 999}, 366},
        // Century rules: 1900 and 2100 are common years, 2000 is a leap year.
        {{1900, 3, 1, 0, 0, 0, 0}, 60},
        {{1900, 12, 31, 0, 0, 0, 0}, 365},
        {{2000, 2, 29, 0, 0, 0, 0}, 60},
        {{2000, 3, 1, 0, 0, 0, 0}, 61},
        {{2000, 12, 31, 0, 0, 0, 0}, 366},
        {{2100, 3, 1, 0, 0, 0, 0}, 60},
        {{2100, 12, 31, 0, 0, 0, 0}, 365},
        {{2023, 7, 4, 8, 30, 0, 0}, 185},
        {{2024, 7, 4, 8, 30, 0, 0}, 186},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayOfYear(c.t), c.day)
            << c.t.year << "-" << c.t.month << "-" << c.t.day << " " << c.t.hour << ":"
            << c.t.minute;
}

TEST(DayOfYear, EveryDayOfTheYearOnceInOrder) {
    // Lengths for a common year, with January at index 0; the leap day is added below.
    static constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int year : {2023, 2024}) {
        int expected = 0;
        for (int month = 1; month <= 12; ++month) {
            const int length = kMonthLength[month - 1] + (month == 2 && year == 2024 ? 1 : 0);
            // EXPECT_EQ evaluates its arguments once, so the counter grows by exactly one per day.
            for (int day = 1; day <= length; ++day)
                EXPECT_EQ(DayOfYear({year, month, day, 12, 0, 0, 0}), ++expected)
                    << year << "-" << month << "-" << day;
        }
        // Guards the loop itself: a wrong month length would show up here.
        EXPECT_EQ(expected, year == 2024 ? 366 : 365);
    }
}

TEST(IsLeapYear, GregorianRules) {
    EXPECT_TRUE(quelvar::IsLeapYear(2024));
    EXPECT_TRUE(quelvar::IsLeapYear(2000));
    EXPECT_TRUE(quelvar::IsLeapYear(1600));
    EXPECT_FALSE(quelvar::IsLeapYear(2023));
    EXPECT_FALSE(quelvar::IsLeapYear(1900));
    EXPECT_FALSE(quelvar::IsLeapYear(2100));
}

TEST(RandomDay, DrawsEveryIndexWithRoughlyEqualChances) {
    DayRandom random;
    random.Seed(20240229u);
    // 100 draws per index on average, 36600 / 366.
    constexpr int kDraws = 36600;
    // One slot more than there are days, so that a day serves directly as index; slot 0 stays
    // unused.
    std::array<int, 367> counts{};
    int repeats = 0;
    // No valid day is 0, so the first draw cannot count as a repeat.
    int previous = 0;
    for (int i = 0; i < kDraws; ++i) {
        const int day = random.RandomDay();
        // These must stop the test, because the value is used as an array index next.
        ASSERT_GE(day, 1);
        ASSERT_LE(day, 366);
        ++counts[static_cast<std::size_t>(day)];
        if (day == previous)
            ++repeats;
        previous = day;
    }
    for (int day = 1; day <= 366; ++day)
        EXPECT_GT(counts[static_cast<std::size_t>(day)], 0) << "day " << day;
    EXPECT_GT(counts[1], 0);
    EXPECT_GT(counts[366], 0);
    // Each draw is independent, so the same index comes twice in a row now and then
    // (about 100 times in 36600 draws).
    EXPECT_GT(repeats, 0);
    // Chi-square with 365 degrees of freedom: mean 365, standard deviation about 27. The
    // seed is fixed, so this bound is loose on purpose and never flaky.
    const double expected = static_cast<double>(kDraws) / 366.0;
    // Sums the squared deviations from 100, divided by 100: an index drawn 110 times adds 1.
    double chiSquare = 0;
    for (int day = 1; day <= 366; ++day) {
        const double d = counts[static_cast<std::size_t>(day)] - expected;
        chiSquare += d * d / expected;
    }
    EXPECT_LT(chiSquare, 550.0);
    // Draws that are too even are wrong as well: running through 1 to 366 in turn would give 0.
    EXPECT_GT(chiSquare, 200.0);
}

TEST(RandomDay, SameSeedSameSequence) {
    DayRandom a;
    DayRandom b;
    DayRandom c;
    a.Seed(12345u);
    b.Seed(12345u);
    c.Seed(54321u);
    std::vector<int> fromA, fromB, fromC;
    // The draws are interleaved, so generators that shared their state would disturb each other
    // and a would no longer match b.
    for (int i = 0; i < 200; ++i) {
        fromA.push_back(a.RandomDay());
        fromB.push_back(b.RandomDay());
        fromC.push_back(c.RandomDay());
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    // Seeding again starts the sequence again.
    a.Seed(12345u);
    std::vector<int> again;
    for (int i = 0; i < 200; ++i)
        again.push_back(a.RandomDay());
    // Compared with b's draws, which were made from the same seed without any reseeding.
    EXPECT_EQ(again, fromB);
}

} // namespace
