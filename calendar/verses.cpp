#include "calendar/verses.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace quelvar {

VerseTable Verses;

std::string MakeLinkBase(std::string_view host) {
    std::string base = "http://";
    base += host;
    base += "/go.php?lang={de}&bible={LUT}&ref=";
    return base;
}

std::string VerseWithReference(std::string_view text, std::string_view reference) {
    std::string line(text);
    line += " (";
    line += reference;
    line += ')';
    return line;
}

namespace {

enum class SuffixForm { ChapterVerse, VerseOnly, CommaVerse };

struct Book {
    std::string_view name; // as shown in the reference, Windows-1252
    std::string_view code;
    SuffixForm form;
};

// The books of the New Testament with the codes the Bible service understands.
constexpr Book kBooks[] = {
    {"Matth\xe4us", "Mat", SuffixForm::ChapterVerse},
    {"Markus", "Mar", SuffixForm::ChapterVerse},
    {"Lukas", "Luk", SuffixForm::ChapterVerse},
    {"Johannes", "Joh", SuffixForm::ChapterVerse},
    {"Apostelgeschichte", "Apo", SuffixForm::ChapterVerse},
    {"R\xf6mer", "R\xf6mer", SuffixForm::ChapterVerse},
    {"1. Korinther", "1Kor", SuffixForm::ChapterVerse},
    {"2. Korinther", "2Kor", SuffixForm::ChapterVerse},
    {"Galater", "Gal", SuffixForm::ChapterVerse},
    {"Epheser", "Eph", SuffixForm::ChapterVerse},
    {"Philipper", "Phi", SuffixForm::ChapterVerse},
    {"Kolosser", "Kol", SuffixForm::ChapterVerse},
    {"1. Thessalonicher", "1The", SuffixForm::ChapterVerse},
    {"2. Thessalonicher", "2The", SuffixForm::ChapterVerse},
    {"1. Timotheus", "1Tim", SuffixForm::ChapterVerse},
    {"2. Timotheus", "2Tim", SuffixForm::ChapterVerse},
    {"Titus", "Tit", SuffixForm::ChapterVerse},
    {"Philemon", "Philemon", SuffixForm::VerseOnly},
    {"Hebr\xe4\x65r", "Heb", SuffixForm::ChapterVerse},
    {"Jakobus", "Jak", SuffixForm::ChapterVerse},
    {"1. Petrus", "1Pet", SuffixForm::ChapterVerse},
    {"2. Petrus", "2Pet", SuffixForm::ChapterVerse},
    {"1. Johannes", "1Joh", SuffixForm::ChapterVerse},
    {"2. Johannes", "2Joh", SuffixForm::VerseOnly},
    {"3. Johannes", "3Joh", SuffixForm::VerseOnly},
    {"Judas", "Jud", SuffixForm::CommaVerse},
    {"Offenbarung", "Off", SuffixForm::ChapterVerse},
};

// The one entry whose link the service knows under another Markus code.
constexpr int kMarkDay = 50;

bool ReadNumber(std::string_view& s, int& value) {
    const auto* first = s.data();
    const auto [end, ec] = std::from_chars(first, first + s.size(), value);
    if (ec != std::errc() || end == first)
        return false;
    s.remove_prefix(static_cast<std::size_t>(end - first));
    return true;
}

} // namespace

ReferenceKey ParseReference(std::string_view reference) {
    // "<book> <chapter>, <verse>[-<last>]"; the book name may itself contain blanks.
    const auto lastBlank = reference.rfind(' ');
    if (lastBlank == std::string_view::npos || lastBlank < 2)
        return {};
    std::string_view numbers = reference.substr(lastBlank + 1);
    std::string_view head = reference.substr(0, lastBlank); // "<book> <chapter>,"
    if (head.empty() || head.back() != ',')
        return {};
    head.remove_suffix(1);
    const auto chapterBlank = head.rfind(' ');
    if (chapterBlank == std::string_view::npos)
        return {};
    const std::string_view book = head.substr(0, chapterBlank);
    std::string_view chapterText = head.substr(chapterBlank + 1);
    ReferenceKey key;
    if (!ReadNumber(chapterText, key.chapter) || !chapterText.empty() ||
        !ReadNumber(numbers, key.verse))
        return {};
    if (!numbers.empty() && (numbers.front() != '-' || numbers.size() < 2))
        return {};
    for (std::size_t i = 0; i < std::size(kBooks); ++i)
        if (kBooks[i].name == book)
            key.book = static_cast<int>(i);
    return key.book < 0 ? ReferenceKey{} : key;
}

std::vector<std::string> AnswerReferences() {
    std::vector<std::pair<ReferenceKey, std::string>> keyed;
    keyed.reserve(VerseData().size() + 1);
    for (const VerseSource& source : VerseData())
        keyed.emplace_back(ParseReference(source.reference), source.reference);
    const std::string extra = "Matth\xe4us 5, 28";
    keyed.emplace_back(ParseReference(extra), extra);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> references;
    references.reserve(keyed.size());
    for (auto& [key, reference] : keyed)
        if (references.empty() || references.back() != reference)
            references.push_back(std::move(reference));
    return references;
}

namespace {

void AppendNumber(std::string& out, int number) {
    char digits[12];
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), number);
    out.append(std::begin(digits), end);
}

// Appends the part of a verse's address after the link base to out, e.g. "{Mat26,41}" for
// "Matthäus 26, 41" (Windows-1252 in and out); nothing for a reference it cannot read.
void AppendLinkSuffix(std::string& out, int day, std::string_view reference) {
    const ReferenceKey key = ParseReference(reference);
    if (key.book < 0)
        return;
    const Book& book = kBooks[key.book];
    out += '{';
    out += (day == kMarkDay && book.code == "Mar") ? std::string_view("Mark") : book.code;
    switch (book.form) {
    case SuffixForm::ChapterVerse:
        AppendNumber(out, key.chapter);
        out += ',';
        AppendNumber(out, key.verse);
        break;
    case SuffixForm::VerseOnly:
        AppendNumber(out, key.verse);
        break;
    case SuffixForm::CommaVerse:
        out += ',';
        AppendNumber(out, key.verse);
        break;
    }
    out += '}';
}

} // namespace

void FillVerses(VerseTable& table, std::string_view linkBase) {
    const auto& data = VerseData();
    // One buffer for all 366 addresses.
    std::string link;
    link.reserve(linkBase.size() + 32);
    for (int day = kFirstDay; day <= kLastDay; ++day) {
        const VerseSource& source = data[static_cast<std::size_t>(day - 1)];
        TVerseEntry& entry = table[day];
        entry.Text = source.text;
        entry.Reference = source.reference;
        link.assign(linkBase);
        AppendLinkSuffix(link, day, source.reference);
        entry.Link = link;
    }
}

} // namespace quelvar
