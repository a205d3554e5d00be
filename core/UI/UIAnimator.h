#pragma once

#include "core/Utils/BaseBehaviour.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ZBCore::UI {

// One state a UIAnimator may play (editor data).
struct UIAnimState {
    std::string animationName;
    bool isPositionRelative = false;
    bool overrideFirstPosition = false;
    // The animator's hash of the name, worked out when first needed; -1 until then.
    std::int32_t animationNameHash = -1;

    std::int32_t GetHash();
    void Rename(std::string name) {
        animationName = std::move(name);
        animationNameHash = -1;
    }
};

// Plays named states of an engine animator and says when one it played (or
// one the animator went into by itself, such as a template's opening
// state) has finished: pop-up intros and outros, toggles, buttons.
//
// Life cycle, as Engine::Component (destroy step: BaseBehaviour's), and:
//   OnCreate      takes its object's animator when none is set;
//   OnFirstFrame  with the first-frame hack on, advances the animator 0.02 s;
//   OnEnable      switches the animator to m_turnOnAnimatorOnEnable and,
//                 with continue-on-enable, plays the active state again
//                 where it was;
//   OnUpdate      follows the animator's current state: the state it was
//                 asked to play becomes active once the animator is in it;
//                 an active state finishes when its pass ends (normalised
//                 time 1), its clip has no length, or the animator left it,
//                 and its finished callback then runs once;
//   OnLateUpdate  moves the object for states that play relative to where
//                 it stood (after the animation wrote its own position;
//                 nothing when the state moves nothing);
//   OnDisable     switches the animator off.
class UIAnimator : public Utils::BaseBehaviour {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.UI.UIAnimator";
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

    // True when the state was played. Nothing is played, and the callback
    // never runs, when the animator is missing or switched off, the layer is
    // already in that state (with checkIsPlayingFirst), the object is not
    // active, or the state is in neither this list nor the animator.
    bool PlayAnimation(const std::string& animationName, std::function<void()> onFinished = {},
                       float startTime = 0.0f, bool checkIsPlayingFirst = false,
                       float crossFade = 0.0f, int layer = 0);
    // The active state's name, "" when none.
    std::string GetCurrentAnim() const;
    bool HasAnimationStateWithName(std::string_view name) const;
    UIAnimState* GetAnimStateFromAnimationName(std::string_view name);
    UIAnimState* GetAnimStateFromAnimationNameHash(std::int32_t hash);
    std::vector<UIAnimState>& GetAnimationList() {
        m_unchangedAtRest = nullptr;  // the list may be edited through it
        return m_animStates;
    }
    // Adds a state of that name unless there is one.
    void AddState(const std::string& name);
    // Renames the state at the index (nothing outside the list).
    void ChangeAnimaState(int index, const std::string& name);

    void SetAnimator(Engine::Animator* animator) { m_animator = animator; }
    Engine::Animator* GetAnimator() const { return m_animator.Get(); }
    void SetAnimatorSpeed(float speed);
    void StopAnimator();
    // Seconds of one pass of the animator's state of that name on the
    // layer; 0 without an animator or such a state.
    float StateLength(std::string_view name, int layer = 0) const;

    bool animStarted() const { return m_animStarted; }
    bool activeAnimHasFinished() const { return m_activeAnimHasFinished; }
    float currentClipTime() const { return m_currentClipTime; }

protected:
    std::vector<UIAnimState> m_animStates;
    Engine::Ref<Engine::Animator> m_animator;
    bool m_useFirstFrameHack = false;
    bool m_continueAnimationOnEnable = true;
    bool m_turnOnAnimatorOnEnable = true;

private:
    void PlayAnimationInternal(int state, std::function<void()> onFinished, float startTime,
                               float crossFade, int layer);
    void SetActive(int state);
    void FinishedCheck(const Engine::Animator::StateInfo& info);
    void StartedCheck(const Engine::Animator::StateInfo& info);
    std::int32_t ActiveHash();
    int IndexOfName(std::string_view name) const;

    Engine::Vector3 m_startPosition;
    bool m_animStarted = false;
    std::function<void()> m_animFinishedCallback;
    int m_activeUIAnimState = -1;    // index into m_animStates
    int m_incomingUIAnimState = -1;  // asked for, not yet entered by the animator
    bool m_activeAnimHasFinished = true;
    float m_currentClipTime = 0.0f;
    bool m_isOverrideFirstPosition = false;
    bool m_isRelativePosition = false;
    int m_layer = 0;
    // The animator as of the last look that changed nothing, while it rests (null: look again).
    const Engine::Animator* m_unchangedAtRest = nullptr;
    std::uint32_t m_restCountSeen = 0;
};

}  // namespace ZBCore::UI
