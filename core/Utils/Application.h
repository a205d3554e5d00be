#pragma once

#include <string>
#include <string_view>

namespace ZBCore::Utils {

// The application's identity as the services layer stamps it into save records, backend
// requests, analytics records and feedback texts.
class Application {
public:
    // Four dot-separated decimal components; a build setting.
    static constexpr const char* APPLICATION_VERSION = "1.1.4.1240";
    // The store package identifier; a build setting.
    static constexpr const char* PACKAGE_IDENTIFIER = "com.dunmar.police";

    static std::string GetApplicationVersion();
    // The first `depth` components, padded with ".0" up to `depth`; with `depth` 1 or less the
    // first component alone (2 gives "1.1", 6 gives "1.1.4.1240.0.0").
    static std::string GetApplicationVersion(int depth);

    // True when `version` is earlier than `versionToCompare`, component by component as
    // numbers ("1.10" is later than "1.9"). A missing component counts as 0, so texts of
    // different lengths compare what is there; a component that is not a number counts as 0.
    static bool PrecedesVersion(std::string_view version, std::string_view versionToCompare);
};

}  // namespace ZBCore::Utils
