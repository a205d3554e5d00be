/*
 * Turns the stages of one promotion ad's creative into state objects and hands them to a state
 * machine for showing. InitializeCrossPromo() walks the creative, fills a StageSpec for each stage
 * and picks a Create method by asset type; all three go through Make(), which asks the installed
 * factory and falls back on a placeholder. DisplayCrossPromo() comes second, as it gives the built
 * list away. The factories are shared by the whole process, while the list, ad and callbacks
 * belong to one driver.
 */
#include "services/promotion/DisplayDriverManager.h"

#include "platform/device/Log.h"
#include "services/promotion/XPromoPlaceholderState.h"

#include <array>

namespace ZBXPromo::UI {

namespace {

using Ext = ZBServer::Requests::XPromoCreativeExtensions;

// Slots follow the order of StageKind, so a new kind needs a larger array. The function-local
// static is built on first use, whatever order other statics start in.
std::array<DisplayDriverManager::StageFactory, 3>& Factories() {
    static std::array<DisplayDriverManager::StageFactory, 3> s_factories;
    return s_factories;
}

}  // namespace

void DisplayDriverManager::SetStageFactory(StageKind kind, StageFactory factory) {
    Factories()[static_cast<std::size_t>(kind)] = std::move(factory);
}

void DisplayDriverManager::ResetStageFactories() {
    for (auto& factory : Factories())
        factory = nullptr;
}

// A factory that returns null is treated like one that is not installed: the stage becomes a
// placeholder and keeps its place in the list.
std::unique_ptr<XPromoState> DisplayDriverManager::Make(const StageSpec& spec, bool hasCTA) {
    if (const auto& factory = Factories()[static_cast<std::size_t>(spec.kind)]) {
        if (auto stage = factory(spec)) return stage;
    }
    return std::make_unique<XPromoPlaceholderState>(
        spec.url, spec.skipTimer, spec.closeTimer, spec.timerDuration, false, hasCTA, spec.clickUrl,
        spec.campaignID, spec.creativeID);
}

// Pages alone pass hasCTA as true; it reaches the placeholder, not a factory.
std::unique_ptr<XPromoState> DisplayDriverManager::CreateHTML(const StageSpec& spec) {
    return Make(spec, true);
}

std::unique_ptr<XPromoState> DisplayDriverManager::CreateImage(const StageSpec& spec) {
    return Make(spec, false);
}

std::unique_ptr<XPromoState> DisplayDriverManager::CreateVideo(const StageSpec& spec) {
    return Make(spec, false);
}

void DisplayDriverManager::InitializeCrossPromo(std::shared_ptr<XPromoAd> serverOvbject,
                                                FailedCallback xPromofailed) {
    m_serverOvbject = std::move(serverOvbject);
    m_XPromofailed = std::move(xPromofailed);
    // A null ad or a creative without stages leaves an empty list and does not call the failure
    // callback.
    m_stateList.clear();
    if (!m_serverOvbject) return;
    const auto& creative = m_serverOvbject->Creative();
    if (!creative.stages) return;
    const auto* campaign = m_serverOvbject->Campaign();
    for (const auto& stage : *creative.stages) {
        if (!stage) continue;
        StageSpec spec;
        spec.url = stage->url.value_or("");
        spec.skipTimer = Ext::GetTimerValue(*stage, Ext::SKIP);
        spec.closeTimer = Ext::GetTimerValue(*stage, Ext::CLOSE);
        spec.timerDuration = Ext::GetTimerValue(*stage, Ext::DURATION);
        // The campaign current now is copied into each spec; a later rotation of the ad does not
        // change the specs already filled.
        if (campaign) {
            spec.clickUrl = campaign->clickUrl.value_or("");
            spec.campaignID = campaign->campaignID.value_or("");
            spec.creativeID = campaign->creativeID.value_or("");
        }
        switch (Ext::GetAssetType(*stage)) {
            case Ext::HTML5:
                spec.kind = StageKind::HTML;
                m_stateList.push_back(CreateHTML(spec));
                break;
            case Ext::JPG:
            case Ext::PNG:
                spec.kind = StageKind::IMAGE;
                m_stateList.push_back(CreateImage(spec));
                break;
            case Ext::MP4:
                spec.kind = StageKind::VIDEO;
                m_stateList.push_back(CreateVideo(spec));
                break;
            case Ext::GIF:
            case Ext::UNKNOWN:
            default: {
                Platform::Log::Warning("XPromo",
                                       "creative {}: a stage that cannot be shown drops the ad",
                                       m_serverOvbject->DocumentId());
                // Copies: the callback may discard this driver.
                auto failed = m_XPromofailed;
                auto ad = m_serverOvbject;
                if (failed) failed(ad);
                // Leaves the method, not just the switch: later stages are not built, and no
                // member may be read after the callback.
                return;
            }
        }
    }
}

void DisplayDriverManager::DisplayCrossPromo(const std::string& adUniqueId, Callback failed,
                                             Callback skipped, Callback finished,
                                             Callback clicked) {
    m_failed = std::move(failed);
    m_skipped = std::move(skipped);
    m_finished = std::move(finished);
    m_clicked = std::move(clicked);
    const std::string appAdId = m_serverOvbject ? m_serverOvbject->DocumentId() : std::string();
    m_stateMachine = std::make_unique<XPromoStateMachineManager>(
        appAdId, adUniqueId, std::move(m_stateList), m_failed, m_skipped, m_finished, m_clicked);
}

}  // namespace ZBXPromo::UI
