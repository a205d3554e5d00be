#pragma once

#include <string>
#include <string_view>

// Text conversions for tools.
class StringUtils {
public:
    // A camel-case name as a constant's: "levelComplete" gives "LEVEL_COMPLETE".
    // An underscore goes before an upper-case letter that follows a lower-case
    // one; then all is upper case and white space is removed ("ABCValue" gives
    // "ABCVALUE", "my URL value" gives "MY_URLVALUE"). ASCII letters only.
    static std::string ConvertToConstCase(std::string_view input);
};
