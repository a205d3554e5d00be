/*
 * Holds one creative with its campaigns and decides which campaign is current, how likely it is to
 * be shown and when to move on. The constructor sorts the campaigns and takes the ad's id and type
 * from the first. Testing and boost ads rotate for ever, with index and show times saved under
 * that id; other ads go through the list once, in memory only. CampaignDisplayed() advances the
 * index, and Campaign(), GetProbability() and BidComparer() all depend on it.
 */
#include "services/promotion/XPromoAd.h"

#include "core/SaveData/Buckets/BucketXPromo.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Log.h"

#include <fmt/format.h>
#include <algorithm>

namespace ZBXPromo::XPromoAds {

namespace {

using Bucket = ZBCore::SaveData::BucketXPromo;
using ZBServer::Requests::XPromoCampaignExtensions;
using ZBServer::Requests::XPromoCreativeExtensions;

ZBCore::Ziroduzi::CoreAccess* Core() {
    return ZBCore::Ziroduzi::Core();
}

JsonValue TableOf(std::optional<JsonTable> table) {
    return table ? JsonValue(std::move(*table)) : JsonValue("none");
}

}  // namespace

// Precondition: the creative and the campaigns are not null and the list is not empty, since the
// constructor dereferences them.
XPromoAd::XPromoAd(CreativePtr creative, std::vector<CampaignPtr> campaigns, Clock clock)
    : m_campaigns(std::move(campaigns)),
      m_creative(std::move(creative)),
      m_clock(std::move(clock)) {
    m_adType = XPromoCreativeExtensions::GetAdType(*m_creative);
    // Stable: campaigns with one impression index keep the answer's order.
    std::stable_sort(m_campaigns.begin(), m_campaigns.end(),
                     [](const CampaignPtr& a, const CampaignPtr& b) {
                         return a->impressionIndex < b->impressionIndex;
                     });
    // Must follow the sort, which decides the front campaign; the id in turn has to be set before
    // the saved index is read, as it is part of the key.
    m_campaignID = m_campaigns.front()->campaignID.value_or("");
    m_campaignType = XPromoCampaignExtensions::GetCampaignType(*m_campaigns.front());
    const bool testing = IsTestingAd();
    m_campaignIndex = testing ? ReadCampaignIndex() : 0;
    // A saved index past the list (it shrank since) would keep the ad out for ever.
    if (testing &&
        (m_campaignIndex < 0 || m_campaignIndex >= static_cast<int>(m_campaigns.size()))) {
        Platform::Log::Info("XPromo", "campaign {}: saved rotation index {} restarts at 0",
                            m_campaignID, m_campaignIndex);
        m_campaignIndex = 0;
        SaveCampaignIndex();
    }
    for (int i = 0; i < static_cast<int>(m_campaigns.size()); ++i)
        m_campaignIndexTimestamps.push_back(testing ? GetCampaignIndexTimestamp(i) : 0);
}

// Null once an ordinary ad has used up its list: with 2 campaigns, the index is 2 after two
// displays.
const ZBServer::Requests::XPromoCampaign* XPromoAd::Campaign() const {
    if (m_campaignIndex < 0 || m_campaignIndex >= static_cast<int>(m_campaigns.size()))
        return nullptr;
    return m_campaigns[static_cast<std::size_t>(m_campaignIndex)].get();
}

bool XPromoAd::IsTestingAd() const {
    return m_campaignType == XPromoCampaignExtensions::TESTING ||
           m_campaignType == XPromoCampaignExtensions::BOOST;
}

// A campaign is held back until s_campaignIndexResetTime has passed since its last show: with a
// limit of 100, one shown at 500 gives 0 at 599 and its own probability again at 600. Ordinary ads
// keep timestamps of 0.
float XPromoAd::GetProbability() const {
    const auto* campaign = Campaign();
    if (!campaign) return 0.0f;
    const std::int64_t shownAt =
        m_campaignIndexTimestamps[static_cast<std::size_t>(m_campaignIndex)];
    if (m_clock() - shownAt >= s_campaignIndexResetTime) return campaign->probability;
    return 0.0f;
}

void XPromoAd::CampaignDisplayed() {
    if (!Campaign()) return;
    if (IsTestingAd()) {
        const std::int64_t now = m_clock();
        // The time is stored under the index just shown, so this has to come before the increment.
        m_campaignIndexTimestamps[static_cast<std::size_t>(m_campaignIndex)] = now;
        SetCampaignIndexTimestamp(m_campaignIndex, now);
        ++m_campaignIndex;
        // With 3 campaigns, index 2 goes to 3 and wraps to 0.
        if (m_campaignIndex >= static_cast<int>(m_campaigns.size())) m_campaignIndex = 0;
        SaveCampaignIndex();
        return;
    }
    ++m_campaignIndex;
}

int XPromoAd::ReadCampaignIndex() const {
    auto* core = Core();
    return core ? core->GetInt(Bucket::CAMPAIGN_INDEX, 0, m_campaignID) : 0;
}

void XPromoAd::SaveCampaignIndex() const {
    if (auto* core = Core()) core->SetInt(Bucket::CAMPAIGN_INDEX, m_campaignIndex, m_campaignID);
}

// The index is the position in the sorted list, so a saved time stays with the position, not the
// campaign, if the order changes.
std::string XPromoAd::TimestampSubKey(int index) const {
    return fmt::format("{}_{}", m_campaignID, index);
}

std::int64_t XPromoAd::GetCampaignIndexTimestamp(int index) const {
    auto* core = Core();
    return core ? core->GetLong(Bucket::CAMPAIGN_INDEX_TIMESTAMP, 0, TimestampSubKey(index)) : 0;
}

void XPromoAd::SetCampaignIndexTimestamp(int index, std::int64_t timestamp) const {
    if (auto* core = Core())
        core->SetLong(Bucket::CAMPAIGN_INDEX_TIMESTAMP, timestamp, TimestampSubKey(index));
}

// Ascending three-way order in which an ad with no current campaign ranks below any bid; test the
// sign, since a bool predicate would take -1 as true.
int XPromoAd::BidComparer(const XPromoAd* a, const XPromoAd* b) {
    const auto* first = a ? a->Campaign() : nullptr;
    const auto* second = b ? b->Campaign() : nullptr;
    if (!first) return second ? -1 : 0;
    if (!second) return 1;
    if (first->bid < second->bid) return -1;
    if (first->bid > second->bid) return 1;
    return 0;
}

JsonTable XPromoAd::GenerateHashTable() const {
    JsonTable report;
    report.Set("campaign id", m_campaignID);
    JsonTable campaigns;
    for (const auto& campaign : m_campaigns) {
        // Keyed by impression index, so two campaigns with the same index share a key.
        campaigns.Set(fmt::format("index {}", campaign->impressionIndex),
                      TableOf(XPromoCampaignExtensions::GetHashtable(*campaign)));
    }
    report.Set("campaigns", std::move(campaigns));
    report.Set("index", static_cast<std::int32_t>(m_campaignIndex));
    JsonTable timestamps;
    for (std::size_t i = 0; i < m_campaignIndexTimestamps.size(); ++i)
        timestamps.Set(fmt::format("timestamp {}", i), m_campaignIndexTimestamps[i]);
    report.Set("index timestamps", std::move(timestamps));
    const auto* current = Campaign();
    report.Set("current campaign", current
                                       ? TableOf(XPromoCampaignExtensions::GetHashtable(*current))
                                       : JsonValue("none"));
    report.Set("creative", TableOf(XPromoCreativeExtensions::GetHashtable(*m_creative)));
    return report;
}

}  // namespace ZBXPromo::XPromoAds
