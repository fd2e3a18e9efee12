// The start-up's order: the main window's constructor measures no text. Measuring makes the
// toolkit read the font configuration, and the program builds the window while that is
// still being read ahead on another thread (main.cpp waits for it only before the creation
// handler); a reading on the main thread as well would wait for the files all the same.
#include "fixture.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> fontConfigurationReads{0};

} // namespace

// fontconfig's start, counted: the toolkit's font database calls it when it first needs a
// font's measures, as does the reading ahead. The program's own copy of the name takes the
// calls of every library; it hands them on to fontconfig's.
extern "C" int FcInit() {
    ++fontConfigurationReads;
    using Init = int (*)();
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives a plain address
    static const auto real = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "FcInit"));
    return real != nullptr ? real() : 0;
}

namespace quelvar::testing {
namespace {

class StartupOrder : public FormTest {};

TEST_F(StartupOrder, TheWindowsConstructorMeasuresNoText) {
    // In a process of its own, in which nothing has measured text yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int before = fontConfigurationReads;
            form = std::make_unique<TForm1>(services);
            const int inConstructor = fontConfigurationReads - before;
            // The creation handler measures the verse's face: the count sees it.
            form->Create();
            const int inCreation = fontConfigurationReads - before - inConstructor;
            std::fprintf(stderr, "constructor %d, creation %d\n", inConstructor, inCreation);
            std::fflush(stderr);
            std::_Exit(inConstructor == 0 && inCreation > 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "constructor 0, creation [1-9]");
}

} // namespace
} // namespace quelvar::testing
