#include "widgets/qt_text.h"

#include "text/cp1252.h"

namespace quelvar {

QString FromCp1252(std::string_view text) { return FromUtf8(Cp1252ToUtf8(text)); }

std::string ToCp1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const QString one(c);
        const auto byte = Utf8ToCp1252(one.toStdString());
        out += byte ? *byte : std::string("?");
    }
    return out;
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace quelvar
