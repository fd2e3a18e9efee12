#pragma once
// The registry hive's data and its file format: REGEDIT4 text.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar {

enum RegType : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
};

// One value as the registry holds it: its type and its raw data. A REG_SZ or
// REG_EXPAND_SZ value's data is its UTF-8 text followed by its terminating NUL.
struct RegValue {
    std::uint32_t type = kRegSz;
    std::string data;
    // The value's line(s) as another program wrote them, where the program's own form would
    // differ (Latin-1 text, blanks around '=', short DWORD digits, hex lists): written back
    // unchanged as long as they still say what type and data say. Not part of the value.
    std::string writtenAs {};
    bool operator==(const RegValue& other) const {
        return type == other.type && data == other.data;
    }
};

// Key and value names compare without regard to ASCII case, as in the registry.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// One key: its values by name. Keys are stored by their full path below
// HKEY_CURRENT_USER ("Software\Quelvar\Design"). A key's parents exist with it without
// entries of their own (as in the file, where a section implies its parents): storing each
// parent by its full path would grow with the square of the depth.
struct RegKey {
    std::map<std::string, RegValue, NoCaseLess> values;
    bool operator==(const RegKey&) const = default;
};

// How a file's lines end: LF, CR LF (as a Windows program writes them) or CR alone (as old
// Mac programs do).
enum class LineEnd { kLf, kCrLf, kCr };

struct HiveData {
    // The keys with a section or an entry of their own; see HasTree for whether a key is
    // there.
    std::map<std::string, RegKey, NoCaseLess> keys;
    // How the file's lines end; saved the same way. How the file is written, not part of
    // its content.
    LineEnd lineEnd = LineEnd::kLf;
    // The same keys and values: an entry without values for a key that a key below it
    // implies anyway makes no difference.
    bool operator==(const HiveData& other) const;
};

// The file's text could not be read as a hive; the message names the line.
class HiveParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The message becomes "Zeile <line>: <reason>".
    HiveParseError(std::size_t line, const std::string& reason);
    // The 1-based line of the fault; 0 when not known.
    std::size_t Line() const { return line_; }

private:
    std::size_t line_ = 0;
};

// REGEDIT4 text (UTF-8): "REGEDIT4", blank line, then [HKEY_CURRENT_USER\path] sections
// with "name"="text", "name"=dword:0000002a, "name"=hex:01,02, "name"=hex(N):... lines;
// @ is the default value. Comments (;) and blank lines are allowed; long hex lines may be
// continued with a trailing backslash. Keys outside HKEY_CURRENT_USER are an error.
// Lines end in LF or CR LF, or in CR alone in a text without any LF. One pass over the text.
HiveData ParseHive(std::string_view text);

// Where one section of a hive's text stands in it: its key path, and the lines after its
// header up to the next section.
struct HiveIndexSection {
    std::uint32_t pathAt = 0;
    std::uint32_t pathSize = 0;
    std::uint32_t bodyAt = 0;
    std::uint32_t bodyEnd = 0;
};

// A hive as read for looking things up: the file's text and where each key's section
// stands in it. Building it checks the whole text as ParseHive does (the same errors) but
// takes no value apart and makes no node per key, so a large file of other programs' keys
// costs one pass and one list; a value is read from its section when it is asked for.
class HiveIndex {
public:
    // An empty hive.
    HiveIndex() = default;
    // Throws HiveParseError as ParseHive does, and std::length_error for a text of 4 GiB or
    // more. With tree, the same pass also fills it with what ParseHive would give.
    static HiveIndex Build(std::string text, HiveData* tree = nullptr);

    // True when the key is there: a section of its own or of a key below it.
    bool HasKey(std::string_view path) const;
    // The value as the hive holds it (without its written form); the last one of that
    // name when the key's sections name it more than once.
    std::optional<RegValue> Value(std::string_view path, std::string_view name) const;
    // True when any key holds a value.
    bool HasValues() const { return hasValues_; }

private:
    using Section = HiveIndexSection;
    std::string_view PathOf(const Section& section) const;
    // The first section whose path does not sort before path.
    std::vector<Section>::const_iterator LowerBound(std::string_view path) const;

    std::string text_;
    // The character that ends the text's lines.
    char lineEnd_ = '\n';
    // Sorted by path without regard to case; sections of one key in the order of the text.
    std::vector<Section> sections_;
    bool hasValues_ = false;
};

// Throws std::invalid_argument for a hive the format cannot hold: a name with a line
// break, or a key path that is empty or has an empty part. Values read from a file keep
// the form they were written in there; lines end as the hive's did. Each key is written
// once, and a key without values only when no key below it implies it: the text grows
// with the hive, never with the square of a key's depth.
std::string SerializeHive(const HiveData& hive);

// A key path below HKEY_CURRENT_USER: not empty, no empty part (so no leading, trailing
// or doubled backslash).
bool IsValidKeyPath(std::string_view path);
// Adds the key (and so its parents) unless it is there already; true when it was added.
bool AddKey(HiveData& hive, const std::string& path);
// The key's own entry; none for a key that has none (one only implied by a key below it).
const RegKey* FindKey(const HiveData& hive, const std::string& path);
const RegValue* FindValue(const HiveData& hive, const std::string& path, const std::string& name);
// True when the key or anything below it is there: whether the key exists.
bool HasTree(const HiveData& hive, const std::string& path);
// Removes the key and everything below it, never its parent; true when anything was
// removed.
bool RemoveTree(HiveData& hive, const std::string& path);

} // namespace quelvar
