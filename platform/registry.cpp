#include "registry.h"

#include "error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvar {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Hex lists are wrapped so that every line stays shorter than this.
constexpr std::size_t kLineLimit = 80;

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// True for the key itself and every key below it.
bool IsSameOrBelow(std::string_view key, std::string_view base) {
    return StartsWithNoCase(key, base) && (key.size() == base.size() || key[base.size()] == '\\');
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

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

// A key path below HKEY_CURRENT_USER: not empty, no empty part (so no leading,
// trailing or doubled backslash).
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

// Adds the key and all its missing parents; true when anything was added.
bool AddKeyWithParents(HiveData& hive, const std::string& path) {
    bool added = false;
    for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
        added |= hive.keys.try_emplace(path.substr(0, at)).second;
    added |= hive.keys.try_emplace(path).second;
    return added;
}

[[noreturn]] void Fail(std::size_t line, const std::string& reason) {
    throw HiveParseError(line, reason);
}

// Reads a quoted string at text[pos] == '"' with the escapes \\ and \"; pos ends after
// the closing quote.
std::string ParseQuoted(std::string_view text, std::size_t& pos, std::size_t line) {
    std::string out;
    ++pos;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '"')
            return out;
        if (c == '\\') {
            if (pos >= text.size())
                break;
            const char escaped = text[pos++];
            if (escaped != '\\' && escaped != '"')
                Fail(line, "unbekannte Escape-Folge");
            out += escaped;
        } else {
            out += c;
        }
    }
    Fail(line, "schließendes Anführungszeichen fehlt");
}

// One line's part of a hex list ("01,ff,"), without a continuation backslash. A trailing
// comma is only allowed when the list goes on in the next line.
void ParseHexSegment(std::string_view segment, std::size_t line, bool continues,
                     std::string& out) {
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

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= s.size())
            return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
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

void AppendHexList(std::string& out, std::string line, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const bool more = i + 1 < bytes.size();
        std::string token{kDigits[b >> 4], kDigits[b & 0xF]};
        if (more)
            token += ',';
        // Room for the token and, when more follows, a continuation backslash.
        // A fresh continuation line ("  ") takes the token in any case.
        if (line.size() + token.size() + (more ? 1 : 0) >= kLineLimit && line.size() > 2) {
            out += line;
            out += "\\\n";
            line = "  ";
        }
        line += token;
    }
    out += line;
    out += '\n';
}

std::string HexPrefix(std::uint32_t type) {
    if (type == kRegBinary)
        return "hex:";
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[type & 0xF]);
        type >>= 4;
    } while (type != 0);
    return "hex(" + digits + "):";
}

// ---- Files -------------------------------------------------------------------------

// Closes its descriptor when it goes out of scope (which also drops a flock).
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    bool Close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

enum class ReadResult { kOk, kMissing, kFailed };

ReadResult ReadWholeFile(const fs::path& path, std::string& out) {
    out.clear();
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::kMissing : ReadResult::kFailed;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0)
            return ReadResult::kOk;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ReadResult::kFailed;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

fs::path FolderOf(const fs::path& file) {
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    return fs::path(file.native() + std::string(suffix));
}

bool IsDirectory(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folder and its missing parents, private to the user.
bool MakeFolders(const fs::path& folder) {
    if (IsDirectory(folder))
        return true;
    fs::path current;
    for (const auto& part : folder) {
        current /= part;
        if (::mkdir(current.c_str(), 0700) == 0)
            continue;
        if (errno != EEXIST || !IsDirectory(current))
            return false;
    }
    return true;
}

// Makes a rename or new name in the folder durable.
bool SyncFolder(const fs::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    // Some file systems cannot sync a folder (EINVAL); there is nothing more to do then.
    return ::fsync(fd.Get()) == 0 || errno == EINVAL;
}

int LockExclusive(const fs::path& lockFile) {
    Fd fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.Valid())
        return -1;
    while (::flock(fd.Get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return -1;
    return fd.Release();
}

// Renames without ever replacing an existing file.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // The file system cannot rename that way: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Moves a damaged file aside as "<file>.damaged-<date>[-n]"; nothing when that failed.
std::optional<fs::path> MoveAside(const fs::path& file) {
    const std::string base = file.native() + ".damaged-" + TimeStamp();
    for (int n = 0; n < 10000; ++n) {
        fs::path target(n == 0 ? base : base + "-" + std::to_string(n));
        const int error = RenameNoReplace(file, target);
        if (error == 0) {
            SyncFolder(FolderOf(file));
            return target;
        }
        if (error != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

// Writes a temporary file beside the target, syncs it, renames it over the target and
// syncs the folder, so the file is always either the old or the new one.
bool SaveAtomically(const fs::path& file, std::string_view text) {
    const fs::path temporary = WithSuffix(file, ".tmp");
    mode_t mode = 0600;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    // A leftover of a writer that was killed; we hold the lock, so nobody else uses it.
    ::unlink(temporary.c_str());
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!fd.Valid())
        return false;
    const bool written = ::fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), text) &&
                         ::fsync(fd.Get()) == 0;
    if (!fd.Close() || !written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return SyncFolder(FolderOf(file));
}

const RegKey* FindKey(const HiveData& hive, const std::string& path) {
    const auto it = hive.keys.find(path);
    return it == hive.keys.end() ? nullptr : &it->second;
}

const RegValue* FindValue(const HiveData& hive, const std::string& path,
                          const std::string& name) {
    const RegKey* key = FindKey(hive, path);
    if (!key)
        return nullptr;
    const auto it = key->values.find(name);
    return it == key->values.end() ? nullptr : &it->second;
}

// Removes the key and everything below it; true when anything was removed.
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
    return removed;
}

} // namespace

// ---- Format ------------------------------------------------------------------------

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

HiveParseError::HiveParseError(std::size_t line, const std::string& reason)
    : std::runtime_error("Zeile " + std::to_string(line) + ": " + reason), line_(line) {}

HiveData ParseHive(std::string_view text) {
    if (text.starts_with(kBom))
        text.remove_prefix(kBom.size());

    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    if (lines.empty() || Trim(lines[0]) != kHeader)
        Fail(1, "Kopfzeile REGEDIT4 fehlt");

    HiveData hive;
    RegKey* current = nullptr;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t lineNo = i + 1;
        const std::string_view line = Trim(lines[i]);
        if (line.empty() || line.front() == ';')
            continue;

        if (line.front() == '[') {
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
            const std::string path(inner.substr(kRoot.size() + 1));
            if (!IsValidKeyPath(path))
                Fail(lineNo, "leerer Schlüsselname");
            AddKeyWithParents(hive, path);
            current = &hive.keys.find(path)->second;
            continue;
        }

        if (!current)
            Fail(lineNo, "Wert vor dem ersten Schlüssel");
        std::string name;
        std::size_t pos = 0;
        if (line.front() == '@')
            pos = 1;
        else if (line.front() == '"')
            name = ParseQuoted(line, pos, lineNo);
        else
            Fail(lineNo, "unverständliche Zeile");
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        if (pos >= line.size() || line[pos] != '=')
            Fail(lineNo, "'=' fehlt");
        const std::string_view data = Trim(line.substr(pos + 1));

        RegValue value;
        if (data.starts_with('"')) {
            std::size_t end = 0;
            value.type = kRegSz;
            value.data = ParseQuoted(data, end, lineNo);
            if (end != data.size())
                Fail(lineNo, "Zeichen nach dem Text");
            value.data += '\0';
        } else if (StartsWithNoCase(data, "dword:")) {
            const auto number = ParseHexNumber(data.substr(6));
            if (!number)
                Fail(lineNo, "ungültiger DWORD-Wert");
            value.type = kRegDword;
            for (int shift = 0; shift < 32; shift += 8)
                value.data += static_cast<char>((*number >> shift) & 0xFF);
        } else if (StartsWithNoCase(data, "hex")) {
            std::string_view rest = data.substr(3);
            value.type = kRegBinary;
            if (rest.starts_with('(')) {
                const std::size_t close = rest.find(')');
                const auto type = close == std::string_view::npos
                                      ? std::nullopt
                                      : ParseHexNumber(rest.substr(1, close - 1));
                if (!type)
                    Fail(lineNo, "ungültiger Datentyp");
                value.type = *type;
                rest.remove_prefix(close + 1);
            }
            if (!rest.starts_with(':'))
                Fail(lineNo, "':' fehlt");
            rest.remove_prefix(1);
            std::size_t segmentLine = lineNo;
            for (;;) {
                std::string_view segment = TrimRight(rest);
                const bool continues = segment.ends_with('\\');
                if (continues)
                    segment.remove_suffix(1);
                ParseHexSegment(segment, segmentLine, continues, value.data);
                if (!continues)
                    break;
                if (i + 1 >= lines.size())
                    Fail(segmentLine, "Fortsetzungszeile fehlt");
                ++i;
                segmentLine = i + 1;
                rest = lines[i];
            }
        } else if (data == "-") {
            Fail(lineNo, "Löschen von Werten wird nicht unterstützt");
        } else {
            Fail(lineNo, "unbekannte Datenart");
        }
        current->values[name] = std::move(value);
    }
    return hive;
}

std::string SerializeHive(const HiveData& hive) {
    std::string out(kHeader);
    out += "\n\n";
    for (const auto& [path, key] : hive.keys) {
        if (!IsValidKeyPath(path) || HasLineBreak(path))
            throw std::invalid_argument("Schlüssel kann nicht gespeichert werden: " + path);
        out += '[';
        out += kRoot;
        out += '\\';
        out += path;
        out += "]\n";
        for (const auto& [name, value] : key.values) {
            if (HasLineBreak(name))
                throw std::invalid_argument("Wertname kann nicht gespeichert werden: " + name);
            std::string line = name.empty() ? std::string("@") : Quote(name);
            line += '=';
            if (IsQuotable(value)) {
                out += line;
                out += Quote(std::string_view(value.data).substr(0, value.data.size() - 1));
                out += '\n';
            } else if (value.type == kRegDword && value.data.size() == 4) {
                std::uint32_t number = 0;
                for (int k = 3; k >= 0; --k)
                    number = (number << 8) | static_cast<unsigned char>(value.data[k]);
                char digits[16];
                std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(number));
                out += line;
                out += "dword:";
                out += digits;
                out += '\n';
            } else {
                AppendHexList(out, line + HexPrefix(value.type), value.data);
            }
        }
        out += '\n';
    }
    return out;
}

// ---- Store -------------------------------------------------------------------------

HiveStore::HiveStore(std::filesystem::path file, DamagedHandler onDamaged)
    : file_(std::move(file)), onDamaged_(std::move(onDamaged)) {}

std::filesystem::path HiveStore::DefaultPath() {
    fs::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* user = ::getpwuid(::getuid());
            home = user ? user->pw_dir : "";
        }
        base = fs::path(home) / ".config";
    }
    return base / "quelvar" / "registry.reg";
}

std::optional<HiveData> HiveStore::LoadLocked() {
    std::string text;
    switch (ReadWholeFile(file_, text)) {
    case ReadResult::kMissing:
        return HiveData{};
    case ReadResult::kFailed:
        return std::nullopt;
    case ReadResult::kOk:
        break;
    }
    try {
        return ParseHive(text);
    } catch (const HiveParseError&) {
    }
    auto keptAs = MoveAside(file_);
    if (!keptAs)
        return std::nullopt; // it stays where it is; nobody may write over it
    damaged_ = std::move(keptAs);
    return HiveData{};
}

void HiveStore::ReportDamaged() {
    if (!damaged_)
        return;
    const fs::path keptAs = std::move(*damaged_);
    damaged_.reset();
    if (onDamaged_)
        onDamaged_(keptAs);
}

HiveData HiveStore::Load() {
    {
        // Without a lock file nobody has written here through a store yet; reading
        // unlocked is safe then too, as writers only ever rename whole files into place.
        Fd lock(::open(WithSuffix(file_, ".lock").c_str(), O_RDONLY | O_CLOEXEC));
        if (lock.Valid())
            while (::flock(lock.Get(), LOCK_SH) != 0 && errno == EINTR) {
            }
        std::string text;
        if (ReadWholeFile(file_, text) != ReadResult::kOk)
            return {};
        try {
            return ParseHive(text);
        } catch (const HiveParseError&) {
        }
    }
    // Damaged: move it aside under the exclusive lock, which reads it once more, as
    // another process may have moved or replaced it in the meantime.
    HiveData result;
    {
        Fd lock(LockExclusive(WithSuffix(file_, ".lock")));
        if (!lock.Valid())
            return {};
        if (auto loaded = LoadLocked())
            result = std::move(*loaded);
    }
    ReportDamaged();
    return result;
}

bool HiveStore::Modify(const std::function<bool(HiveData&)>& change) {
    bool saved = false;
    try {
        Fd lock;
        std::optional<HiveData> hive;
        try {
            if (MakeFolders(FolderOf(file_))) {
                lock.Reset(LockExclusive(WithSuffix(file_, ".lock")));
                if (lock.Valid())
                    hive = LoadLocked();
            }
        } catch (const std::exception&) {
            hive.reset();
        }
        if (hive) {
            if (!change(*hive)) {
                saved = true;
            } else {
                try {
                    saved = SaveAtomically(file_, SerializeHive(*hive));
                } catch (const std::exception&) {
                    saved = false;
                }
            }
        }
    } catch (...) {
        // The change itself failed; the lock is released, the caller still hears of a
        // file that was moved aside.
        ReportDamaged();
        throw;
    }
    ReportDamaged();
    return saved;
}

bool HiveStore::RemoveIfEmpty() {
    Fd lock;
    if (!fs::exists(file_))
        return false;
    lock.Reset(LockExclusive(WithSuffix(file_, ".lock")));
    if (!lock.Valid())
        return false;
    const std::optional<HiveData> hive = LoadLocked();
    if (!hive)
        return false;
    for (const auto& [path, key] : hive->keys)
        if (!key.values.empty())
            return false;
    std::error_code error;
    fs::remove(file_, error);
    if (error)
        return false;
    fs::remove(WithSuffix(file_, ".tmp"), error);
    fs::remove(WithSuffix(file_, ".lock"), error);
    fs::remove(FolderOf(file_), error); // only when nothing else is in it
    return true;
}

// ---- Accessor ----------------------------------------------------------------------

RegistryAccessor::RegistryAccessor(HiveStore& store) : store_(store) {}

RegistryAccessor::~RegistryAccessor() { CloseKey(); }

bool RegistryAccessor::OpenKey(const std::string& path, bool canCreate) {
    CloseKey();
    if (!IsValidKeyPath(path))
        return false;
    // Checking first keeps an existing key from causing a write (or a lock file).
    if (!FindKey(store_.Load(), path)) {
        if (!canCreate)
            return false;
        if (!store_.Modify([&](HiveData& hive) { return AddKeyWithParents(hive, path); }))
            return false;
    }
    openKey_ = path;
    return true;
}

bool RegistryAccessor::ValueExists(const std::string& name) {
    return openKey_ && FindValue(store_.Load(), *openKey_, name) != nullptr;
}

std::string RegistryAccessor::ReadString(const std::string& name) {
    if (!openKey_)
        return {};
    const HiveData hive = store_.Load();
    const RegValue* value = FindValue(hive, *openKey_, name);
    if (!value || value->data.empty())
        return {};
    if (value->type != kRegSz && value->type != kRegExpandSz)
        throw Error(FormatMessage("Ungültiger Datentyp für '%s'", name));
    return value->data.substr(0, value->data.find('\0'));
}

void RegistryAccessor::WriteString(const std::string& name, const std::string& text) {
    const std::string failure = FormatMessage("Fehler beim Setzen der Daten für '%s'", name);
    if (!openKey_)
        throw Error(failure);
    bool keyFound = false;
    const RegValue wanted{kRegSz, text + '\0'};
    const bool ok = store_.Modify([&](HiveData& hive) {
        const auto key = hive.keys.find(*openKey_);
        if (key == hive.keys.end())
            return false;
        keyFound = true;
        RegValue& slot = key->second.values[name];
        if (slot == wanted)
            return false;
        slot = wanted;
        return true;
    });
    if (!ok || !keyFound)
        throw Error(failure);
}

bool RegistryAccessor::DeleteValue(const std::string& name) {
    if (!openKey_ || !FindValue(store_.Load(), *openKey_, name))
        return false;
    bool removed = false;
    const bool ok = store_.Modify([&](HiveData& hive) {
        const auto key = hive.keys.find(*openKey_);
        removed = key != hive.keys.end() && key->second.values.erase(name) > 0;
        return removed;
    });
    return ok && removed;
}

bool RegistryAccessor::DeleteKey(const std::string& name) {
    if (!IsValidKeyPath(name))
        return false;
    const std::string path = openKey_ ? *openKey_ + "\\" + name : name;
    // Checking first keeps a missing key from causing a write (or a folder).
    HiveData probe = store_.Load();
    if (!RemoveTree(probe, path))
        return false;
    bool removed = false;
    const bool ok = store_.Modify([&](HiveData& hive) {
        removed = RemoveTree(hive, path);
        return removed;
    });
    return ok && removed;
}

void RegistryAccessor::CloseKey() { openKey_.reset(); }

} // namespace quelvar
