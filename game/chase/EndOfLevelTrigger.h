#pragma once

#include "gameplay/motion/Spline.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <optional>

// The trigger (tagged "EndOfLevel") that ends the chase when the player car
// enters it. It also measures how far along the chase level's track the
// route ends, which the progress bar divides the player's position by.
//
// Life cycle: OnFirstFrame and every OnUpdate measure the track length, but
// the nearest-point search runs again only when the trigger or the track
// moved (or the track became another one). Main thread only.
class EndOfLevelTrigger final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "EndOfLevelTrigger";
    static void RegisterType();

    void OnFirstFrame() override;
    void OnUpdate() override;

    // The track distance of the route's end (TF of the nearest point × length).
    float TrackLength() const { return m_trackLength; }
    // Never set: reads 0.
    float TFPosition() const { return m_tfPos; }
    // The track point nearest to the trigger.
    const Engine::Vector3& TrackPoint() const { return m_trackPoint; }

    // How many nearest-point searches ran (tests).
    std::uint64_t SearchCount() const { return m_searches; }

private:
    void Measure();

    float m_trackLength = 0.0f;
    float m_tfPos = 0.0f;
    Engine::Vector3 m_trackPoint;

    // What the last search was made for: the spline, the view of it as it
    // was then (it says whether the spline moved since), the trigger's place.
    Engine::Ref<ZBGameplay::Spline> m_searchedSpline;
    std::optional<ZBGameplay::SplineArcLength> m_searchedView;
    Engine::Vector3 m_searchedPosition;
    float m_searchedTF = 0.0f;
    std::uint64_t m_searches = 0;
};
