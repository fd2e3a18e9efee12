#pragma once
// Conversion of the program's Windows-1252 texts at the toolkit boundary.
#include <QString>
#include <string>
#include <string_view>

namespace quelvar {

QString FromCp1252(std::string_view text);
// Characters without a Windows-1252 form become "?" (only text the program itself
// converted from Windows-1252 comes back this way).
std::string ToCp1252(const QString& text);
QString FromUtf8(std::string_view text);

} // namespace quelvar
