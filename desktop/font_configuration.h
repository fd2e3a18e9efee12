#pragma once
// The system's font configuration, read ahead on a thread of its own.
//
// The first text that a window measures makes the toolkit read the font configuration
// (on Linux fontconfig's files and caches, some ten milliseconds), on the main thread,
// while the window waits. Read ahead, it goes on beside the building of the window.
//
// Started only once the application object exists: the reading looks at the environment
// (HOME, XDG_CONFIG_HOME, ...), and the toolkit's start changes it (it takes
// DESKTOP_STARTUP_ID out); reading and changing the environment at once is not safe.
#include <functional>
#include <thread>

namespace quelvar {

class FontConfigurationAhead {
public:
    // Starts reading the system's configuration: fontconfig's on Linux; on Windows there
    // is nothing to read ahead (the toolkit asks the system's font service as it goes).
    FontConfigurationAhead();
    // Runs `read` on a thread of its own; none when it is empty.
    explicit FontConfigurationAhead(std::function<void()> read);
    // Waits for the reading.
    ~FontConfigurationAhead();
    FontConfigurationAhead(const FontConfigurationAhead&) = delete;
    FontConfigurationAhead& operator=(const FontConfigurationAhead&) = delete;

    // Returns once the reading is done, before the first text is measured.
    void Wait();

private:
    std::thread thread_;
};

} // namespace quelvar
