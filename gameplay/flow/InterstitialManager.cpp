/*
 * Runs a caller's callback once an interstitial has ended, keeping it in m_closed meanwhile. The
 * ad's report, the clearing pop-up's closing and the no-manager path all meet in
 * ShowInterstitialAdFinished, where the first to arrive takes the callback and later ones find
 * none. Pop-up ids tell a pop-up the player closed from one the manager closed itself.
 */
#include "gameplay/flow/InterstitialManager.h"

#include "core/Debugger.h"
#include "core/Services/IAdsManager.h"
#include "core/SharedSystems.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "gameplay/flow/PopupClearInterstitial.h"
#include "platform/engine/GameObject.h"

#include <fmt/format.h>

namespace ZBGameplay {

namespace {

// The ads access forwards to the ads manager component only while it lives;
// without one it never reports back.
bool AdsManagerExists() {
    return ZBCore::Ziroduzi::Ads() &&
           Engine::GameObject::FindObjectOfType<ZBCore::Services::IAdsManager>(true) != nullptr;
}

}  // namespace

void InterstitialManager::TryShowAd(const std::string& location, std::function<void()> callBack) {
    m_closed = std::move(callBack);
    if (!AdsManagerExists()) {
        ZBCore::Debugger::Warning(
            fmt::format("InterstitialManager.TryShowAd({}): no ads manager, going on at once",
                        location),
            SharedSystems::ADS);
        ShowInterstitialAdFinished();
        return;
    }
    // The ad may report after this object is destroyed, so the lambda holds a Ref and checks it
    // instead of capturing this.
    Engine::Ref<InterstitialManager> self(this);
    ZBCore::Ziroduzi::Ads()->ShowInterstitialAd(location, [self] {
        if (InterstitialManager* manager = self.Get()) manager->ShowInterstitialAdFinished();
    });
}

void InterstitialManager::ShowInterstitialAdFinished() {
    if (m_popUpRoutine.IsRunning()) StopRoutine(m_popUpRoutine);
    m_popUpRoutine = {};
    // Both marks are cleared before ClosePopUp: the pop-up's closed callback then carries an id
    // that no longer matches and cannot re-enter this handler.
    if (m_initPopup || m_popUpId != 0) {
        m_initPopup.Reset();
        m_popUpId = 0;
        PopupClearInterstitial::ClosePopUp();
    }
    if (m_closed) {
        // Cleared first: the callback may make the next request.
        std::function<void()> callBack = std::move(m_closed);
        m_closed = nullptr;
        callBack();
    }
}

void InterstitialManager::OnInterstitialShown() {
    if (m_popUpRoutine.IsRunning()) StopRoutine(m_popUpRoutine);
    m_popUpRoutine = StartRoutine(ShowClearPopUp());
}

Engine::Routine InterstitialManager::ShowClearPopUp() {
    Engine::WaitForSeconds wait{AD_POP_UP_WAIT_TIME};
    co_await wait;
    // Ids start at 1 and are not reused, so a late callback from pop-up 1 is ignored while pop-up
    // 2 is open.
    const std::uint64_t popUpId = ++m_lastPopUpId;
    m_popUpId = popUpId;
    Engine::Ref<InterstitialManager> self(this);
    m_initPopup = ZBCore::UI::PopUpBase::ShowPopup<PopupClearInterstitial>(
        PopupClearInterstitial::PREFAB_NAME, [self, popUpId] {
            if (InterstitialManager* manager = self.Get()) manager->ClearPopUpClosed(popUpId);
        });
    // Nothing opened, so no id may stay behind to make the finished handler close a pop-up.
    if (!m_initPopup) m_popUpId = 0;
    m_popUpRoutine = {};
}

void InterstitialManager::ClearPopUpClosed(std::uint64_t popUpId) {
    if (popUpId != m_popUpId) return;
    ShowInterstitialAdFinished();
}

}  // namespace ZBGameplay
