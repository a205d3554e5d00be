#pragma once

#include "platform/anim/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Plays named states of an animator and tells, per layer, when a state it
// started has finished: the layered form of the core's UI animator. Each
// layer is watched on its own, so several may run at once; a second play on
// a layer drops the first one's finished action without running it.
class AnimatorHelper final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "AnimatorHelper";
    static void RegisterType();

    using Callback = std::function<void()>;

    struct AnimationHelperState {
        std::string animationName;
        std::int32_t animationNameHash = -1;  // the animator's hash, computed on first use

        std::int32_t GetAnimNameHash();
    };
    using StatePtr = std::shared_ptr<AnimationHelperState>;

    struct LayerData {
        LayerData(StatePtr state, Callback callback, float start)
            : animationCompleteCallback(std::move(callback)),
              startTime(start),
              nextAnimationState(std::move(state)) {}
        void SetupNewActiveState(StatePtr state);

        StatePtr activeAnimationState;
        Callback animationCompleteCallback;
        float currentlClipTime = 0.0f;
        float startTime = 0.0f;
        StatePtr nextAnimationState;
        bool animationFinished = false;
        bool animationStarted = false;
    };

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    void Play(const std::string& animationName, Callback onFinished = nullptr,
              float startTime = 0.0f, bool checkIsPlayingFirst = false, float crossFade = 0.0f,
              std::int32_t layer = 0);
    void SetStates(const std::vector<std::string>& names);
    void ChangeAnimaState(std::int32_t index, const std::string& animationName);

    const std::vector<StatePtr>& GetAnimationList() const { return m_animStates; }
    void SetAnimator(Engine::Animator* animator) { m_animator = animator; }
    Engine::Animator* GetAnimator() const { return m_animator.Get(); }
    const void* GetAnimatorParameters() const { return nullptr; }

    bool HasAnimationStateWithName(const std::string& name);
    StatePtr GetAnimStateFromAnimationName(const std::string& name);
    StatePtr GetAnimStateFromAnimationNameHash(std::int32_t hash);

    std::string GetCurrentStateName(std::int32_t layer = 0) const;
    float GetCurrentStateNormalisedTime(std::int32_t layer = 0) const;

    void SetAnimatorSpeed(float speed);
    void StopAnimator();
    void SetBool(const std::string& key, bool value);
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetTrigger(const std::string& key);

    // The watched layers, in the order they were first played.
    const std::vector<std::int32_t>& activeKeys() const { return m_activeKeys; }
    const LayerData* layerData(std::int32_t layer) const;

    bool m_continueAnimationOnEnable = true;
    bool m_turnOnAnimatorOnEnable = true;

private:
    void AnimationFinished(std::int32_t layer);
    void UpdateAnimState();
    void UpdateAnimStarted(const Engine::Animator::StateInfo& info, std::int32_t layer);
    bool UpdateAnimFinished(const Engine::Animator::StateInfo& info, std::int32_t layer);
    bool ShouldUpdateAnimState() const { return m_animator.Get() != nullptr; }
    void PlayAnimationInternal(const StatePtr& state, Callback onFinished, float startTime,
                               float crossfade, std::int32_t layer);

    Engine::Ref<Engine::Animator> m_animator;
    std::vector<StatePtr> m_animStates;
    std::map<std::int32_t, LayerData> m_animatorLayerDatas;
    std::vector<std::int32_t> m_activeKeys;
    std::vector<AnimationHelperState> m_fileStates;  // the file's state list
};
