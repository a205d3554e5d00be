/*
 * Reads a campaign's type text as an enum and writes its fields as a debug table. The table is
 * built as JSON by CampaignFields and converted by ToTable.
 */
#include "server/Requests/XPromoCampaignExtensions.h"

#include "server/Requests/RecordReport.h"
#include "server/Requests/XPromoCampaign.h"

namespace ZBServer::Requests {

using namespace RecordReport;

namespace {

nlohmann::json CampaignFields(const XPromoCampaign& campaign) {
    // Starts from the common document fields. The campaign's "type" is a separate entry from the
    // document's "objectType", so neither overwrites the other.
    nlohmann::json fields = DocumentFields(campaign);
    fields["creativeID"] = Text(campaign.creativeID);
    fields["campaignID"] = Text(campaign.campaignID);
    fields["type"] = Text(campaign.type);
    fields["clickUrl"] = Text(campaign.clickUrl);
    fields["tenjinCampaignName"] = Text(campaign.tenjinCampaignName);
    fields["impressionIndex"] = campaign.impressionIndex;
    fields["probability"] = campaign.probability;
    fields["minLtv"] = campaign.minLtv;
    fields["bid"] = campaign.bid;
    return fields;
}

}  // namespace

XPromoCampaignExtensions::CampaignType XPromoCampaignExtensions::GetCampaignType(
    const XPromoCampaign& campaign) {
    // An optional without a value equals no text, so a missing type needs no check of its own.
    // Case counts: "ML" ends as DISABLED.
    if (campaign.type == "ml") return ORDERED;
    if (campaign.type == "testing") return TESTING;
    if (campaign.type == "boost") return BOOST;
    return DISABLED;
}

std::optional<JsonTable> XPromoCampaignExtensions::GetHashtable(const XPromoCampaign& campaign) {
    return ToTable(CampaignFields(campaign));
}

}  // namespace ZBServer::Requests
