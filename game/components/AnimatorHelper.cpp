/*
 * Plays named states on the layers of an Animator and calls back when they end. Play finds the
 * name among the known states, and PlayAnimationInternal starts it and stores a record for the
 * layer. OnUpdate then polls the layers listed in m_activeKeys, comparing what the animator
 * reports with each record. A finished layer leaves that list but keeps its record, which the
 * queries and OnEnable still read. The state list must be filled, from the file or by SetStates,
 * before Play can find anything.
 */
#include "game/components/AnimatorHelper.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FieldCodec.h"

#include <algorithm>
#include <limits>
#include <utility>

using Engine::Animator;

// Must stand before the registration below: a template specialisation has to be declared before
// the first use that would instantiate it.
template <>
struct Engine::FieldCodec<AnimatorHelper::AnimationHelperState>
    : Engine::DataFieldCodec<AnimatorHelper::AnimationHelperState> {};

void AnimatorHelper::RegisterType() {
    // The file form of a state is the core UI animator's: {"animationName": "Walk"}.
    Engine::ComponentRegistry::RegisterData<AnimationHelperState>(
        "AnimatorHelper.AnimationHelperState")
        .Field("animationName", &AnimationHelperState::animationName);
    // The file's "m_animStates" is read into m_fileStates; OnCreate builds the shared states used
    // at run time from it.
    Engine::ComponentRegistry::Register<AnimatorHelper>(TYPE_NAME)
        .Field("m_continueAnimationOnEnable", &AnimatorHelper::m_continueAnimationOnEnable)
        .Field("m_turnOnAnimatorOnEnable", &AnimatorHelper::m_turnOnAnimatorOnEnable)
        .Field("m_animator", &AnimatorHelper::m_animator)
        .Field("m_animStates", &AnimatorHelper::m_fileStates);
}

// Computed on first use and then kept; -1 means not computed yet. Whoever changes the name must
// set the hash back to -1, as ChangeAnimaState does.
std::int32_t AnimatorHelper::AnimationHelperState::GetAnimNameHash() {
    if (animationNameHash == -1) animationNameHash = Animator::StringToHash(animationName);
    return animationNameHash;
}

// Takes the pointer by value because UpdateAnimState passes in nextAnimationState, which is
// cleared here. The completion callback is left alone, so it stays with the layer until the state
// ends.
void AnimatorHelper::LayerData::SetupNewActiveState(StatePtr state) {
    activeAnimationState = std::move(state);
    nextAnimationState = nullptr;
    currentlClipTime = startTime;
    animationFinished = false;
    animationStarted = true;
}

void AnimatorHelper::OnCreate() {
    if (!m_animator.Get()) m_animator = GetComponent<Animator>();
    // States already set by code take precedence over those from the file.
    if (m_animStates.empty() && !m_fileStates.empty()) {
        std::vector<std::string> names;
        for (const AnimationHelperState& state : m_fileStates)
            names.push_back(state.animationName);
        SetStates(names);
    }
}

void AnimatorHelper::OnEnable() {
    Animator* animator = m_animator.Get();
    if (!animator) return;
    // The flag is written as it is: false switches the animator off here, and Play then ignores
    // requests until it is enabled again.
    animator->SetEnabled(m_turnOnAnimatorOnEnable);
    if (!m_continueAnimationOnEnable) return;
    // Restarts each recorded layer at its last stored time, including layers that have already
    // finished.
    for (auto& [layer, data] : m_animatorLayerDatas)
        if (data.activeAnimationState)
            animator->Play(data.activeAnimationState->animationName, layer, data.currentlClipTime);
}

void AnimatorHelper::OnDisable() {
    if (Animator* animator = m_animator.Get()) animator->SetEnabled(false);
}

void AnimatorHelper::OnUpdate() {
    if (ShouldUpdateAnimState()) UpdateAnimState();
}

// Returns without calling onFinished when the animator is missing or disabled, the state is
// already current and the caller asked for that check, this component is inactive, or the name is
// unknown. Callers that wait for the callback must allow for this.
void AnimatorHelper::Play(const std::string& animationName, Callback onFinished, float startTime,
                          bool checkIsPlayingFirst, float crossFade, std::int32_t layer) {
    Animator* animator = m_animator.Get();
    if (!animator || !animator->enabled()) return;
    if (checkIsPlayingFirst && GetCurrentStateName(layer) == animationName) return;
    if (!isActiveAndEnabled()) return;
    StatePtr state = GetAnimStateFromAnimationName(animationName);
    if (!state) return;  // not one of ours: nothing plays and nothing calls back
    PlayAnimationInternal(state, std::move(onFinished), startTime, crossFade, layer);
}

void AnimatorHelper::PlayAnimationInternal(const StatePtr& state, Callback onFinished,
                                           float startTime, float crossfade, std::int32_t layer) {
    // No state counts as finished at once, so here the callback does run, unlike for an unknown
    // name in Play.
    if (!state) {
        if (onFinished) onFinished();
        return;
    }
    LayerData entry(state, std::move(onFinished), startTime);
    if (Animator* animator = m_animator.Get()) {
        // Only the direct start passes startTime to the animator; a cross-fade is given just its
        // duration.
        if (crossfade > 0.0f)
            animator->CrossFade(state->animationName, crossfade, layer);
        else
            animator->Play(state->animationName, layer, startTime);
    }
    // Replaces the whole record. If an animation was still running on this layer, its callback
    // goes with the old record and is not called.
    m_animatorLayerDatas.insert_or_assign(layer, std::move(entry));
    // A layer is listed once at most, or one pass would poll it twice.
    if (std::find(m_activeKeys.begin(), m_activeKeys.end(), layer) == m_activeKeys.end())
        m_activeKeys.push_back(layer);
}

// Needs the animator to be set, as it is used below without a test.
void AnimatorHelper::UpdateAnimState() {
    Animator* animator = m_animator.Get();
    // A layer that finishes leaves the list during the pass: the next one
    // then takes its place and is read in the same pass.
    std::size_t i = 0;
    while (i < m_activeKeys.size()) {
        const std::int32_t layer = m_activeKeys[i];
        const auto it = m_animatorLayerDatas.find(layer);
        if (it != m_animatorLayerDatas.end()) {
            const Animator::StateInfo info = animator->GetCurrentAnimatorStateInfo(layer);
            LayerData& data = it->second;
            data.currentlClipTime = info.normalizedTime;
            // While a requested state has yet to appear, neither the finish nor the start check
            // runs. The animator may still report the previous state, and that mismatch must not
            // count as the end of the new one.
            if (data.nextAnimationState) {
                if (info.shortNameHash == data.nextAnimationState->GetAnimNameHash())
                    data.SetupNewActiveState(data.nextAnimationState);
            } else if (!UpdateAnimFinished(info, layer)) {
                UpdateAnimStarted(info, layer);
            }
        }
        // Moves on only if this layer kept its place. With layers 0 and 1 listed and 0 finishing,
        // the list shrinks to just 1; i stays 0 and layer 1 is read next.
        if (i < m_activeKeys.size() && m_activeKeys[i] == layer) ++i;
    }
}

// Decides whether the layer's state has ended: its clip has no length, it has played through once,
// no state is recorded, or the animator has moved to another state. In the recorded state, a time
// of 0.99 is still running and 1.0 is finished. Returns true only in the pass that detects the
// end.
bool AnimatorHelper::UpdateAnimFinished(const Animator::StateInfo& info, std::int32_t layer) {
    const auto it = m_animatorLayerDatas.find(layer);
    if (it == m_animatorLayerDatas.end() || it->second.animationFinished) return false;
    LayerData& data = it->second;
    const auto clips = m_animator.Get()->GetCurrentAnimatorClipInfo(layer);
    // For float, min() is the smallest positive normal value, not the most negative one, so this
    // catches a length of 0 but not a merely short clip.
    const bool zeroLength =
        !clips.empty() && clips.front().clipLength <= std::numeric_limits<float>::min();
    const bool finished = zeroLength || info.normalizedTime >= 1.0f || !data.activeAnimationState ||
                          info.shortNameHash != data.activeAnimationState->GetAnimNameHash();
    if (!finished) return false;
    // Set before the callback can run: the callback may start a new animation on this layer, and
    // its fresh record must not be marked finished.
    data.animationFinished = true;
    AnimationFinished(layer);
    return true;
}

void AnimatorHelper::UpdateAnimStarted(const Animator::StateInfo& info, std::int32_t layer) {
    const auto it = m_animatorLayerDatas.find(layer);
    if (it == m_animatorLayerDatas.end()) return;
    LayerData& data = it->second;
    if (data.activeAnimationState &&
        info.shortNameHash == data.activeAnimationState->GetAnimNameHash())
        return;
    // A state that is not in the list leaves the record unchanged.
    if (StatePtr state = GetAnimStateFromAnimationNameHash(info.shortNameHash))
        data.SetupNewActiveState(state);
}

// Takes the callback out of the record and the layer off the list before calling it. The callback
// may call Play for the same layer; if the removal came afterwards, it would take the newly
// started animation off the list. Emptying the stored callback also means it runs only once.
void AnimatorHelper::AnimationFinished(std::int32_t layer) {
    const auto it = m_animatorLayerDatas.find(layer);
    Callback callback;
    if (it != m_animatorLayerDatas.end())
        callback = std::exchange(it->second.animationCompleteCallback, nullptr);
    m_activeKeys.erase(std::remove(m_activeKeys.begin(), m_activeKeys.end(), layer),
                       m_activeKeys.end());
    if (callback) callback();
}

// Replaces the list. Layers still holding an old state share ownership of it, so it stays valid
// for them. Duplicate names are kept, but the searches return the first.
void AnimatorHelper::SetStates(const std::vector<std::string>& names) {
    m_animStates.clear();
    for (const std::string& name : names) {
        auto state = std::make_shared<AnimationHelperState>();
        state->animationName = name;
        state->GetAnimNameHash();
        m_animStates.push_back(std::move(state));
    }
}

// Ignores an index out of range. The state object is shared, so a layer playing it sees the new
// name and hash too.
void AnimatorHelper::ChangeAnimaState(std::int32_t index, const std::string& animationName) {
    if (index < 0 || index >= static_cast<std::int32_t>(m_animStates.size())) return;
    AnimationHelperState& state = *m_animStates[static_cast<std::size_t>(index)];
    state.animationName = animationName;
    state.animationNameHash = -1;
}

bool AnimatorHelper::HasAnimationStateWithName(const std::string& name) {
    return GetAnimStateFromAnimationName(name) != nullptr;
}

AnimatorHelper::StatePtr AnimatorHelper::GetAnimStateFromAnimationName(const std::string& name) {
    for (const StatePtr& state : m_animStates) {
        state->GetAnimNameHash();
        if (state->animationName == name) return state;
    }
    return nullptr;
}

AnimatorHelper::StatePtr AnimatorHelper::GetAnimStateFromAnimationNameHash(std::int32_t hash) {
    for (const StatePtr& state : m_animStates)
        if (state->GetAnimNameHash() == hash) return state;
    return nullptr;
}

// Reads the layer's record, not the animator, and gives an empty string when no active state is
// recorded.
std::string AnimatorHelper::GetCurrentStateName(std::int32_t layer) const {
    const auto it = m_animatorLayerDatas.find(layer);
    if (it == m_animatorLayerDatas.end() || !it->second.activeAnimationState) return std::string();
    return it->second.activeAnimationState->animationName;
}

// Asks the animator directly, so the value can be newer than the time stored at the last update.
float AnimatorHelper::GetCurrentStateNormalisedTime(std::int32_t layer) const {
    const Animator* animator = m_animator.Get();
    return animator ? animator->GetCurrentAnimatorStateInfo(layer).normalizedTime : 0.0f;
}

// Points into the stored record, so a later Play on this layer changes what the caller sees.
const AnimatorHelper::LayerData* AnimatorHelper::layerData(std::int32_t layer) const {
    const auto it = m_animatorLayerDatas.find(layer);
    return it == m_animatorLayerDatas.end() ? nullptr : &it->second;
}

void AnimatorHelper::SetAnimatorSpeed(float speed) {
    if (Animator* animator = m_animator.Get()) animator->SetSpeed(speed);
}

// Only disables the animator: records and pending callbacks stay, and no callback is called from
// here.
void AnimatorHelper::StopAnimator() {
    if (Animator* animator = m_animator.Get()) animator->SetEnabled(false);
}

// Like the other parameter setters below, this drops the value when there is no animator; nothing
// is stored for later.
void AnimatorHelper::SetBool(const std::string& key, bool value) {
    if (Animator* animator = m_animator.Get()) animator->SetBool(key, value);
}

void AnimatorHelper::SetInt(const std::string& key, int value) {
    if (Animator* animator = m_animator.Get()) animator->SetInteger(key, value);
}

void AnimatorHelper::SetFloat(const std::string& key, float value) {
    if (Animator* animator = m_animator.Get()) animator->SetFloat(key, value);
}

void AnimatorHelper::SetTrigger(const std::string& key) {
    if (Animator* animator = m_animator.Get()) animator->SetTrigger(key);
}
