/*
 * Rotates through one location's ads and decides when they may show, keeping the index, counters
 * and day in the save data. The ads must be in the list before Init, which compares the whole list
 * with the saved fingerprint and then picks the current ad. The getters answer from that ad, not
 * from the index: BumpIndex moves only the index, and UpdateAd makes the ad at that index current.
 * Two of the gates write to the save data while answering, so they should be asked only when a
 * show is really being considered.
 */
#include "services/promotion/CrossPromotionLocation.h"

#include "core/SaveData/Buckets/BucketCrossPromotion.h"
#include "core/Utils/Encryption.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/json/JsonList.h"
#include "core/json/JsonSerializer.h"
#include "core/json/JsonTable.h"
#include "server/Requests/CrossPromotionAd.h"
#include "server/Requests/CrossPromotionLocationExtension.h"
#include "server/Requests/CrossPromotionLocationInfo.h"
#include "services/promotion/CrossPromotionCache.h"

namespace ZBCrossPromotion::CrossPromotion {

namespace {

using Bucket = ZBCore::SaveData::BucketCrossPromotion;
using ZBServer::Requests::CrossPromotionLocationExtension;

ZBCore::Ziroduzi::CoreAccess* Save() {
    return ZBCore::Ziroduzi::Core();
}

// Without a core, reads give the fallback and the writes below are dropped, so a location still
// works but remembers nothing between runs.
int SavedInt(std::string_view key, int fallback, std::string_view subKey) {
    auto* core = Save();
    return core ? core->GetInt(key, fallback, subKey) : fallback;
}

bool SavedBool(std::string_view key, bool fallback, std::string_view subKey) {
    auto* core = Save();
    return core ? core->GetBool(key, fallback, subKey) : fallback;
}

void SaveInt(std::string_view key, int value, std::string_view subKey) {
    if (auto* core = Save()) core->SetInt(key, value, subKey);
}

void SaveBool(std::string_view key, bool value, std::string_view subKey) {
    if (auto* core = Save()) core->SetBool(key, value, subKey);
}

// Makes a missing value and an empty one look the same, which the fingerprint relies on as well.
std::string Text(const std::optional<std::string>& value) {
    return value.value_or(std::string());
}

}  // namespace

// The cache is not owned and must outlive the location; null simply means no videos are fetched or
// found. A null info makes ShowAds false, so CanShow refuses.
CrossPromotionLocation::CrossPromotionLocation(std::string name, std::shared_ptr<const Info> info,
                                               std::vector<std::shared_ptr<const Ad>> ads,
                                               CrossPromotionCache* cache,
                                               CrossPromotionInputs inputs)
    : m_ads(std::move(ads)),
      m_locationInfo(std::move(info)),
      m_name(std::move(name)),
      m_cache(cache),
      m_inputs(CrossPromotionInputs::Completed(std::move(inputs))) {}

void CrossPromotionLocation::ResetSession() {
    s_hasCounterIncreased = false;
    s_canShowCrossPromotionBootsBetween = false;
    s_adsThisSession = 0;
}

// The order matters: the saved index is read and wrapped first, CheckExpiracy may then set it back
// to 0, and only afterwards is an ad picked by it. Init can run again on the same location when a
// new answer arrives.
void CrossPromotionLocation::Init() {
    m_index = SavedInt(Bucket::CROSS_PROMOTION_LOC_INDEX, 0, m_name);
    TryWrapIndexInLimits();
    SaveIndex();
    CheckExpiracy();
    // A newer version of the current ad (a new address, say) takes its place: the old record
    // would have the cache fetch what the backend no longer names.
    if (m_currentAd) {
        for (const auto& ad : m_ads) {
            // Pointers differ between two answers even for the same ad, so the object ID decides
            // whether this is the same ad in a newer record.
            if (ad != m_currentAd && ad->objectID && ad->objectID == m_currentAd->objectID)
                m_currentAd = ad;
        }
    }
    // Nothing is picked or fetched for an empty list or a rotation that has run past its end. A
    // current ad from an earlier Init stays until UpdateAd replaces it.
    if (IsIndexInLimits()) {
        if (!m_currentAd) m_currentAd = m_ads[static_cast<std::size_t>(m_index)];
        if (m_cache && m_currentAd->videoUrl) m_cache->CacheVideo(*m_currentAd->videoUrl);
    }
}

bool CrossPromotionLocation::ShowAds() const {
    return m_locationInfo && m_locationInfo->showAds;
}

bool CrossPromotionLocation::Muted() const {
    return m_locationInfo && m_locationInfo->mute;
}

int CrossPromotionLocation::GetLoopCount() const {
    return m_currentAd ? m_currentAd->loopCount : 0;
}

std::int64_t CrossPromotionLocation::GetTimer() const {
    return m_currentAd ? m_currentAd->timer : 0;
}

std::string CrossPromotionLocation::GetActionUrl() const {
    return m_currentAd ? Text(m_currentAd->actionUrl) : std::string();
}

// Changes nothing, so it can be asked at will, unlike the boots and ads gates below.
bool CrossPromotionLocation::CanShow() const {
    return !m_ads.empty() && ShowAds() && IsIndexInLimits();
}

// The first call in a run counts the boot and fixes the answer; later calls, from other locations
// too, get that same answer. With bootsBeforeFirst 2, runs one and two raise the counter to 1 and
// 2 and refuse, and run three shows and resets it to 0. With bootsBetween 1, run four then refuses
// and run five shows.
bool CrossPromotionLocation::CanShow_BootsBetween() {
    if (s_hasCounterIncreased) return s_canShowCrossPromotionBootsBetween;
    int counter = SavedInt(Bucket::INTERSTITIAL_BOOT_COUNTER, 0, m_name);
    bool answer = false;
    if (SavedBool(Bucket::INTERSTITIAL_BOOT_FIRST, false, m_name)) {
        if (counter < GetIntParam("bootsBetween")) {
            ++counter;
        } else {
            answer = true;
            counter = 0;
        }
    } else if (counter < GetIntParam("bootsBeforeFirst")) {
        ++counter;
    } else {
        SaveBool(Bucket::INTERSTITIAL_BOOT_FIRST, true, m_name);
        answer = true;
        counter = 0;
    }
    SaveInt(Bucket::INTERSTITIAL_BOOT_COUNTER, counter, m_name);
    s_hasCounterIncreased = true;
    s_canShowCrossPromotionBootsBetween = answer;
    return answer;
}

// A true answer uses up the count: the saved counter returns to 0, so an immediate second call is
// refused if adsBetween is above 0. Before the first show only adsBeforeFirst counts. Afterwards,
// with adsBetween 3 and minimumAdsBeforePerSession 2, a saved count of 3 passes only if this run
// has had at least 2 ads. The run's own count is not reset.
bool CrossPromotionLocation::CanShow_AdsBetween() {
    const int counter = SavedInt(Bucket::BANNER_COUNTER, 0, m_name);
    if (SavedBool(Bucket::BANNER_FIRST, false, m_name)) {
        if (counter < GetIntParam("adsBetween") ||
            s_adsThisSession < GetIntParam("minimumAdsBeforePerSession"))
            return false;
    } else {
        if (counter < GetIntParam("adsBeforeFirst")) return false;
        SaveBool(Bucket::BANNER_FIRST, true, m_name);
    }
    SaveInt(Bucket::BANNER_COUNTER, 0, m_name);
    return true;
}

bool CrossPromotionLocation::CanShow_TimeBefore() const {
    // Strictly greater: with timeBefore 30000 the gate is still shut at 30000 ms and opens at
    // 30001.
    return m_inputs.realtimeMillisSinceStartup() > GetIntParam("timeBefore");
}

// Raises two counts: the saved one of this location and the one all locations share for this run.
void CrossPromotionLocation::IncreaseAdsBetweenCounter() {
    SaveInt(Bucket::BANNER_COUNTER, SavedInt(Bucket::BANNER_COUNTER, 0, m_name) + 1, m_name);
    ++s_adsThisSession;
}

bool CrossPromotionLocation::IsIndexInLimits() const {
    return m_index >= 0 && m_index < AdsCount();
}

void CrossPromotionLocation::TryWrapIndexInLimits() {
    if (GetBoolParam("loopList") && m_index >= AdsCount()) m_index = 0;
}

void CrossPromotionLocation::UpdateAd() {
    if (IsIndexInLimits()) m_currentAd = m_ads[static_cast<std::size_t>(m_index)];
}

// With three ads, index 2 becomes 3 and wraps to 0 under "loopList". Otherwise 3 is saved, which
// leaves the index out of limits, and CanShow refuses until the index is set back.
int CrossPromotionLocation::BumpIndex() {
    ++m_index;
    TryWrapIndexInLimits();
    SaveIndex();
    return m_index;
}

bool CrossPromotionLocation::IsEmptyAd() const {
    return m_currentAd && m_currentAd->status &&
           *m_currentAd->status == ZBServer::Requests::CrossPromotionAd::STATUS_EMPTY;
}

// Looks ahead without moving the index. At the end of a list that does not loop there is no next
// ad and nothing is fetched; a looping list of one ad asks for the same video again.
void CrossPromotionLocation::CacheNext() {
    int next = m_index + 1;
    if (next >= AdsCount() && GetBoolParam("loopList")) next = 0;
    if (next < 0 || next >= AdsCount()) return;
    const auto& ad = m_ads[static_cast<std::size_t>(next)];
    if (m_cache && ad->videoUrl) m_cache->CacheVideo(*ad->videoUrl);
}

std::optional<std::string> CrossPromotionLocation::GetVideoPath() const {
    if (!m_currentAd || Text(m_currentAd->videoUrl).empty() || !m_cache) return std::nullopt;
    return m_cache->GetCachedVideo(*m_currentAd->videoUrl);
}

std::optional<std::string> CrossPromotionLocation::GetImage() const {
    if (!m_currentAd || Text(m_currentAd->backupImageUrl).empty()) return std::nullopt;
    // Without a content host a bare path would be looked up as a host name.
    if (m_inputs.resourceBaseAddress.empty()) return std::nullopt;
    // Joined as they are, so the slash between host and path must come from one of the two.
    return m_inputs.resourceBaseAddress + *m_currentAd->backupImageUrl;
}

// The setting is in milliseconds: 2500 gives 2.5 seconds.
float CrossPromotionLocation::GetDelayBeforeClose() const {
    return static_cast<float>(GetIntParam("delayBeforeClose")) / 1000.0f;
}

// Covers the ads' order as well as their fields, so a mere reordering counts as a change. Adding,
// dropping or renaming a key here alters the hash and restarts the saved rotations once.
std::string CrossPromotionLocation::Fingerprint() const {
    JsonList list;
    list.Reserve(m_ads.size());
    for (const auto& ad : m_ads) {
        list.Add(JsonTable{{"id", Text(ad->objectID)},
                           {"locationId", Text(ad->locationId)},
                           {"name", Text(ad->name)},
                           {"adIndex", ad->adIndex},
                           {"videoUrl", Text(ad->videoUrl)},
                           {"loopCount", ad->loopCount},
                           {"status", Text(ad->status)},
                           {"actionUrl", Text(ad->actionUrl)},
                           {"backupImageUrl", Text(ad->backupImageUrl)},
                           {"timer", ad->timer}});
    }
    const auto text = ZBCore::Utils::JsonSerializer::JsonEncode(JsonValue(std::move(list)));
    return ZBCore::Utils::Encryption::CalculateMD5Hash(text.value_or(std::string()));
}

void CrossPromotionLocation::CheckExpiracy() {
    const std::string fingerprint = Fingerprint();
    auto* core = Save();
    const std::string saved =
        core ? core->GetString(Bucket::CROSS_PROMOTION_LOC_HASH, "", m_name) : std::string();
    const bool changed = saved != fingerprint;
    const bool dailyReset = m_locationInfo && m_locationInfo->dailyReset;
    // IsNewDay also stores the day, and it is reached only when the list is unchanged and
    // "dailyReset" is set.
    if (!changed && !(dailyReset && IsNewDay())) return;
    if (core) core->SetString(Bucket::CROSS_PROMOTION_LOC_HASH, fingerprint, m_name);
    m_index = 0;
    SaveIndex();
}

// Answers true once per change of day: with 41 saved and 42 today it stores 42 and returns true,
// and the next call returns false. The fallback -1 means no day was saved yet; today is stored,
// but that does not count as a new day.
bool CrossPromotionLocation::IsNewDay() {
    const int saved = SavedInt(Bucket::CROSS_PROMOTION_LOC_DAY, -1, m_name);
    const int today = m_inputs.localDayOfYear();
    if (saved == today) return false;
    // The day key carries the name itself (the sub-key is appended to it).
    SaveInt(Bucket::CROSS_PROMOTION_LOC_DAY, today, m_name);
    return saved != -1;
}

// With 0 for a parameter the counting gates hold nothing back, since no counter is below 0.
int CrossPromotionLocation::GetIntParam(std::string_view param) const {
    return CrossPromotionLocationExtension::GetParam<std::int32_t>(m_locationInfo.get(), param, 0);
}

bool CrossPromotionLocation::GetBoolParam(std::string_view param) const {
    return CrossPromotionLocationExtension::GetParam<bool>(m_locationInfo.get(), param, false);
}

void CrossPromotionLocation::SaveIndex() {
    SaveInt(Bucket::CROSS_PROMOTION_LOC_INDEX, m_index, m_name);
}

}  // namespace ZBCrossPromotion::CrossPromotion
