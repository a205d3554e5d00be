/*
 * Builds the list of ad networks given to the mediation SDK, pairing each network name with its
 * configuration table. Two small helpers make the two kinds of entry, those the SDK knows by name
 * and those that need an adapter class, and GetMediatedNetworks lists them with values from the
 * build settings.
 */
#include "services/ads/ZembraMoPub.h"

#include "services/ads/AdsBuildSettings.h"

namespace ZBAds {

namespace {
using Platform::Ads::MediatedNetwork;
using Table = std::map<std::string, std::string>;

// The flag is true and the adapter class stays empty, since the name alone identifies the network.
MediatedNetwork Predefined(const char* network, std::optional<Table> configuration) {
    return {network, true, "", std::move(configuration)};
}
// The flag is false, so the entry carries the name of its adapter class as well.
MediatedNetwork Adapter(const char* network, const char* adapterClass,
                        std::optional<Table> configuration) {
    return {network, false, adapterClass, std::move(configuration)};
}
}  // namespace

// The list is built anew on each call and its tables hold their own copies of the setting strings.
// Entry order is significant, so a new network's place in the list matters. Key spellings differ
// between networks, as in appid, appId, app_id and appID, and map keys are case sensitive, so they
// must not be made uniform. Networks given nullopt carry no table at all.
std::vector<MediatedNetwork> ZembraMoPub::GetMediatedNetworks() {
    const AdsBuildSettings& s = AdsBuildSettings::Get();
    return {
        Predefined("AppLovin", Table{{"sdk_key", s.appLovinSdkKey}}),
        Predefined("FacebookAudienceNetwork", std::nullopt),
        Predefined("AdMob", Table{{"appid", s.adMobAppId}}),
        Predefined("IronSource", Table{{"applicationKey", s.ironSourceAppKey}}),
        Predefined("Tapjoy", Table{{"sdkKey", s.tapjoySdkKey}}),
        Predefined("Unity", Table{{"gameId", s.unityGameId}}),
        Predefined("Vungle", Table{{"appId", s.vungleAppId}}),
        Predefined("Verizon", Table{{"siteId", ""}}),
        Predefined("AdColony",
                   Table{{"appId", s.adColonyAppId}, {"allZoneIds", s.adColonyZoneIds}}),
        Predefined("Chartboost",
                   Table{{"appId", s.chartboostAppId}, {"appSignature", s.chartboostAppSignature}}),
        Predefined("Snap", Table{{"appId", ""}}),
        Predefined("Pangle", Table{{"app_id", s.pangleAppId}}),
        Adapter("Ogury", "OguryAdapterConfiguration", Table{{"asset_key", s.oguryAssetKey}}),
        Adapter("InMobi", "InMobiAdapterConfiguration", Table{{"accountid", s.inMobiAccountId}}),
        Adapter("Fyber", "FyberAdapterConfiguration", Table{{"appID", s.fyberAppId}}),
        Adapter("MyTarget", "MyTargetAdapterConfiguration", std::nullopt),
        Adapter("Mintegral", "MintegralAdapterConfiguration",
                Table{{"appId", s.mintegralAppId}, {"appKey", s.mintegralAppKey}}),
    };
}

}  // namespace ZBAds
