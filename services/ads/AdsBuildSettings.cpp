#include "services/ads/AdsBuildSettings.h"

namespace ZBAds {

const AdsBuildSettings& AdsBuildSettings::Get() {
    // In field order; written by the build.
    static const AdsBuildSettings s_settings{
#include "AdsBuildSettingsValues.inc"
    };
    return s_settings;
}

}  // namespace ZBAds
