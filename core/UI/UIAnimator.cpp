/*
 * A requested state moves through two indexes: PlayAnimationInternal stores it as incoming, and
 * OnUpdate makes it active through SetActive once the animator's own state hash matches. From then
 * on FinishedCheck watches for its end and runs the stored callback, while StartedCheck adopts
 * another listed state when the animator has moved by itself. OnLateUpdate uses the flags copied
 * from the active or requested state to shift the object from the position saved when the play was
 * asked for. OnUpdate also remembers that its last look changed nothing, so code that starts a
 * play or opens the state list to edits must clear m_unchangedAtRest.
 */
#include "core/UI/UIAnimator.h"

#include "core/Debugger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"

#include <fmt/format.h>

#include <algorithm>

namespace ZBCore::UI {

std::int32_t UIAnimState::GetHash() {
    // Writing animationName directly once the hash is known leaves the old hash in use; Rename
    // resets both together.
    if (animationNameHash == -1) animationNameHash = Engine::Animator::StringToHash(animationName);
    return animationNameHash;
}

void UIAnimator::OnCreate() {
    if (!m_animator) m_animator = GetComponent<Engine::Animator>();
}

void UIAnimator::OnFirstFrame() {
    if (m_useFirstFrameHack) {
        if (Engine::Animator* a = m_animator.Get()) a->Update(0.02f);
    }
}

void UIAnimator::OnEnable() {
    Engine::Animator* a = m_animator.Get();
    if (!a) return;
    a->SetEnabled(m_turnOnAnimatorOnEnable);
    if (m_activeUIAnimState >= 0 && m_continueAnimationOnEnable) {
        // m_currentClipTime is not touched by OnDisable, so a state switched off at normalised
        // time 0.4 is played again from 0.4.
        a->Play(m_animStates[static_cast<std::size_t>(m_activeUIAnimState)].animationName, m_layer,
                m_currentClipTime);
    }
}

void UIAnimator::OnDisable() {
    if (Engine::Animator* a = m_animator.Get()) a->SetEnabled(false);
}

int UIAnimator::IndexOfName(std::string_view name) const {
    for (std::size_t i = 0; i < m_animStates.size(); ++i) {
        // With duplicate names the first one wins, so the later entries cannot be reached by name.
        if (m_animStates[i].animationName == name) return static_cast<int>(i);
    }
    return -1;
}

bool UIAnimator::HasAnimationStateWithName(std::string_view name) const {
    return IndexOfName(name) >= 0;
}

UIAnimState* UIAnimator::GetAnimStateFromAnimationName(std::string_view name) {
    m_unchangedAtRest = nullptr;  // the state may be renamed through it
    const int i = IndexOfName(name);
    return i >= 0 ? &m_animStates[static_cast<std::size_t>(i)] : nullptr;
}

UIAnimState* UIAnimator::GetAnimStateFromAnimationNameHash(std::int32_t hash) {
    m_unchangedAtRest = nullptr;
    for (auto& s : m_animStates) {
        if (s.GetHash() == hash) return &s;
    }
    return nullptr;
}

void UIAnimator::AddState(const std::string& name) {
    // Adding at the end keeps the active and incoming indexes right, but the vector may move its
    // elements, so a UIAnimState pointer obtained earlier must not be used afterwards.
    if (!HasAnimationStateWithName(name)) m_animStates.push_back(UIAnimState{name});
    m_unchangedAtRest = nullptr;
}

void UIAnimator::ChangeAnimaState(int index, const std::string& name) {
    if (index < 0 || index >= static_cast<int>(m_animStates.size())) return;
    // The index stays the same, only the hash changes. If this is the active, unfinished state,
    // the next FinishedCheck sees a hash that no longer matches the animator's, treats the state
    // as left and runs its callback.
    m_animStates[static_cast<std::size_t>(index)].Rename(name);
    m_unchangedAtRest = nullptr;
}

void UIAnimator::SetAnimatorSpeed(float speed) {
    if (Engine::Animator* a = m_animator.Get()) a->SetSpeed(speed);
}

void UIAnimator::StopAnimator() {
    if (Engine::Animator* a = m_animator.Get()) a->SetEnabled(false);
}

float UIAnimator::StateLength(std::string_view name, int layer) const {
    const Engine::Animator* a = m_animator.Get();
    // The length comes from the controller's data, so the state need not be playing, and the
    // animator's speed is not taken into account.
    if (!a || !a->controller()) return 0.0f;
    const auto& layers = a->controller()->layers();
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return 0.0f;
    const auto& l = layers[static_cast<std::size_t>(layer)];
    const int state = l.FindState(name);
    return state >= 0 ? l.states[static_cast<std::size_t>(state)].length : 0.0f;
}

std::string UIAnimator::GetCurrentAnim() const {
    return m_activeUIAnimState >= 0
               ? m_animStates[static_cast<std::size_t>(m_activeUIAnimState)].animationName
               : std::string();
}

bool UIAnimator::PlayAnimation(const std::string& animationName, std::function<void()> onFinished,
                               float startTime, bool checkIsPlayingFirst, float crossFade,
                               int layer) {
    Engine::Animator* a = m_animator.Get();
    // After StopAnimator or OnDisable every request is refused here until the animator is enabled
    // again, which OnEnable does when m_turnOnAnimatorOnEnable is set.
    if (!a || !a->enabled()) return false;
    if (checkIsPlayingFirst && a->GetCurrentAnimatorStateInfo(layer).IsName(animationName))
        return false;
    if (!gameObject().activeSelf() || !gameObject().activeInHierarchy()) return false;
    const int state = IndexOfName(animationName);
    if (state < 0) return false;
    // Listed here but not in the animator's file: it would never be entered,
    // and its callback would wait for ever.
    if (!a->HasState(layer, a->StringToHash(animationName))) {
        Debugger::Warning(fmt::format("UIAnimator on '{}': the animator has no state '{}' on "
                                      "layer {}; nothing played",
                                      name(), animationName, layer),
                          SharedSystems::CORE, this);
        return false;
    }
    PlayAnimationInternal(state, std::move(onFinished), startTime, crossFade, layer);
    return true;
}

void UIAnimator::PlayAnimationInternal(int state, std::function<void()> onFinished, float startTime,
                                       float crossFade, int layer) {
    if (state < 0) {
        if (onFinished) onFinished();
        return;
    }
    UIAnimState& s = m_animStates[static_cast<std::size_t>(state)];
    m_unchangedAtRest = nullptr;
    // The active index keeps its old value until the animator enters the new state. While a state
    // is incoming, OnUpdate skips the finish check, so the old state's end cannot set off the new
    // callback.
    m_incomingUIAnimState = state;
    m_animFinishedCallback = std::move(onFinished);  // an earlier one is dropped
    // Taken before the play call, so that it is where the object stood and not a position the new
    // animation wrote.
    m_startPosition = transform().localPosition();
    m_isOverrideFirstPosition = s.overrideFirstPosition;
    m_isRelativePosition = s.isPositionRelative;
    m_layer = layer;
    if (crossFade > 0.0f) {
        // A cross-fade does not use startTime; only the direct Play below does.
        m_animator->CrossFade(s.animationName, crossFade, layer);
    } else {
        m_animator->Play(s.animationName, layer, startTime);
    }
    m_currentClipTime = 0.0f;
    // Until the state is entered, OnLateUpdate takes its progress as 0, which holds an
    // overrideFirstPosition state at m_startPosition.
    m_animStarted = false;
}

// The index must be valid, as it is not checked here. m_startPosition is left alone, so a state
// the animator entered by itself is still placed from the position saved at the last play.
void UIAnimator::SetActive(int state) {
    UIAnimState& s = m_animStates[static_cast<std::size_t>(state)];
    m_activeUIAnimState = state;
    m_isOverrideFirstPosition = s.overrideFirstPosition;
    m_isRelativePosition = s.isPositionRelative;
    m_activeAnimHasFinished = false;
    m_animStarted = true;
}

std::int32_t UIAnimator::ActiveHash() {
    return m_activeUIAnimState >= 0
               ? m_animStates[static_cast<std::size_t>(m_activeUIAnimState)].GetHash()
               : -1;
}

void UIAnimator::OnUpdate() {
    Engine::Animator* a = m_animator.Get();
    if (!a) return;
    // A look that changed nothing, at an animator that has stayed at rest since, would
    // change nothing again: with a thousand cars, reading each one's state is a cache miss.
    if (m_unchangedAtRest == a && a->isStill() && a->restCount() == m_restCountSeen) return;
    m_unchangedAtRest = nullptr;
    // Kept from before the checks, to be compared afterwards: a difference means this look did
    // change something and the next one may not be skipped.
    const int active = m_activeUIAnimState;
    const bool finished = m_activeAnimHasFinished;
    const Engine::Animator::StateInfo info = a->GetCurrentAnimatorStateInfo(m_layer);
    m_currentClipTime = info.normalizedTime;
    if (m_incomingUIAnimState >= 0) {
        // The range is checked because the list can be shortened through GetAnimationList while a
        // state is still incoming. Even when the state is entered here, the function returns, so
        // its end is looked for from the next update on.
        if (m_incomingUIAnimState < static_cast<int>(m_animStates.size()) &&
            info.shortNameHash ==
                m_animStates[static_cast<std::size_t>(m_incomingUIAnimState)].GetHash()) {
            SetActive(m_incomingUIAnimState);
            m_incomingUIAnimState = -1;
        }
        return;
    }
    // The finish check must come first. If the animator went from A to B, it sees that A was left
    // and runs A's callback, and StartedCheck then makes B active. In the other order B would
    // already be active and unfinished, and A's callback would wait for B's end.
    FinishedCheck(info);
    StartedCheck(info);
    // A callback may have played something, or dropped the animator.
    if (!IsAlive() || m_animator.Get() != a || m_incomingUIAnimState >= 0 ||
        m_activeUIAnimState != active || m_activeAnimHasFinished != finished || !a->isStill())
        return;
    m_unchangedAtRest = a;
    // The count tells this rest from a later one, so an animator that moved and settled again
    // between two updates is still looked at.
    m_restCountSeen = a->restCount();
}

void UIAnimator::FinishedCheck(const Engine::Animator::StateInfo& info) {
    if (m_activeAnimHasFinished) return;
    const auto clips = m_animator->GetCurrentAnimatorClipInfo(m_layer);
    const bool zeroLength = !clips.empty() && clips.front().clipLength <= Engine::Mathf::Epsilon;
    // A state with a real clip goes on only while both hold: at time 0.6 with a matching hash it
    // waits, but at 1.02, or with another state's hash, it has finished.
    if (!zeroLength && info.normalizedTime < 1.0f && info.shortNameHash == ActiveHash()) return;
    m_activeAnimHasFinished = true;
    if (m_animFinishedCallback) {
        // The member is emptied before the call because the callback may play another animation
        // and store a new callback, which clearing afterwards would wipe out. The callback may
        // also destroy the object, so nothing here touches a member after it.
        auto callback = std::move(m_animFinishedCallback);
        m_animFinishedCallback = nullptr;
        callback();
    }
}

void UIAnimator::StartedCheck(const Engine::Animator::StateInfo& info) {
    if (!IsAlive() || info.shortNameHash == ActiveHash()) return;
    // When the animator's state is not in the list, the previous state stays active and finished.
    for (std::size_t i = 0; i < m_animStates.size(); ++i) {
        if (m_animStates[i].GetHash() == info.shortNameHash) {
            SetActive(static_cast<int>(i));
            return;
        }
    }
}

void UIAnimator::OnLateUpdate() {
    Engine::Animator* a = m_animator.Get();
    // The shift is added to what the animation wrote this frame. Without a fresh write it would
    // add up: with a start of 100, an object at 105 would go to 205 on the next frame.
    if (m_activeUIAnimState < 0 || !a || !a->wroteLocalPosition()) return;
    const Engine::Vector3 animated = transform().localPosition();
    if (m_isRelativePosition) {
        transform().SetLocalPosition(animated + m_startPosition);
    } else if (m_isOverrideFirstPosition) {
        const float t =
            m_animStarted
                ? Engine::Mathf::Clamp01(a->GetCurrentAnimatorStateInfo(m_layer).normalizedTime)
                : 0.0f;
        // The gap to the start position closes as the state plays. With the start at x 100, the
        // animation at x 20 and t 0.25, the gap of 80 shrinks to 60 and the object is put at 80;
        // at t 1 it is exactly where the animation says.
        transform().SetLocalPosition(animated + Engine::Vector3::Lerp(m_startPosition - animated,
                                                                      Engine::Vector3::zero(), t));
    }
}

}  // namespace ZBCore::UI
