/*
 * Holds the game core's loading gate from the first frame until the level-generated event or the
 * object's destruction, whichever comes first. Both ways out go through Unregister, and
 * m_registered makes the second pass harmless.
 */
#include "gameplay/flow/FakeSplashScreen.h"

#include "core/Zembra.h"
#include "core/Ziroduzi/GameCoreAccess.h"
#include "gameplay/common/GameBinding.h"
#include "platform/engine/GameObject.h"

namespace ZBGameplay {

using ZBCore::Events::SubscriberId;

void FakeSplashScreen::OnCreate() {
    if (Engine::UI::CanvasGroup* group = m_canvasGroup.Get()) group->SetAlpha(1.0f);
    // The pointer is kept so that OnDestroy unsubscribes from this same event, whatever the
    // binding holds by then.
    m_levelGenerated = GameBinding::Get().levelGenerated;
    if (m_levelGenerated)
        m_levelGenerated->Subscribe(SubscriberId::Key(this),
                                    [this] { GameplayEvents_LevelGeneratedEvent(); });
}

void FakeSplashScreen::OnDestroy() {
    if (m_levelGenerated) m_levelGenerated->Unsubscribe(SubscriberId::Key(this));
    m_levelGenerated = nullptr;
    // Gone before the level was built (its scene unloaded): a cover that stays registered would
    // hold the loading screen for good.
    Unregister();
}

void FakeSplashScreen::OnFirstFrame() {
    if (Engine::UI::Text* text = m_loadingText.Get())
        text->SetText(Zembra::GetLocalisedText(LOADING_TEXT));
    if (auto* gameCore = ZBCore::Ziroduzi::GameCore()) {
        gameCore->RegisterObject(this);
        m_registered = true;
    }
}

void FakeSplashScreen::Unregister() {
    if (!m_registered) return;
    // Cleared before the call out, so a repeated or nested call stops at the check above, and the
    // flag drops even when the game core has already gone.
    m_registered = false;
    if (auto* gameCore = ZBCore::Ziroduzi::GameCore()) gameCore->UnregisterObject(this);
}

void FakeSplashScreen::GameplayEvents_LevelGeneratedEvent() {
    Unregister();
    Engine::GameObject::Destroy(&gameObject());
}

}  // namespace ZBGameplay
