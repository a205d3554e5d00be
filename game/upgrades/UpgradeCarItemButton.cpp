/*
 * Keeps one shop item in step with the upgrade manager and the bank. UpdateClientId picks the
 * upgrade, and Refresh reads its unlock, price and equipped state anew to set the widgets and the
 * animator. A press pays through the bank or starts a reward ad; both ways end in the manager's
 * CarUpgraded, which does the unlocking and equipping. Until an id is set, presses of the main
 * button and refreshes do nothing.
 */
#include "game/upgrades/UpgradeCarItemButton.h"

#include "core/Zembra.h"
#include "game/flow/AdLocations.h"
#include "game/flow/GameplayEvents.h"
#include "game/upgrades/CarUpgradeManager.h"
#include "gameplay/economy/SimpleBank.h"
#include "platform/anim/Animator.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

// Accepts null, so an item may leave out a widget. It switches the part's whole game object, not
// just the component.
void SetShown(Engine::Component* part, bool shown) {
    if (part) part->gameObject().SetActive(shown);
}

}  // namespace

void UpgradeCarItemButton::RegisterType() {
    Engine::ComponentRegistry::Register<UpgradeCarItemButton>(TYPE_NAME)
        .Field("m_icon", &UpgradeCarItemButton::m_icon)
        .Field("m_lockedImage", &UpgradeCarItemButton::m_lockedImage)
        .Field("m_price", &UpgradeCarItemButton::m_price)
        .Field("m_mainButton", &UpgradeCarItemButton::m_mainButton)
        .Field("m_videoRewardButton", &UpgradeCarItemButton::m_videoRewardButton)
        .Method("OnButtonPressed", &UpgradeCarItemButton::OnButtonPressed)
        .Method("OnFreeVideoButtonPressed", &UpgradeCarItemButton::OnFreeVideoButtonPressed);
}

void UpgradeCarItemButton::OnEnable() {
    m_animator = GetComponent<Engine::Animator>();
    const auto key = ZBCore::Events::SubscriberId::Key(this);
    ZBGameplay::SimpleBank::MoneyValueChanged.Subscribe(key, [this](std::int64_t) { Refresh(); });
    GameplayEvents::CarUpgraded.Subscribe(
        key, [this](CarUpgradeCategory::UpgradeCategory, const std::string&) { Refresh(); });
    // The id is still empty if the button is enabled before UpdateClientId. On a later enabling
    // this catches up with changes missed while unsubscribed.
    if (!m_clientId.empty()) Refresh();
}

// The handlers capture a raw this, so they have to go before the button does. The key must be made
// from the same pointer as in OnEnable.
void UpgradeCarItemButton::OnDisable() {
    const auto key = ZBCore::Events::SubscriberId::Key(this);
    ZBGameplay::SimpleBank::MoneyValueChanged.Unsubscribe(key);
    GameplayEvents::CarUpgraded.Unsubscribe(key);
}

void UpgradeCarItemButton::UpdateClientId(const std::string& clientId) {
    m_clientId = clientId;
    const CarUpgradeManager* manager = CarUpgradeManager::Instance();
    if (!manager) return;
    if (const CarUpgradeData* upgrade = manager->FindCarUpgrade(clientId)) {
        m_upgradeCategory = upgrade->upgradeCategory;
        if (Engine::UI::Image* icon = m_icon.Get()) icon->SetSprite(upgrade->displayImage);
    } else {
        Platform::Log::Warning("game", "UpgradeCarItemButton: \"{}\" is not in the catalogue",
                               clientId);
    }
    // An upgrade without a price entry shows BACK_UP_COST, that is "$500".
    if (Engine::UI::Text* price = m_price.Get())
        price->SetText("$" + std::to_string(manager->GetPrice(clientId)));
    Refresh();
}

void UpgradeCarItemButton::Refresh() {
    const CarUpgradeManager* manager = CarUpgradeManager::Instance();
    if (!manager || m_clientId.empty()) return;
    const bool unlocked = manager->HasUnlocked(m_upgradeCategory, m_clientId);
    const bool video = manager->IsVideoReward(m_clientId);
    const bool affordable = manager->CanAfford(m_clientId);
    const bool equipped = m_clientId == manager->GetEquippedUpgrade(m_upgradeCategory);

    // An owned upgrade stays pressable with an empty bank, as equipping it is free.
    if (Engine::UI::Button* button = m_mainButton.Get())
        button->SetInteractable(unlocked || affordable);
    // At most one of the video button and the price is shown; an owned upgrade shows neither.
    SetShown(m_videoRewardButton.Get(), video && !unlocked);
    SetShown(m_price.Get(), !unlocked && !video);
    SetShown(m_lockedImage.Get(), !unlocked);

    // CanAfford is also true for video rewards, so a locked one gets RVLocked even with no money.
    // A locked upgrade priced 500 gets CantAfford at a balance of 300 and Locked at 800.
    if (unlocked)
        PlayState(equipped ? STATE_EQUIPPED : STATE_EQUIP);
    else if (!affordable)
        PlayState(STATE_CANT_AFFORD);
    else
        PlayState(video ? STATE_RV_LOCKED : STATE_LOCKED);
}

void UpgradeCarItemButton::OnButtonPressed() {
    CarUpgradeManager* manager = CarUpgradeManager::Instance();
    if (!manager || m_clientId.empty()) return;
    if (!manager->HasUnlocked(m_upgradeCategory, m_clientId)) {
        if (manager->IsVideoReward(m_clientId)) return ShowUnlockVideo();
        // The button is only pressable when affordable, but the bank has the last word.
        ZBGameplay::SimpleBank* bank = ZBGameplay::SimpleBank::Instance();
        // The money is taken before CarUpgraded runs, so a missing bank or a refused purchase
        // returns without granting anything.
        if (!bank || !bank->Purchase(manager->GetPrice(m_clientId))) {
            Platform::Log::Warning("game", "UpgradeCarItemButton: the purchase of \"{}\" failed",
                                   m_clientId);
            Refresh();
            return;
        }
        PlayState(STATE_PURCHASE);
    }
    manager->CarUpgraded(m_upgradeCategory, m_clientId, false);
    Refresh();
}

void UpgradeCarItemButton::OnFreeVideoButtonPressed() {
    ShowUnlockVideo();
}

void UpgradeCarItemButton::ShowUnlockVideo() {
    // The video may end after the shop has closed and this button is gone.
    const Engine::Ref<UpgradeCarItemButton> self(this);
    Zembra::ShowRewardAd(AdLocations::Reward::FREE_CAR_PART, [self] {
        if (UpgradeCarItemButton* button = self.Get()) button->OnVideoFinished();
    });
}

// Grants the upgrade without asking the bank, as the video stands in for the price.
void UpgradeCarItemButton::OnVideoFinished() {
    CarUpgradeManager* manager = CarUpgradeManager::Instance();
    if (!manager || m_clientId.empty()) return;
    manager->CarUpgraded(m_upgradeCategory, m_clientId, true);
    Refresh();
}

// The state is recorded even when there is no animator to play it.
void UpgradeCarItemButton::PlayState(const char* state) {
    m_animatorState = state;
    if (Engine::Animator* animator = m_animator.Get()) animator->Play(state);
}
