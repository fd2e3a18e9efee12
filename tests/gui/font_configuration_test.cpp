// The font configuration read ahead: on a thread of its own, waited for before the first
// text and at the end.
#include "desktop/font_configuration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quelvar {
namespace {

using namespace std::chrono_literals;

// A reading that takes a while and notes where and whether it ran.
struct SlowReading {
    std::atomic<bool> done{false};
    std::thread::id thread;
    std::function<void()> Read() {
        return [this] {
            thread = std::this_thread::get_id();
            std::this_thread::sleep_for(50ms);
            done = true;
        };
    }
};

TEST(FontConfigurationAhead, ReadsOnAThreadOfItsOwnAndWaitWaitsForIt) {
    SlowReading reading;
    FontConfigurationAhead ahead(reading.Read());
    ahead.Wait();
    EXPECT_TRUE(reading.done);
    EXPECT_NE(reading.thread, std::this_thread::get_id());
    ahead.Wait(); // once more: nothing left to wait for
}

TEST(FontConfigurationAhead, TheEndWaitsForTheReading) {
    SlowReading reading;
    {
        const FontConfigurationAhead ahead(reading.Read());
    }
    EXPECT_TRUE(reading.done);
}

} // namespace
} // namespace quelvar
