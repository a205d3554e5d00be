#pragma once

#include "game/flow/ProjectCosmeticData.h"
#include "game/officer/CharacterSelectionOfficer.h"
#include "platform/engine/Component.h"
#include "platform/ui/Sprite.h"

#include <vector>

// Gives the catalogue's cosmetic items (shared with the cosmetic manager when
// listed by their data asset) the icons of the chosen officer's body: the
// items in order take the body's pictures one by one, except VIP items,
// which take the body's VIP picture without using one up. Items left once
// the pictures run out keep theirs.
//
// Life cycle: OnCreate subscribes to CharacterSelectConfirmed (configures
// again); OnFirstFrame configures; OnDestroy unsubscribes. Main thread only.
class CosmeticImageAssigner final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "CosmeticImageAssigner";
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

    void Configure();

    const std::vector<ProjectCosmeticDataPtr>& cosmetics() const { return m_cosmetic; }

private:
    void GameplayEvents_CharacterSelectConfirmed(CharacterSelectionOfficer::OfficerType type,
                                                 bool active);

    std::vector<Engine::UI::SpritePtr> m_femaleImages;
    std::vector<Engine::UI::SpritePtr> m_maleImages;
    Engine::UI::SpritePtr m_maleVIP;
    Engine::UI::SpritePtr m_femaleVIP;
    std::vector<ProjectCosmeticDataPtr> m_cosmetic;
};
