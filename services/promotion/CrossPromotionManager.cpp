/*
 * Fetches the promotion ads from the server, sorts them into named locations and answers whether a
 * location can show. Initialise sends the first request, and a new player causes another. Fresh
 * and cached answers take the same path: old ad lists are emptied, the new ads are filed by
 * location name, the video cache is brought up to date, and the locations named are initialised.
 * Locations are kept from one answer to the next, and each uses the manager's cache.
 */
#include "services/promotion/CrossPromotionManager.h"

#include "platform/device/Log.h"
#include "server/Requests/CrossPromotionAd.h"
#include "server/Requests/CrossPromotionLocationInfo.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerEvents.h"
#include "settings/GameSettings.h"
#include "settings/SettingsSections.h"

#include <vector>

namespace ZBCrossPromotion::CrossPromotion {

namespace {

constexpr const char* LOG = "cross-promotion";

// Subscribing and unsubscribing must use the same key, so both take it from here.
ZBCore::Events::SubscriberId NewPlayerId(const CrossPromotionManager* self) {
    return ZBCore::Events::SubscriberId::Key(self, 1);
}

}  // namespace

// The cache is built from the completed inputs, so m_inputs must stay declared ahead of m_cache.
CrossPromotionManager::CrossPromotionManager(CrossPromotionInputs inputs)
    : m_inputs(CrossPromotionInputs::Completed(std::move(inputs))), m_cache(m_inputs) {}

// The subscribed handler holds a bare this, so it must be gone before the manager is.
CrossPromotionManager::~CrossPromotionManager() {
    if (m_subscribed) ZBServer::ServerEvents::NewPlayer.Unsubscribe(NewPlayerId(this));
}

// May be called again: the subscription is made once, while the server object is replaced and the
// request sent anew.
void CrossPromotionManager::Initialise() {
    if (!m_subscribed) {
        ZBServer::ServerEvents::NewPlayer.Subscribe(
            NewPlayerId(this),
            [this](const std::shared_ptr<ZBServer::Player>& player) { HandleNewPlayer(player); });
        m_subscribed = true;
    }
    m_server = std::make_unique<ZBServer::Requests::CrossPromotionServer>(this);
    m_server->GetCrossPromotion(0);
    const auto settings = m_inputs.settings();
    if (settings && settings->crossPromotionSettings)
        s_maxWaitTime = settings->crossPromotionSettings->maxAdDownloadTime / 1000;
}

void CrossPromotionManager::HandleNewPlayer(const std::shared_ptr<ZBServer::Player>&) {
    // The subscription is made before m_server is, so an early event finds null and is ignored.
    if (m_server) m_server->GetCrossPromotion(0);
}

void CrossPromotionManager::GetCrossPromotionSuccess(ZBServer::ResponseObjectHandler& objHandler) {
    HandleCrossPromotionResponse(objHandler);
}

void CrossPromotionManager::GetCrossPromotionCache(ZBServer::ResponseObjectHandler& objHandler) {
    HandleCrossPromotionResponse(objHandler);
}

void CrossPromotionManager::HandleCrossPromotionResponse(
    ZBServer::ResponseObjectHandler& objHandler) {
    using ZBServer::Requests::CrossPromotionAd;
    using ZBServer::Requests::CrossPromotionLocationInfo;
    // Must come first, since AddLocation appends; otherwise each answer would add its ads to those
    // of the last.
    ClearLocationAds();
    std::vector<std::string> named;
    for (int i = 0; i < objHandler.GetNumHits(); ++i) {
        const auto ad = objHandler.GetHitFromIndex<CrossPromotionAd>(i);
        if (!ad) continue;
        std::shared_ptr<CrossPromotionLocationInfo> info;
        if (ad->locationId)
            info = objHandler.GetHelperObject<CrossPromotionLocationInfo>(*ad->locationId);
        if (!info || !info->name || info->name->empty()) {
            Platform::Log::Warning(LOG,
                                   "ad {} names location '{}', which the answer lacks; skipped",
                                   ad->objectID.value_or("?"), ad->locationId.value_or(""));
            continue;
        }
        // Keeps each name once, in order of appearance. Ads for locations A, B, A give the names A
        // and B, with two ads filed under A.
        if (std::find(named.begin(), named.end(), *info->name) == named.end())
            named.push_back(*info->name);
        AddLocation(*info->name, info, ad);
    }
    // The cache list is loaded and cleaned before the loop below, because Init asks the cache for
    // videos. Init also waits until all ads are filed, as its fingerprint covers the whole list.
    m_cache.LoadListFromDisk();
    m_cache.CleanOutDates();
    for (const std::string& name : named) {
        if (auto* location = GetLocationSettings(name)) location->Init();
    }
}

// Empties the lists but keeps the locations, so pointers from GetLocationSettings stay valid. A
// location absent from the new answer is left without ads and cannot show.
void CrossPromotionManager::ClearLocationAds() {
    for (auto& [name, location] : m_locationInfo)
        location->ClearAds();
}

void CrossPromotionManager::AddLocation(const std::string& location,
                                        std::shared_ptr<const CrossPromotionLocation::Info> info,
                                        std::shared_ptr<const CrossPromotionLocation::Ad> ad) {
    if (auto found = m_locationInfo.find(location); found != m_locationInfo.end()) {
        found->second->AddAd(std::move(ad));
        return;
    }
    std::vector<std::shared_ptr<const CrossPromotionLocation::Ad>> ads{std::move(ad)};
    // Each location receives the address of m_cache, so the manager must stay where it is while
    // they live.
    m_locationInfo.emplace(
        location, std::make_unique<CrossPromotionLocation>(location, std::move(info),
                                                           std::move(ads), &m_cache, m_inputs));
}

// The manager keeps ownership; null means no answer has named this location so far.
CrossPromotionLocation* CrossPromotionManager::GetLocationSettings(std::string_view location) {
    const auto found = m_locationInfo.find(location);
    return found == m_locationInfo.end() ? nullptr : found->second.get();
}

// An unknown location counts as one that cannot show. The boots, ads and time gates are not asked
// here.
bool CrossPromotionManager::CanShowCrossPromotionAtLocation(std::string_view location) {
    const CrossPromotionLocation* found = GetLocationSettings(location);
    return found && found->CanShow();
}

}  // namespace ZBCrossPromotion::CrossPromotion
