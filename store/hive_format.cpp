#include "store/hive_format.h"

#include "text/ascii.h"
#include "text/cp1252.h"
#include "text/hex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace quelvar {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Hex lists are wrapped so that every line stays shorter than this.
constexpr std::size_t kLineLimit = 80;

// True for the key itself and every key below it.
bool IsSameOrBelow(std::string_view key, std::string_view base) {
    return StartsWithNoCase(key, base) && (key.size() == base.size() || key[base.size()] == '\\');
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimRight(s);
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// 1 to 8 hex digits; nothing for anything else.
std::optional<std::uint32_t> ParseHexNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return value;
}

} // namespace

bool IsValidKeyPath(std::string_view path) {
    if (path.empty())
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('\\', start);
        if (end == start || start == path.size())
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

bool AddKey(HiveData& hive, const std::string& path) {
    return !HasTree(hive, path) && hive.keys.try_emplace(path).second;
}

namespace {

[[noreturn]] void Fail(std::size_t line, const std::string& reason) {
    throw HiveParseError(line, reason);
}

// The character that ends the text's lines: CR in a text that has CRs and no LF at all (as
// old Mac programs write), else LF (a CR before it then belongs to the line, and is a blank
// at its end). So no text read with LF before changes its meaning.
char LineEndOf(std::string_view text) {
    return text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos
               ? '\r'
               : '\n';
}

// The text's lines, one after the other, as views into it; counts them.
class LineReader {
public:
    LineReader(std::string_view text, char end) : text_(text), end_(end) {}
    bool AtEnd() const { return pos_ >= text_.size(); }
    // The next line without its line end (a CR before a LF stays).
    std::string_view Next() {
        const std::size_t rest = text_.size() - pos_;
        const char* begin = text_.data() + pos_;
        const auto* feed = static_cast<const char*>(std::memchr(begin, end_, rest));
        const std::size_t length = feed ? static_cast<std::size_t>(feed - begin) : rest;
        pos_ += feed ? length + 1 : length;
        ++line_;
        return {begin, length};
    }
    // The 1-based number of the line Next gave last.
    std::size_t Line() const { return line_; }
    // Where the next line starts in the text.
    std::size_t Position() const { return pos_; }

    // The character the lines end in.
    char End() const { return end_; }

private:
    std::string_view text_;
    char end_;
    std::size_t pos_ = 0;
    std::size_t line_ = 0;
};

// Reads a quoted string at text[pos] == '"' with the escapes \\ and \" and appends it to
// out; pos ends after the closing quote.
void ParseQuoted(std::string_view text, std::size_t& pos, std::size_t line, std::string& out) {
    ++pos;
    for (;;) {
        std::size_t stop = pos;
        while (stop < text.size() && text[stop] != '"' && text[stop] != '\\')
            ++stop;
        if (stop == text.size())
            break;
        out.append(text.substr(pos, stop - pos));
        pos = stop + 1;
        if (text[stop] == '"')
            return;
        if (pos >= text.size())
            break;
        const char escaped = text[pos++];
        if (escaped != '\\' && escaped != '"')
            Fail(line, "unbekannte Escape-Folge");
        out += escaped;
    }
    Fail(line, "schließendes Anführungszeichen fehlt");
}

// One line's part of a hex list ("01,ff,"), without a continuation backslash. A trailing
// comma is only allowed when the list goes on in the next line.
void ParseHexSegment(std::string_view segment, std::size_t line, bool continues, std::string& out) {
    segment = Trim(segment);
    if (segment.empty())
        return;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = segment.find(',', start);
        const bool last = comma == std::string_view::npos;
        const std::string_view token =
            Trim(segment.substr(start, last ? std::string_view::npos : comma - start));
        if (token.empty()) {
            if (last && continues && start > 0)
                return;
            Fail(line, "ungültige Hex-Daten");
        }
        const auto byte = token.size() <= 2 ? ParseHexNumber(token) : std::nullopt;
        if (!byte)
            Fail(line, "ungültige Hex-Daten");
        out += static_cast<char>(*byte);
        if (last)
            return;
        start = comma + 1;
    }
}

// "hex:…" or "hex(N):…" after its "hex", with the lines that continue it. Gives the end of
// the list's last line in the text.
const char* ParseHexData(std::string_view rest, LineReader& lines, RegValue& value) {
    value.type = kRegBinary;
    if (rest.starts_with('(')) {
        const std::size_t close = rest.find(')');
        const auto type = close == std::string_view::npos
                              ? std::nullopt
                              : ParseHexNumber(rest.substr(1, close - 1));
        if (!type)
            Fail(lines.Line(), "ungültiger Datentyp");
        value.type = *type;
        rest.remove_prefix(close + 1);
    }
    if (!rest.starts_with(':'))
        Fail(lines.Line(), "':' fehlt");
    rest.remove_prefix(1);
    for (;;) {
        std::string_view segment = TrimRight(rest);
        const bool continues = segment.ends_with('\\');
        const char* end = segment.data() + segment.size();
        if (continues)
            segment.remove_suffix(1);
        ParseHexSegment(segment, lines.Line(), continues, value.data);
        if (!continues)
            return end;
        if (lines.AtEnd())
            Fail(lines.Line(), "Fortsetzungszeile fehlt");
        rest = lines.Next();
    }
}

// The data after the '=' of a value line: "text", dword:…, hex…. Gives the end of the
// value's last line in the text.
const char* ParseData(std::string_view data, LineReader& lines, RegValue& value) {
    if (data.starts_with('"')) {
        std::size_t end = 0;
        value.type = kRegSz;
        value.data.reserve(data.size() - 1);
        ParseQuoted(data, end, lines.Line(), value.data);
        if (end != data.size())
            Fail(lines.Line(), "Zeichen nach dem Text");
        value.data += '\0';
        return data.data() + data.size();
    }
    if (StartsWithNoCase(data, "dword:")) {
        const auto number = ParseHexNumber(data.substr(6));
        if (!number)
            Fail(lines.Line(), "ungültiger DWORD-Wert");
        value.type = kRegDword;
        for (int shift = 0; shift < 32; shift += 8)
            value.data += static_cast<char>((*number >> shift) & 0xFF);
        return data.data() + data.size();
    }
    if (StartsWithNoCase(data, "hex"))
        return ParseHexData(data.substr(3), lines, value);
    if (data == "-")
        Fail(lines.Line(), "Löschen von Werten wird nicht unterstützt");
    Fail(lines.Line(), "unbekannte Datenart");
}

bool IsLowerHex(std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool IsQuotable(const RegValue& value);

// True when the program would write the value's line just as it stands: "name"=… or @=…
// without blanks, quoted text that a quoted line keeps, DWORD with eight small hex digits.
// Hex lists are never taken as written in that form (their wrapping is the writer's own).
bool IsOwnForm(std::string_view line, std::size_t equals, std::string_view data,
               const std::string& name, const RegValue& value) {
    if (data.data() != line.data() + equals + 1 || (name.empty() && line.front() == '"'))
        return false;
    if (line[equals - 1] != '"' && line[equals - 1] != '@')
        return false;
    if (data.front() == '"')
        return IsQuotable(value);
    return data.size() == 14 && data.starts_with("dword:") && IsLowerHex(data.substr(6));
}

// One value line (and the lines continuing it): its name and its value.
struct ParsedEntry {
    std::string name;
    RegValue value;
};

// Reads the value line into entry, whose strings keep their room from the line before.
// With keepWrittenForm, a line the program would write otherwise is kept in writtenAs.
void ParseEntry(std::string_view line, LineReader& lines, ParsedEntry& entry,
                bool keepWrittenForm) {
    entry.name.clear();
    entry.value.data.clear();
    entry.value.writtenAs.clear();
    std::size_t pos = 0;
    if (line.front() == '@')
        pos = 1;
    else if (line.front() == '"')
        ParseQuoted(line, pos, lines.Line(), entry.name);
    else
        Fail(lines.Line(), "unverständliche Zeile");
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    if (pos >= line.size() || line[pos] != '=')
        Fail(lines.Line(), "'=' fehlt");
    const std::string_view data = Trim(line.substr(pos + 1));
    const char* end = ParseData(data, lines, entry.value);
    if (keepWrittenForm && !IsOwnForm(line, pos, data, entry.name, entry.value))
        entry.value.writtenAs.assign(line.data(), end);
}

// Checks the text line by line and hands each section and value to the sink:
//   sink.LinesEnd(LineEnd)                         after the header
//   sink.Section(path, line start, body start)     for each [HKEY_CURRENT_USER\path]
//   sink.Value(ParsedEntry&)                       for each value; may take its strings
//   sink.End(text end)                             after the last line
//   sink.KeepsWrittenForm()                        whether values need their written form
template <class Sink>
class HiveParser {
public:
    HiveParser(std::string_view text, Sink& sink)
        : text_(text), lines_(text, LineEndOf(text)), sink_(sink) {}

    void Run() {
        const std::string_view header = lines_.AtEnd() ? std::string_view() : lines_.Next();
        if (Trim(header) != kHeader)
            Fail(1, "Kopfzeile REGEDIT4 fehlt");
        sink_.LinesEnd(lines_.End() == '\r'     ? LineEnd::kCr
                       : header.ends_with('\r') ? LineEnd::kCrLf
                                                : LineEnd::kLf);
        bool inSection = false;
        while (!lines_.AtEnd()) {
            const std::string_view line = Trim(lines_.Next());
            if (line.empty() || line.front() == ';')
                continue;
            if (line.front() == '[') {
                sink_.Section(SectionPath(line), line.data(), text_.data() + lines_.Position());
                inSection = true;
                continue;
            }
            if (!inSection)
                Fail(lines_.Line(), "Wert vor dem ersten Schlüssel");
            ParseEntry(line, lines_, entry_, sink_.KeepsWrittenForm());
            sink_.Value(entry_);
        }
        sink_.End(text_.data() + text_.size());
    }

private:
    // The key path of a section line.
    std::string_view SectionPath(std::string_view line) const {
        const std::size_t lineNo = lines_.Line();
        if (line.back() != ']' || line.size() < 2)
            Fail(lineNo, "']' fehlt");
        const std::string_view inner = line.substr(1, line.size() - 2);
        if (inner.starts_with('-'))
            Fail(lineNo, "Löschen von Schlüsseln wird nicht unterstützt");
        if (!StartsWithNoCase(inner, kRoot) ||
            (inner.size() > kRoot.size() && inner[kRoot.size()] != '\\'))
            Fail(lineNo, "Schlüssel außerhalb von HKEY_CURRENT_USER");
        if (inner.size() == kRoot.size())
            Fail(lineNo, "Werte direkt in HKEY_CURRENT_USER werden nicht unterstützt");
        const std::string_view path = inner.substr(kRoot.size() + 1);
        if (!IsValidKeyPath(path))
            Fail(lineNo, "leerer Schlüsselname");
        return path;
    }

    std::string_view text_;
    LineReader lines_;
    Sink& sink_;
    ParsedEntry entry_;
};

// Builds the tree of keys and values.
class TreeSink {
public:
    static bool KeepsWrittenForm() { return true; }

    void LinesEnd(LineEnd end) { hive_.lineEnd = end; }

    void Section(std::string_view path, const char* /*lineStart*/, const char* /*bodyStart*/) {
        // Sections mostly follow each other in order: the key then goes in at the end.
        current_ = &hive_.keys.try_emplace(hive_.keys.end(), std::string(path))->second;
    }

    void Value(ParsedEntry& entry) {
        current_->values.insert_or_assign(current_->values.end(), std::move(entry.name),
                                          std::move(entry.value));
    }

    void End(const char* /*textEnd*/) {}

    HiveData TakeHive() { return std::move(hive_); }

private:
    HiveData hive_;
    RegKey* current_ = nullptr;
};

// Notes where each section stands; with a tree, builds that as well.
class IndexSink {
public:
    // The tree needs the written form; the index alone does not.
    bool KeepsWrittenForm() const { return tree_ != nullptr; }

    IndexSink(std::string_view text, std::vector<HiveIndexSection>& sections, HiveData* tree)
        : text_(text), sections_(sections), tree_(tree) {}

    void LinesEnd(LineEnd end) {
        if (tree_)
            treeSink_.LinesEnd(end);
    }

    void Section(std::string_view path, const char* lineStart, const char* bodyStart) {
        CloseSection(lineStart);
        if (!sections_.empty() && sorted_ && CompareNoCase(PathOf(sections_.back()), path) > 0)
            sorted_ = false;
        sections_.push_back({Offset(path.data()), static_cast<std::uint32_t>(path.size()),
                             Offset(bodyStart), 0});
        if (tree_)
            treeSink_.Section(path, lineStart, bodyStart);
    }

    void Value(ParsedEntry& entry) {
        hasValues_ = true;
        if (tree_)
            treeSink_.Value(entry);
    }

    void End(const char* textEnd) {
        CloseSection(textEnd);
        if (tree_)
            *tree_ = treeSink_.TakeHive();
    }

    bool Sorted() const { return sorted_; }
    bool HasValues() const { return hasValues_; }

private:
    std::uint32_t Offset(const char* at) const {
        return static_cast<std::uint32_t>(at - text_.data());
    }
    std::string_view PathOf(const HiveIndexSection& section) const {
        return text_.substr(section.pathAt, section.pathSize);
    }
    void CloseSection(const char* end) {
        if (!sections_.empty())
            sections_.back().bodyEnd = Offset(end);
    }

    std::string_view text_;
    std::vector<HiveIndexSection>& sections_;
    HiveData* tree_;
    TreeSink treeSink_;
    bool sorted_ = true;
    bool hasValues_ = false;
};

// True when the value's line as written (its lines ending in lineEnd) still gives this name
// and value.
bool WrittenFormHolds(const std::string& name, const RegValue& value, char lineEnd) {
    LineReader lines(value.writtenAs, lineEnd);
    try {
        // The parser sees the first line as trimmed, wherever it stands.
        const std::string_view first = Trim(lines.Next());
        if (first.empty())
            return false;
        ParsedEntry entry;
        ParseEntry(first, lines, entry, false);
        return lines.AtEnd() && entry.name == name && entry.value == value;
    } catch (const HiveParseError&) {
        return false;
    }
}

// A REG_SZ value can be written as "text" when the text survives a line of the file
// unchanged: one final NUL, no other NUL, no line breaks or other control characters,
// valid UTF-8.
bool IsQuotable(const RegValue& value) {
    if (value.type != kRegSz || value.data.empty() || value.data.back() != '\0')
        return false;
    const std::string_view text(value.data.data(), value.data.size() - 1);
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F)
            return false;
    }
    return IsValidUtf8(text);
}

std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

void AppendHexList(std::string& out, std::string line, std::string_view bytes,
                   std::string_view eol) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const bool more = i + 1 < bytes.size();
        std::string token = HexByte(b);
        if (more)
            token += ',';
        // Room for the token and, when more follows, a continuation backslash.
        // A fresh continuation line ("  ") takes the token in any case.
        if (line.size() + token.size() + (more ? 1 : 0) >= kLineLimit && line.size() > 2) {
            out += line;
            out += '\\';
            out += eol;
            line = "  ";
        }
        line += token;
    }
    out += line;
    out += eol;
}

std::string HexPrefix(std::uint32_t type) {
    if (type == kRegBinary)
        return "hex:";
    std::string digits;
    do {
        digits.insert(digits.begin(), HexDigitOf(type));
        type >>= 4;
    } while (type != 0);
    return "hex(" + digits + "):";
}

} // namespace

const RegKey* FindKey(const HiveData& hive, const std::string& path) {
    const auto it = hive.keys.find(path);
    return it == hive.keys.end() ? nullptr : &it->second;
}

const RegValue* FindValue(const HiveData& hive, const std::string& path, const std::string& name) {
    const RegKey* key = FindKey(hive, path);
    if (!key)
        return nullptr;
    const auto it = key->values.find(name);
    return it == key->values.end() ? nullptr : &it->second;
}

namespace {

// True when a key below the path has an entry: the keys below it sort together, from the
// first one not before "path\" on.
bool HasKeyBelow(const HiveData& hive, const std::string& path) {
    const std::string below = path + '\\';
    const auto first = hive.keys.lower_bound(below);
    return first != hive.keys.end() && StartsWithNoCase(first->first, below);
}

// An entry that says nothing of its own: no values, and a key below it implies it.
bool IsImplied(const HiveData& hive, const std::string& path, const RegKey& key) {
    return key.values.empty() && HasKeyBelow(hive, path);
}

} // namespace

bool HasTree(const HiveData& hive, const std::string& path) {
    return hive.keys.contains(path) || HasKeyBelow(hive, path);
}

bool HiveData::operator==(const HiveData& other) const {
    auto a = keys.begin();
    auto b = other.keys.begin();
    for (;;) {
        while (a != keys.end() && IsImplied(*this, a->first, a->second))
            ++a;
        while (b != other.keys.end() && IsImplied(other, b->first, b->second))
            ++b;
        if (a == keys.end() || b == other.keys.end())
            return a == keys.end() && b == other.keys.end();
        if (a->first != b->first || a->second != b->second)
            return false;
        ++a;
        ++b;
    }
}

bool RemoveTree(HiveData& hive, const std::string& path) {
    bool removed = false;
    for (auto it = hive.keys.begin(); it != hive.keys.end();) {
        if (IsSameOrBelow(it->first, path)) {
            it = hive.keys.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // The parent stays, also where only the removed key implied it.
    if (const std::size_t cut = path.rfind('\\'); removed && cut != std::string::npos)
        AddKey(hive, path.substr(0, cut));
    return removed;
}

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    return CompareNoCase(a, b) < 0;
}

HiveParseError::HiveParseError(std::size_t line, const std::string& reason)
    : std::runtime_error("Zeile " + std::to_string(line) + ": " + reason), line_(line) {}

HiveData ParseHive(std::string_view text) {
    if (text.starts_with(kBom))
        text.remove_prefix(kBom.size());
    TreeSink sink;
    HiveParser(text, sink).Run();
    return sink.TakeHive();
}

HiveIndex HiveIndex::Build(std::string text, HiveData* tree) {
    HiveIndex index;
    index.text_ = std::move(text);
    if (index.text_.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("hive text too long for an index");
    std::string_view view(index.text_);
    if (view.starts_with(kBom))
        view.remove_prefix(kBom.size());
    // Room for as many sections as the text could hold ("[HKEY_CURRENT_USER\\x]" and a line
    // feed each): only what is filled is ever touched, and nothing is copied as it grows.
    index.sections_.reserve(view.size() / (kRoot.size() + 5) + 1);
    index.lineEnd_ = LineEndOf(view);
    IndexSink sink(index.text_, index.sections_, tree);
    HiveParser(view, sink).Run();
    index.hasValues_ = sink.HasValues();
    if (!sink.Sorted())
        std::stable_sort(index.sections_.begin(), index.sections_.end(),
                         [&index](const Section& a, const Section& b) {
                             return CompareNoCase(index.PathOf(a), index.PathOf(b)) < 0;
                         });
    return index;
}

std::string_view HiveIndex::PathOf(const Section& section) const {
    return std::string_view(text_).substr(section.pathAt, section.pathSize);
}

std::vector<HiveIndexSection>::const_iterator HiveIndex::LowerBound(std::string_view path) const {
    return std::partition_point(sections_.begin(), sections_.end(), [&](const Section& section) {
        return CompareNoCase(PathOf(section), path) < 0;
    });
}

bool HiveIndex::HasKey(std::string_view path) const {
    const auto same = LowerBound(path);
    if (same != sections_.end() && EqualNoCase(PathOf(*same), path))
        return true;
    // The keys below it sort together, from the first one not before "path\" on.
    const std::string below = std::string(path) + '\\';
    const auto first = LowerBound(below);
    return first != sections_.end() && StartsWithNoCase(PathOf(*first), below);
}

std::optional<RegValue> HiveIndex::Value(std::string_view path, std::string_view name) const {
    std::optional<RegValue> found;
    ParsedEntry entry;
    for (auto it = LowerBound(path); it != sections_.end() && EqualNoCase(PathOf(*it), path);
         ++it) {
        // The text was checked when the index was built: no line here can fail.
        LineReader lines(std::string_view(text_).substr(it->bodyAt, it->bodyEnd - it->bodyAt),
                         lineEnd_);
        while (!lines.AtEnd()) {
            const std::string_view line = Trim(lines.Next());
            if (line.empty() || line.front() == ';')
                continue;
            ParseEntry(line, lines, entry, false);
            if (EqualNoCase(entry.name, name))
                found = entry.value;
        }
    }
    return found;
}

namespace {

// The value's line(s) in the program's own form, or as another program wrote them.
void AppendValue(std::string& out, const std::string& name, const RegValue& value,
                 std::string_view eol) {
    if (HasLineBreak(name))
        throw std::invalid_argument("Wertname kann nicht gespeichert werden: " + name);
    if (!value.writtenAs.empty() && WrittenFormHolds(name, value, eol.back())) {
        out += value.writtenAs;
        out += eol;
        return;
    }
    std::string line = name.empty() ? std::string("@") : Quote(name);
    line += '=';
    if (IsQuotable(value)) {
        out += line;
        out += Quote(std::string_view(value.data).substr(0, value.data.size() - 1));
        out += eol;
    } else if (value.type == kRegDword && value.data.size() == 4) {
        std::uint32_t number = 0;
        for (int k = 3; k >= 0; --k)
            number = (number << 8) | static_cast<unsigned char>(value.data[k]);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(number));
        out += line;
        out += "dword:";
        out += digits;
        out += eol;
    } else {
        AppendHexList(out, line + HexPrefix(value.type), value.data, eol);
    }
}

} // namespace

std::string SerializeHive(const HiveData& hive) {
    const std::string_view eol = hive.lineEnd == LineEnd::kCrLf ? "\r\n"
                                 : hive.lineEnd == LineEnd::kCr ? "\r"
                                                                : "\n";
    std::string out(kHeader);
    out += eol;
    out += eol;
    for (const auto& [path, key] : hive.keys) {
        if (!IsValidKeyPath(path) || HasLineBreak(path))
            throw std::invalid_argument("Schlüssel kann nicht gespeichert werden: " + path);
        if (IsImplied(hive, path, key))
            continue; // its section would repeat what a key below it says
        out += '[';
        out += kRoot;
        out += '\\';
        out += path;
        out += ']';
        out += eol;
        for (const auto& [name, value] : key.values)
            AppendValue(out, name, value, eol);
        out += eol;
    }
    return out;
}

} // namespace quelvar
