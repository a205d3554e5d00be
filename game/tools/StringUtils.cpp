/*
 * Builds the constant-style name in one pass over the input, with a single flag deciding where
 * underscores go.
 */
#include "game/tools/StringUtils.h"

#include <cctype>

std::string StringUtils::ConvertToConstCase(std::string_view input) {
    std::string out;
    out.reserve(input.size() + input.size() / 2);
    bool lowerSeen = false;  // since the last underscore put in
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto c = static_cast<unsigned char>(input[i]);
        if (std::islower(c)) lowerSeen = true;
        // In "myURL" the U finds the flag set by "y" and gets an underscore; R and L find it
        // cleared, giving "MY_URL".
        if (i > 0 && std::isupper(c) && lowerSeen) {
            out += '_';
            lowerSeen = false;
        }
        if (!std::isspace(c)) out += static_cast<char>(std::toupper(c));
    }
    return out;
}
