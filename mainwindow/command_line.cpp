#include "mainwindow/command_line.h"

#include "build_info.h"
#include "calendar/verses.h"
#include "os/console.h"
#include "text/cp1252.h"
#include "text/hex.h"

namespace quelvar {
namespace {

constexpr std::string_view kDateOption = "--datum";
// The option under which a session manager restarts a program it saved, with the session's
// identifier (the toolkit writes it so into the session). Quelvar takes no part in session
// saving, but sessions saved by earlier versions still restart it so.
constexpr std::string_view kSessionOption = "-session";
// Everything after it is an argument, never an option.
constexpr std::string_view kEndOfOptions = "--";

std::string Misuse(const std::string& what) {
    return CommandName() + ": " + what + "\nMehr dazu mit »" + CommandName() + " --help«.\n";
}

// Which action an option names; nothing for one the program does not know.
std::optional<CommandAction> ActionOf(std::string_view option) {
    struct Row {
        std::string_view name;
        CommandAction action;
    };
    static constexpr Row kOptions[] = {
        {"-h", CommandAction::Help},           {"--help", CommandAction::Help},
        {"--version", CommandAction::Version}, {"-p", CommandAction::Verse},
        {"--vers", CommandAction::Verse},      {"--benachrichtigung", CommandAction::Notification},
    };
    for (const Row& row : kOptions)
        if (row.name == option)
            return row.action;
    return std::nullopt;
}

bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Characters that print nothing of their own but steer the terminal or the text's direction:
// the C1 controls, the line and paragraph separators, direction marks and overrides, the
// byte order mark.
bool Invisible(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x200E || c == 0x200F || c == 0x2028 ||
           c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0xFEFF;
}

// A text from the command line as it may stand in a message: printable UTF-8 as it is; a
// control character, an invisible one or a byte that is no UTF-8 as \xNN per byte, a
// backslash doubled, so that nothing from outside reaches the terminal unseen.
std::string Shown(std::string_view text) {
    std::string out;
    const auto escape = [&](unsigned char b) {
        out += "\\x";
        out += HexByte(b);
    };
    while (!text.empty()) {
        const auto b = static_cast<unsigned char>(text[0]);
        std::size_t length = 1;
        char32_t c = 0;
        if (b == '\\') {
            out += "\\\\";
        } else if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
        } else if (b < 0x80) {
            escape(b);
        } else if ((length = Utf8Character(text, c)) == 0) {
            length = 1;
            escape(b);
        } else if (Invisible(c)) {
            for (std::size_t i = 0; i < length; ++i)
                escape(static_cast<unsigned char>(text[i]));
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

int Number(std::string_view digits) {
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

const VerseSource& Entry(int day) {
    return VerseData().at(static_cast<std::size_t>(day - 1));
}

} // namespace

std::optional<LocalDateTime> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const std::string_view year = text.substr(0, 4);
    const std::string_view month = text.substr(5, 2);
    const std::string_view day = text.substr(8, 2);
    if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day))
        return std::nullopt;
    LocalDateTime date;
    date.year = Number(year);
    date.month = Number(month);
    date.day = Number(day);
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysInMonth(date.year, date.month))
        return std::nullopt;
    return date;
}

CommandRequest ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandRequest request;
    bool help = false;
    std::optional<CommandAction> chosen;
    std::string chosenName;
    const auto misuse = [](const std::string& what) {
        CommandRequest failed;
        failed.action = CommandAction::Misuse;
        failed.error = Misuse(what);
        return failed;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-')
            return misuse("unerwartetes Argument »" + Shown(argument) + "«.");
        if (argument == kEndOfOptions) {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> dateText;
        if (argument == kDateOption) {
            if (i + 1 == arguments.size())
                return misuse("Die Option »--datum« braucht ein Datum (JJJJ-MM-TT).");
            dateText = arguments[++i];
        } else if (argument.rfind(std::string(kDateOption) + "=", 0) == 0) {
            dateText = argument.substr(kDateOption.size() + 1);
        }
        if (dateText) {
            if (request.date)
                return misuse("Die Option »--datum« darf nur einmal angegeben werden.");
            const auto date = ParseDate(*dateText);
            if (!date)
                return misuse("»" + Shown(*dateText) +
                              "« ist kein gültiges Datum; erwartet wird ein Tag, den es gibt, "
                              "in der Form JJJJ-MM-TT (etwa 2024-02-29).");
            request.date = date;
            continue;
        }
        std::optional<CommandAction> action;
        if (argument == kSessionOption) {
            // The session's identifier, whatever it looks like; the window as always.
            if (i + 1 == arguments.size())
                return misuse("Die Option »-session« braucht die Kennung einer Sitzung.");
            ++i;
            action = CommandAction::Window;
        } else {
            action = ActionOf(argument);
        }
        if (!action)
            return misuse("unbekannte Option »" + Shown(argument) + "«.");
        if (*action == CommandAction::Help) {
            help = true;
            continue;
        }
        if (chosen && *chosen != *action) {
            std::string message = "Die Optionen »";
            message += chosenName;
            message += "« und »";
            message += argument;
            message += "« gehen nicht zusammen.";
            return misuse(message);
        }
        chosen = action;
        chosenName = argument;
    }
    if (help) {
        request.action = CommandAction::Help;
        return request;
    }
    if (request.date && chosen != CommandAction::Verse && chosen != CommandAction::Notification)
        return misuse("Die Option »--datum« gilt nur mit »--vers« oder »--benachrichtigung«.");
    if (chosen)
        request.action = *chosen;
    return request;
}

std::string UsageText() {
    return "Aufruf: " + CommandName() +
           " [OPTION]\n"
           "Quelvar zeigt für jeden Tag des Jahres einen Vers aus dem Neuen Testament. Ohne\n"
           "Option öffnet es sein Fenster; läuft Quelvar schon, zeigt es das offene Fenster.\n"
           "\n"
           "Optionen:\n"
           "  -p, --vers              den Vers des Tages ausgeben: »Text (Stelle)«\n"
           "      --datum JJJJ-MM-TT  mit --vers oder --benachrichtigung: den Vers dieses Tages\n"
           "      --benachrichtigung  den Vers des Tages als Benachrichtigung zeigen\n"
           "  -h, --help              diese Hilfe zeigen\n"
           "      --version           die Version zeigen\n"
           "\n"
           "Rückgabewerte: 0 in Ordnung; 1 keine grafische Oberfläche oder kein\n"
           "Benachrichtigungsdienst; 2 falscher Aufruf.\n" +
           FurtherReading();
}

std::string VersionText() {
    return std::string("Quelvar ") + QUELVAR_VERSION + "\n";
}

std::string VerseLine(int day) {
    const VerseSource& entry = Entry(day);
    return Cp1252ToUtf8(VerseWithReference(entry.text, entry.reference));
}

std::string VerseText(int day) {
    return Cp1252ToUtf8(Entry(day).text);
}

std::string VerseReference(int day) {
    return Cp1252ToUtf8(Entry(day).reference);
}

LocalDateTime LocalToday() { return SystemClock().Now(); }

int RequestedDay(const CommandRequest& request, const LocalDateTime& today) {
    return DayOfYear(request.date.value_or(today));
}

CommandOutcome RunTextCommand(const CommandRequest& request, const LocalDateTime& today) {
    CommandOutcome outcome;
    switch (request.action) {
    case CommandAction::Help: outcome.out = UsageText(); break;
    case CommandAction::Version: outcome.out = VersionText(); break;
    case CommandAction::Verse: outcome.out = VerseLine(RequestedDay(request, today)) + "\n"; break;
    case CommandAction::Misuse:
        outcome.exitCode = kExitMisuse;
        outcome.err = request.error;
        break;
    case CommandAction::Window:
    case CommandAction::Notification:
        outcome.exitCode = kExitFailure;
        outcome.err = CommandName() + ": Diese Anfrage braucht die grafische Sitzung.\n";
        break;
    }
    return outcome;
}

} // namespace quelvar
