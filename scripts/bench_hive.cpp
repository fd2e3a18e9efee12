// Times the settings hive as the program uses it: each setting write and read goes through
// the settings helpers (one key opened per call, the whole file loaded, and for a write saved
// atomically with fsync under the lock). Built and run by scripts/bench.
//
//   bench_hive <folder> [count]     times <count> (1000) writes and reads in <folder>
//   bench_hive --seed <file>        writes the settings of a user who has run Quelvar before
//   bench_hive --seed-large <file> <keys>
//                                   the same, in a settings file that also holds <keys> keys
//                                   of other programs (one value each)
//   bench_hive --save-scaling <folder>
//                                   times a save (WriteLeft) in settings files of 1 to 8 MiB:
//                                   one key ever deeper, and ever more keys whose parents
//                                   have no sections; prints the time per MiB of each
//   bench_hive --parse <file> [rounds]
//                                   times the parser alone on the file's text, <rounds> (50)
//                                   times after one warm-up, and prints its rate; then the
//                                   same for the lookup index a start-up builds
#include "store/registry.h"
#include "settings/settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using quelvar::HiveStore;

struct Summary {
    double mean = 0, median = 0, p95 = 0, max = 0, min = 0; // microseconds
};

Summary Summarize(std::vector<double> us) {
    Summary s;
    if (us.empty())
        return s;
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us)
        sum += v;
    s.mean = sum / static_cast<double>(us.size());
    s.median = us[us.size() / 2];
    s.p95 = us[std::min(us.size() - 1, us.size() * 95 / 100)];
    s.min = us.front();
    s.max = us.back();
    return s;
}

template <typename F>
std::vector<double> Time(int count, F&& operation) {
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        operation(i);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return us;
}

void Print(const char* name, const Summary& s) {
    // One line per operation for scripts/bench to pick up.
    std::printf("%s mean_us=%.1f median_us=%.1f p95_us=%.1f max_us=%.1f\n", name, s.mean, s.median,
                s.p95, s.max);
}

// The values a user has after moving the window and choosing a design.
void Seed(HiveStore& hive) {
    quelvar::WriteLeft(hive, "WertLeft", "200");
    quelvar::WriteTop(hive, "WertTop", "150");
    quelvar::WriteDesign(hive, "Nr", "1");
    quelvar::WriteLernmodus(hive, "Nr", "0");
}

// Times one reader of the text, again and again; what it built is dropped outside the timed
// part.
template <class Read>
Summary TimeReader(const std::string& text, int rounds, Read read) {
    std::vector<double> us;
    for (int i = 0; i <= rounds; ++i) {
        const auto start = Clock::now();
        auto built = read(text);
        const double took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (i > 0) // the first round warms the caches and the allocator
            us.push_back(took);
    }
    return Summarize(us);
}

void PrintRate(const char* label, const std::string& text, std::size_t keys, const Summary& s) {
    // Bytes per microsecond are megabytes (10^6) per second.
    std::printf("%s bytes=%zu keys=%zu median_us=%.1f min_us=%.1f mb_per_s=%.1f\n", label,
                text.size(), keys, s.median, s.min, static_cast<double>(text.size()) / s.median);
}

// The parser that builds the whole tree (what a change reads), then the index a start-up
// reads its settings from.
int TimeParser(const char* file, int rounds) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bench_hive: %s cannot be read\n", file);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t keys = quelvar::ParseHive(text).keys.size();
    PrintRate("parse", text, keys, TimeReader(text, rounds, [](const std::string& t) {
                  return std::make_unique<quelvar::HiveData>(quelvar::ParseHive(t));
              }));
    PrintRate("index", text, keys, TimeReader(text, rounds, [](const std::string& t) {
                  return std::make_unique<quelvar::HiveIndex>(quelvar::HiveIndex::Build(t));
              }));
    return 0;
}

// A settings file of about the size: one key as deep as fits, or as many keys as fit, each
// below a parent of its own that has no section.
quelvar::HiveData ScalingHive(bool deep, std::size_t bytes) {
    quelvar::HiveData data;
    if (deep) {
        std::string path = "Software\\Tief";
        while (path.size() + 2 < bytes)
            path += "\\k";
        data.keys[path].values["Tief"] = {quelvar::kRegSz, std::string("unten\0", 6)};
        return data;
    }
    // "[HKEY_CURRENT_USER\000000\x]" and a blank line: 30 bytes.
    char name[24];
    for (std::size_t k = 0; k < bytes / 30; ++k) {
        std::snprintf(name, sizeof name, "%06zx\\x", k);
        data.keys.try_emplace(data.keys.end(), name);
    }
    return data;
}

// Each file is made through the store; then the median of a few saves of one value in it.
int TimeSaves(const std::filesystem::path& folder) {
    for (const bool deep : {true, false}) {
        for (std::size_t mib = 1; mib <= 8; mib *= 2) {
            const std::filesystem::path file = folder / (std::to_string(mib) + ".reg");
            HiveStore hive(file);
            quelvar::HiveData data = ScalingHive(deep, mib << 20);
            if (!hive.Modify([&](quelvar::HiveData& h) {
                    h = std::move(data);
                    return true;
                }))
                return 1;
            const auto bytes = std::filesystem::file_size(file);
            const Summary s = Summarize(
                Time(5, [&](int i) { quelvar::WriteLeft(hive, "WertLeft", std::to_string(i)); }));
            const double mibs = static_cast<double>(bytes) / (1 << 20);
            std::printf("save kind=%s bytes=%ju median_us=%.1f us_per_mib=%.1f\n",
                        deep ? "deep" : "sections", static_cast<std::uintmax_t>(bytes), s.median,
                        s.median / mibs);
            std::filesystem::remove(file);
        }
    }
    return 0;
}

// A whole number from low to high given on the command line; none for anything else.
std::optional<long> NumberInRange(const char* text, long low, long high) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--parse") {
        int rounds = 50;
        if (argc == 4) {
            const std::optional<long> given = NumberInRange(argv[3], 1, 100000);
            if (!given) {
                std::fprintf(stderr, "bench_hive: the rounds must be a number from 1 to 100000\n");
                return 2;
            }
            rounds = static_cast<int>(*given);
        }
        try {
            return TimeParser(argv[2], rounds);
        } catch (const quelvar::HiveParseError& e) {
            std::fprintf(stderr, "bench_hive: %s: %s\n", argv[2], e.what());
            return 1;
        }
    }
    if (argc == 3 && std::string(argv[1]) == "--save-scaling")
        return TimeSaves(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--seed-large") {
        quelvar::HiveData data;
        const std::optional<long> keys = NumberInRange(argv[3], 0, 10000000);
        if (!keys) {
            std::fprintf(stderr, "bench_hive: the key count must be a number from 0 to 10000000\n");
            return 2;
        }
        for (long k = 0; k < *keys; ++k) {
            const std::string path = "Software\\Viele\\Schluessel" + std::to_string(k);
            quelvar::AddKey(data, path);
            data.keys[path].values["Wert"] = {quelvar::kRegSz, std::to_string(k) + '\0'};
        }
        HiveStore hive(argv[2]);
        if (!hive.Modify([&](quelvar::HiveData& h) {
                h = data;
                return true;
            }))
            return 1;
        Seed(hive);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--seed") {
        HiveStore hive(argv[2]);
        Seed(hive);
        return 0;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_hive <folder> [count] | bench_hive --seed <file>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    int count = 1000;
    if (argc == 3) {
        const std::optional<long> given = NumberInRange(argv[2], 1, 1000000);
        if (!given) {
            std::fprintf(stderr, "bench_hive: the count must be a number from 1 to 1000000\n");
            return 2;
        }
        count = static_cast<int>(*given);
    }
    HiveStore hive(folder / "quelvar" / "registry.reg");
    Seed(hive);

    const char* designs[] = {"1", "2", "3", "4", "5", "6"};
    const auto writes = Time(count, [&](int i) { quelvar::WriteDesign(hive, "Nr", designs[i % 6]); });
    std::size_t seen = 0;
    // A read at start-up is the check that the value is there, then the read itself.
    const auto reads = Time(count, [&](int) {
        if (quelvar::DesignValueExists(hive, "Nr"))
            seen += quelvar::ReadSetting(hive, quelvar::kDesignKey, "Nr").size();
    });
    const auto plainReads = Time(count, [&](int) {
        seen += quelvar::ReadSetting(hive, quelvar::kDesignKey, "Nr").size();
    });
    if (seen != 2 * static_cast<std::size_t>(count)) {
        std::fprintf(stderr, "bench_hive: the written value did not read back\n");
        return 1;
    }
    std::printf("hive_file_bytes=%ju\n",
                static_cast<std::uintmax_t>(std::filesystem::file_size(hive.Path())));
    Print("write", Summarize(writes));
    Print("read", Summarize(reads));
    Print("read_only", Summarize(plainReads));
    return 0;
}
