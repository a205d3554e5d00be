#pragma once

#include "core/Utils/MonoSingleton.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ZBGameplay {

class PopupClearInterstitial;

// The one-call way to show an interstitial and go on afterwards: the ads
// access is asked to show one at the location, and the caller's callback
// runs once when the interstitial flow has ended, shown or not. One request
// at a time: a new one replaces the callback still pending, which the next
// finishing report then runs. With no ads manager to ask, the callback runs
// at once, since no report would ever come.
//
// Half a second into a shown interstitial (OnInterstitialShown) the manager
// can cover it with a closable pop-up; closing that pop-up runs the callback
// early and the ad's own report later finds nothing pending.
//
// Scene singleton (Init does nothing). Main thread only.
class InterstitialManager final : public ZBCore::Utils::MonoSingleton<InterstitialManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.InterstitialManager";
    static constexpr float AD_POP_UP_WAIT_TIME = 0.5f;
    static void RegisterType();

    void TryShowAd(const std::string& location, std::function<void()> callBack = {});
    // The ads side's report that the interstitial flow has ended: the routine
    // stopped, the pop-up closed, the pending callback run once.
    void ShowInterstitialAdFinished();
    // Starts the clearing pop-up routine.
    void OnInterstitialShown();

    bool hasPendingCallback() const { return static_cast<bool>(m_closed); }

protected:
    void Init() override {}

private:
    Engine::Routine ShowClearPopUp();
    // The pop-up's closed callback: the finished handler, unless the pop-up
    // is no longer the one the manager opened (it closed it itself, or opened
    // another since).
    void ClearPopUpClosed(std::uint64_t popUpId);

    Engine::RoutineHandle m_popUpRoutine;
    std::function<void()> m_closed;
    Engine::Ref<PopupClearInterstitial> m_initPopup;
    std::uint64_t m_popUpId = 0;  // the pop-up m_initPopup came from; 0 for none
    std::uint64_t m_lastPopUpId = 0;
};

}  // namespace ZBGameplay
