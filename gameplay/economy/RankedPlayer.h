#pragma once

#include "platform/engine/Component.h"

#include <cstdint>
#include <string>

namespace ZBGameplay {

// One entry of the Ranking: a name, points and whether it is the local player.
//
// Life cycle, as Engine::Component, and:
//   OnCreate   joins the ranking;
//   OnDestroy  leaves it.
class RankedPlayer final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.RankedPlayer";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

    // Name, flag and 0 points, without marking the ranking.
    void Init(std::string name, bool isLocalPlayer = false);
    void ChangeName(std::string _name) { m_name = std::move(_name); }
    const std::string& GetName() const { return m_name; }
    const std::string& Name() const { return m_name; }
    std::int32_t Points() const { return m_points; }
    bool IsLocalPlayer() const { return m_isLocalPlayer; }
    // Both mark the ranking changed.
    void AddPoints(std::int32_t points);
    void SetPoints(std::int32_t points);
    // 0 points, without marking the ranking.
    void Reset() { m_points = 0; }

private:
    std::int32_t m_points = 0;
    std::string m_name;
    bool m_isLocalPlayer = false;
};

}  // namespace ZBGameplay
