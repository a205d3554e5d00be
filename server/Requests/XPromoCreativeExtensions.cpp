/*
 * Interprets the raw texts of a creative and its stages: ad type, orientation, asset type and
 * timer values. Unknown ad types and orientations fall back to a usable default, while an unknown
 * asset type is refused. GetHashtable writes the whole creative, level by level, for debug
 * reports.
 */
#include "server/Requests/XPromoCreativeExtensions.h"

#include "core/Debugger.h"
#include "server/Requests/RecordReport.h"

#include <fmt/format.h>

namespace ZBServer::Requests {

using namespace RecordReport;

XPromoCreativeExtensions::AdType XPromoCreativeExtensions::GetAdType(
    const XPromoCreative& creative) {
    if (creative.adType == "int") return INTERSTITIAL;
    if (creative.adType == "rv") return REWARD;
    if (creative.adType == "ban") return BANNER;
    if (creative.adType == "bigban") return BIG_BANNER;
    // Covers a missing ad type as well as an unknown one; the "ban" test above gives the same
    // result.
    return BANNER;
}

XPromoCreativeExtensions::Orientation XPromoCreativeExtensions::GetOrientation(
    const XPromoCreative& creative) {
    return creative.orientation == "landscape" ? LANDSCAPE : PORTRAIT;
}

XPromoCreativeExtensions::AssetType XPromoCreativeExtensions::GetAssetType(
    const XPromoCreative::Stage& stage) {
    if (stage.assetType == "html5") return HTML5;
    if (stage.assetType == "gif") return GIF;
    if (stage.assetType == "jpg") return JPG;
    if (stage.assetType == "mp4") return MP4;
    if (stage.assetType == "png") return PNG;
    // A stage of an unknown kind is not taken for a page: shown in the web view it would run
    // whatever the file holds.
    ZBCore::Debugger::Warning(fmt::format("XPromo: stage {:?} has unknown asset type {:?}; refused",
                                          stage.url.value_or(""), stage.assetType.value_or("")),
                              SharedSystems::XPROMO);
    return UNKNOWN;
}

// The returned views point at string literals, so they stay valid after the call.
std::string_view XPromoCreativeExtensions::TimerKey(TimerType timerType) {
    switch (timerType) {
        case CLOSE:
            return "close";
        case SKIP:
            return "skip";
        case DURATION:
            return "duration";
    }
    // Reached only for a number outside the enum; GetTimerValue takes the empty key as no such
    // timer.
    return {};
}

std::int32_t XPromoCreativeExtensions::GetTimerValue(const XPromoCreative::Stage& stage,
                                                     TimerType timerType) {
    const std::string_view key = TimerKey(timerType);
    // The empty key is turned away here because it could otherwise match a timer whose key is
    // present but empty.
    if (!stage.timers || key.empty()) return -1;
    for (const auto& timer : *stage.timers) {
        // Null entries are skipped and a timer without a key never matches. With "close" 3000
        // followed by "close" 5000 the result is 3000.
        if (timer && timer->key == key) return timer->value;
    }
    return -1;
}

std::optional<JsonTable> XPromoCreativeExtensions::GetHashtable(const XPromoCreative& creative) {
    nlohmann::json fields = DocumentFields(creative);
    fields["name"] = Text(creative.name);
    fields["adType"] = Text(creative.adType);
    fields["targetGameID"] = Text(creative.targetGameID);
    fields["orientation"] = Text(creative.orientation);
    // A missing stage list is written as null and an empty one as an empty list. A null stage
    // becomes null in its place, so the positions still match the creative's.
    fields["stages"] = List(creative.stages, [](const XPromoCreative::Stage& stage) {
        nlohmann::json stageFields = DocumentFields(stage);
        stageFields["url"] = Text(stage.url);
        stageFields["assetType"] = Text(stage.assetType);
        stageFields["timers"] = List(stage.timers, [](const XPromoCreative::Timer& timer) {
            nlohmann::json timerFields = DocumentFields(timer);
            timerFields["key"] = Text(timer.key);
            timerFields["value"] = timer.value;
            return timerFields;
        });
        return stageFields;
    });
    return ToTable(fields);
}

}  // namespace ZBServer::Requests
