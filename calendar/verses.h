#pragma once
// The built-in calendar of watchwords: one New Testament verse for each day of the year.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar {

// An 8-bit (Windows-1252) string of fixed capacity; a longer value is cut to its first
// Capacity characters. It holds only the characters it has, not its whole capacity: the
// table of 366 entries stays small.
template <std::size_t Capacity> class ShortString {
public:
    ShortString() = default;
    ShortString& operator=(std::string_view value) {
        chars_.assign(value.substr(0, Capacity));
        return *this;
    }
    std::string_view view() const { return chars_; }
    std::string str() const { return chars_; }
    std::size_t size() const { return chars_.size(); }
    bool empty() const { return chars_.empty(); }
    static constexpr std::size_t capacity() { return Capacity; }

private:
    std::string chars_;
};

struct TVerseEntry {
    ShortString<250> Text;
    ShortString<30> Reference;
    ShortString<200> Link;
};

inline constexpr int kFirstDay = 1;
inline constexpr int kLastDay = 366;

// The table of 366 entries, indexed 1 to 366: entry k belongs to day k of the year.
class VerseTable {
public:
    TVerseEntry& operator[](int day) { return entries_[static_cast<std::size_t>(day - 1)]; }
    const TVerseEntry& operator[](int day) const {
        return entries_[static_cast<std::size_t>(day - 1)];
    }

private:
    std::array<TVerseEntry, kLastDay> entries_{};
};

// The program's one table; empty until FillVerses has run.
extern VerseTable Verses;

// One compiled-in row: text and reference in Windows-1252.
struct VerseSource {
    std::string_view text;
    std::string_view reference;
};
// The 366 rows of the verse data, in day order (generated from verses.tsv at build time).
const std::array<VerseSource, kLastDay>& VerseData();

// "http://<host>/go.php?lang={de}&bible={LUT}&ref="
std::string MakeLinkBase(std::string_view host);

// Where a reference stands: its book's place in the New Testament (0 for Matthäus, -1 for
// a book it doesn't know), its chapter and its first verse.
struct ReferenceKey {
    int book = -1;
    int chapter = 0;
    int verse = 0;
    // NOLINTNEXTLINE(modernize-use-nullptr): the check misreads the defaulted comparison
    auto operator<=>(const ReferenceKey&) const = default;
};
ReferenceKey ParseReference(std::string_view reference);

// The references the quiz offers: every distinct reference of the verse data and one that
// no entry has, in New Testament order by book, chapter and first verse.
std::vector<std::string> AnswerReferences();

// The verse with its reference as the copy icon puts it on the clipboard and the command
// line prints it: the text, a blank and the reference in parentheses.
std::string VerseWithReference(std::string_view text, std::string_view reference);

// Writes all 366 entries of the table: text, reference and link base + suffix.
void FillVerses(VerseTable& table, std::string_view linkBase);

} // namespace quelvar
