#pragma once

#include "core/json/JsonTable.h"
#include "server/Requests/XPromoCreative.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ZBServer::Requests {

class XPromoCreativeExtensions {
public:
    enum AdType : std::int32_t { INTERSTITIAL = 0, REWARD = 1, BANNER = 2, BIG_BANNER = 3 };
    enum Orientation : std::int32_t { PORTRAIT = 0, LANDSCAPE = 1 };
    // UNKNOWN: a stage whose asset type is none of the five; it is never shown, in particular
    // never loaded as a page.
    enum AssetType : std::int32_t { UNKNOWN = -1, HTML5 = 0, GIF = 1, JPG = 2, MP4 = 3, PNG = 4 };
    enum TimerType : std::int32_t { CLOSE = 0, SKIP = 1, DURATION = 2 };

    // "int" INTERSTITIAL, "rv" REWARD, "ban" BANNER, "bigban" BIG_BANNER; anything else BANNER.
    static AdType GetAdType(const XPromoCreative& creative);
    // "landscape" LANDSCAPE; anything else PORTRAIT.
    static Orientation GetOrientation(const XPromoCreative& creative);
    // "html5", "gif", "jpg", "mp4", "png" (exactly); anything else, none included, is refused
    // as UNKNOWN, with a log line.
    static AssetType GetAssetType(const XPromoCreative::Stage& stage);
    // The value of the stage's first timer whose key is the type's lower-case name ("close",
    // "skip", "duration"; compared exactly); -1 when there is none.
    static std::int32_t GetTimerValue(const XPromoCreative::Stage& stage, TimerType timerType);
    // The creative's fields by their field names, stages and timers included, as a table for
    // debug reports; none when that cannot be written.
    static std::optional<JsonTable> GetHashtable(const XPromoCreative& creative);

    static std::string_view TimerKey(TimerType timerType);
};

}  // namespace ZBServer::Requests
