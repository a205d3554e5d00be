#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

class CarChaseAnalytics;

// The root of a chase scene; when it is created it adds the chase's record
// builder to its object and tells the game manager it is there
// (GameManager::OnChaseLevelLoaded).
class ChaseLevel : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ChaseLevel";
    static void RegisterType();

    void OnCreate() override;

    CarChaseAnalytics* carChaseAnalytics() const { return m_carChaseAnalytics.Get(); }

private:
    Engine::Ref<CarChaseAnalytics> m_carChaseAnalytics;
};
