/*
 * Builds the multi-line text for refused files, capped so a long list cannot flood the message.
 */
#include "settings/self_removal.h"

namespace quelvar {

std::string NamedFiles(std::string heading, const std::vector<std::string>& files) {
    constexpr std::size_t kNamed = 10;
    for (std::size_t i = 0; i < files.size() && i < kNamed; ++i)
        heading += "\n" + files[i];
    // Twelve files give ten names and "und 2 weitere"; exactly ten give no such line.
    if (files.size() > kNamed)
        heading += "\nund " + std::to_string(files.size() - kNamed) + " weitere";
    return heading;
}

} // namespace quelvar
