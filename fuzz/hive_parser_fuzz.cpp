// Feeds arbitrary bytes to the hive reader. Whatever it accepts must survive being written
// and read back unchanged, and the lookup index must refuse and find just what the tree
// does.
#include "store/hive_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Abort(const char* what, const std::string& text) {
    std::fprintf(stderr, "hive_parser_fuzz: %s\n--- written text ---\n%s\n--- end ---\n", what,
                 text.c_str());
    std::abort();
}

// The line the index refuses the text at; 0 when it takes it.
std::size_t IndexRefusal(std::string_view input, quelvar::HiveIndex& index) {
    try {
        index = quelvar::HiveIndex::Build(std::string(input));
        return 0;
    } catch (const quelvar::HiveParseError& error) {
        return error.Line();
    }
}

void ExpectIndexAgrees(const quelvar::HiveData& hive, const quelvar::HiveIndex& index,
                       const std::string& input) {
    bool anyValue = false;
    for (const auto& [path, key] : hive.keys) {
        if (!index.HasKey(path))
            Abort("index misses a key", input);
        // The key's parent part with other case, and a name below it, as probes.
        std::string other = path;
        for (char& c : other)
            c = static_cast<char>(c ^ 0x20);
        if (index.HasKey(other) != quelvar::HasTree(hive, other))
            Abort("index and tree differ on a probe key", input);
        if (index.HasKey(path + "\\x") != quelvar::HasTree(hive, path + "\\x"))
            Abort("index and tree differ on a key below", input);
        for (const auto& [name, value] : key.values) {
            anyValue = true;
            const auto found = index.Value(path, name);
            if (!found || !(*found == value))
                Abort("index gives another value", input);
        }
    }
    if (index.HasValues() != anyValue)
        Abort("index and tree differ on whether values are there", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    quelvar::HiveData hive;
    quelvar::HiveIndex index;
    const std::size_t indexRefusal = IndexRefusal(input, index);
    try {
        hive = quelvar::ParseHive(input);
    } catch (const quelvar::HiveParseError& error) {
        // Refused input is fine; the message must name a line within the text.
        // Lines end in LF, or in CR in a text without any LF.
        const char end = input.find('\n') == std::string_view::npos ? '\r' : '\n';
        std::size_t lines = 1;
        for (char c : input)
            lines += c == end;
        if (error.Line() == 0 || error.Line() > lines)
            Abort("parse error names a line outside the text", error.what());
        if (indexRefusal != error.Line())
            Abort("the index refuses the text elsewhere", std::string(input));
        return 0;
    }
    if (indexRefusal != 0)
        Abort("the index refuses a text the tree takes", std::string(input));
    ExpectIndexAgrees(hive, index, std::string(input));

    std::string written;
    try {
        written = quelvar::SerializeHive(hive);
    } catch (const std::invalid_argument&) {
        return 0; // a name the format cannot write (a line break in it)
    }

    quelvar::HiveData again;
    try {
        again = quelvar::ParseHive(written);
    } catch (const quelvar::HiveParseError& error) {
        Abort(error.what(), written);
    }
    if (again != hive)
        Abort("hive read back differs from the one written", written);
    return 0;
}
