#include "calendar/clock.h"

#include "os/local_time.h"

#include <chrono>
#include <ctime>

namespace quelvar {

LocalDateTime SystemClock::Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const std::tm local = LocalTime(seconds);
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count();
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(milliseconds)};
}

} // namespace quelvar
