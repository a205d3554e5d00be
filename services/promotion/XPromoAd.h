#pragma once

#include "core/json/JsonTable.h"
#include "server/Requests/XPromoCampaign.h"
#include "server/Requests/XPromoCampaignExtensions.h"
#include "server/Requests/XPromoCreative.h"
#include "server/Requests/XPromoCreativeExtensions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZBXPromo::XPromoAds {

// One promotion creative with the campaigns that show it, in impression order. The ad
// keeps a rotation over its campaigns: testing and boost ads save it (and when each
// campaign was last shown, for its rest time) and wrap; the others only step forward
// until the next fetch rebuilds them.
class XPromoAd {
public:
    using CampaignPtr = std::shared_ptr<const ZBServer::Requests::XPromoCampaign>;
    using CreativePtr = std::shared_ptr<const ZBServer::Requests::XPromoCreative>;
    using CampaignType = ZBServer::Requests::XPromoCampaignExtensions::CampaignType;
    using AdType = ZBServer::Requests::XPromoCreativeExtensions::AdType;
    using Clock = std::function<std::int64_t()>;

    // Rest time of a shown testing campaign, seconds; 0 until the settings come.
    static inline int s_campaignIndexResetTime = 0;

    // `campaigns` not empty; `clock` gives epoch seconds.
    XPromoAd(CreativePtr creative, std::vector<CampaignPtr> campaigns, Clock clock);

    // The campaign at the rotation index; null past the last one.
    const ZBServer::Requests::XPromoCampaign* Campaign() const;
    const ZBServer::Requests::XPromoCreative& Creative() const { return *m_creative; }
    CampaignType GetCampaignType() const { return m_campaignType; }
    AdType GetAdType() const { return m_adType; }
    // The creative's document id, which names the ad everywhere.
    std::string DocumentId() const { return m_creative->objectID.value_or(""); }

    bool IsTestingAd() const;
    // The current campaign's weight; 0 while it rests or without one.
    float GetProbability() const;
    // The ad left selection (shown, failed or replaced): the rotation steps on.
    void CampaignDisplayed();

    int ReadCampaignIndex() const;
    void SaveCampaignIndex() const;
    std::int64_t GetCampaignIndexTimestamp(int index) const;
    void SetCampaignIndexTimestamp(int index, std::int64_t timestamp) const;

    // Ads with a current campaign first, by bid: <0, 0, >0 as `a` sorts before, with, after.
    static int BidComparer(const XPromoAd* a, const XPromoAd* b);

    JsonTable GenerateHashTable() const;

    const std::string& campaignID() const { return m_campaignID; }
    int campaignIndex() const { return m_campaignIndex; }
    const std::vector<CampaignPtr>& campaigns() const { return m_campaigns; }
    const std::vector<std::int64_t>& campaignIndexTimestamps() const {
        return m_campaignIndexTimestamps;
    }

private:
    std::string TimestampSubKey(int index) const;

    std::string m_campaignID;
    std::vector<CampaignPtr> m_campaigns;
    int m_campaignIndex = 0;
    std::vector<std::int64_t> m_campaignIndexTimestamps;
    CreativePtr m_creative;
    CampaignType m_campaignType;
    AdType m_adType;
    Clock m_clock;
};

}  // namespace ZBXPromo::XPromoAds
