#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace ZBGameplay {

class PatternMovement;

// Plays the PatternMovement components of its object one after another, for
// as long as the object lives: forwards it wraps round to the first; with
// m_pingpong it plays the last once forwards and once backwards and walks
// back, then forwards again. Each movement starts as far in as the previous
// one overshot its end, so the sequence keeps exact time whatever the frame
// length; a movement shorter than the time carried is skipped, its time
// consumed, and a zero-length one is always skipped. A round without any
// movement that can play ends the walk (logged).
//
// Life cycle:
//   OnCreate       takes the movements of its object, in component order;
//   OnFirstFrame   plays the first with m_playOnStart.
class Pattern final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.Pattern";
    static void RegisterType();  // GameplayTypes.cpp

    void OnCreate() override;
    void OnFirstFrame() override;

    // Moves on to the next movement and plays it.
    void PlayPattern();
    // Stops the current movement where it is (nothing before anything played).
    void StopPattern();

private:
    void Advance();
    void OnMovementFinished(float leftover);

    std::vector<Engine::Ref<PatternMovement>> m_movements;
    int m_current = -1;
    bool m_backWards = false;
    float m_speedMultiplier = 1.0f;
    float m_timeOffset = 0.0f;  // carried into the next movement
    bool m_pingpong = false;
    bool m_playOnStart = true;
};

}  // namespace ZBGameplay
