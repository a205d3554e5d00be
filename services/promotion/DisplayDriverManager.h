#pragma once

#include "services/promotion/XPromoAd.h"
#include "services/promotion/XPromoState.h"
#include "services/promotion/XPromoStateMachineManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZBXPromo::UI {

// The display of one chosen promotion ad: builds a stage per creative stage once the ad's
// files are cached, and at show time hands them to a stage machine. Used for one show.
//
// Stages are made through one maker per kind (page, image, video); until those stages
// exist each kind makes a placeholder that draws nothing, and tests put in doubles. A stage
// of a kind that cannot be shown (GIF, or an asset type the build does not know) fails the
// whole ad once, at build time.
class DisplayDriverManager {
public:
    using XPromoAd = XPromoAds::XPromoAd;
    using FailedCallback = std::function<void(const std::shared_ptr<XPromoAd>&)>;
    using Callback = std::function<void()>;

    enum class StageKind { HTML, IMAGE, VIDEO };
    // What a maker gets: the stage file, its timers in milliseconds, and the current campaign.
    struct StageSpec {
        StageKind kind = StageKind::HTML;
        std::string url;
        std::int32_t skipTimer = -1;
        std::int32_t closeTimer = -1;
        std::int32_t timerDuration = -1;
        std::string clickUrl;
        std::string campaignID;
        std::string creativeID;
    };
    using StageFactory = std::function<std::unique_ptr<XPromoState>(const StageSpec&)>;

    // Replaces the maker of one kind (an empty one puts the placeholder back).
    static void SetStageFactory(StageKind kind, StageFactory factory);
    static void ResetStageFactories();

    DisplayDriverManager() = default;
    DisplayDriverManager(const DisplayDriverManager&) = delete;
    DisplayDriverManager& operator=(const DisplayDriverManager&) = delete;

    // Builds the stages; on an unsupported stage calls `xPromofailed(ad)` once and stops,
    // touching nothing of the driver afterwards (the callback may discard it).
    void InitializeCrossPromo(std::shared_ptr<XPromoAd> serverOvbject, FailedCallback xPromofailed);
    void DisplayCrossPromo(const std::string& adUniqueId, Callback failed, Callback skipped,
                           Callback finished, Callback clicked);
    bool IsReady() const { return true; }

    std::unique_ptr<XPromoState> CreateHTML(const StageSpec& spec);
    std::unique_ptr<XPromoState> CreateImage(const StageSpec& spec);
    std::unique_ptr<XPromoState> CreateVideo(const StageSpec& spec);

    const std::vector<std::unique_ptr<XPromoState>>& stateList() const { return m_stateList; }
    XPromoStateMachineManager* stateMachine() const { return m_stateMachine.get(); }
    const std::shared_ptr<XPromoAd>& ad() const { return m_serverOvbject; }

private:
    std::unique_ptr<XPromoState> Make(const StageSpec& spec, bool hasCTA);

    std::unique_ptr<XPromoStateMachineManager> m_stateMachine;
    std::vector<std::unique_ptr<XPromoState>> m_stateList;
    std::shared_ptr<XPromoAd> m_serverOvbject;
    FailedCallback m_XPromofailed;
    Callback m_failed;
    Callback m_clicked;
    Callback m_skipped;
    Callback m_finished;
};

}  // namespace ZBXPromo::UI
