#pragma once

#include "platform/anim/Timeline.h"
#include "platform/engine/Component.h"
#include "platform/engine/PersistentCall.h"
#include "platform/engine/Ref.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Animator;
class GameObject;
class TimelineSystem;

// Plays one timeline file (Timeline.h) on the objects of its own scene: it
// switches objects on and off, holds animators in their clips' states at the
// clips' local times, moves transforms along their keys and makes the
// signals' calls. The player's time runs in scaled seconds, once a frame
// (TimelineSystem, before the animators are evaluated), while it is playing
// and its object is active and enabled: a switched-off player plays nothing.
//
// At the end of the duration an end mode of Hold keeps the last frame and
// the player stays playing (time() stays at the duration); Reset evaluates
// time 0 and stops. Stop() stops where it stands, time back to 0, nothing
// evaluated; Play() starts again from 0.
//
// Bindings: each track's target is an object path from the player's scene
// root ("Characters/Suspect"; "" is the player's own object), resolved in
// OnCreate. A target that cannot be found is logged once and its track is
// skipped. Signals fire once each time the playhead passes their time
// (including a signal at 0 on Play, and one at the duration's end).
//
// Fields (scene and template files): "m_timeline" (the file, "Timelines/…"),
// "m_playOnAwake" (bool, default false: plays from OnFirstFrame).
class TimelinePlayer final : public Component {
public:
    enum class PlayState { Stopped, Playing, Paused };

    static constexpr const char* TYPE_NAME = "Engine.TimelinePlayer";
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Reads the file and binds its tracks again; false (logged) when it cannot.
    bool SetTimelinePath(std::string path);
    const std::string& timelinePath() const { return m_timelinePath; }
    // The timeline file as read, or null.
    const std::shared_ptr<const TimelineAsset>& timeline() const { return m_timeline; }

    // From the start: time 0 is evaluated now (activations, poses, signals at 0).
    void Play();
    void Stop();
    void Pause();
    // Playing again from where it was paused; nothing when not paused.
    void Resume();
    // Writes the frame at time() now, whatever the play state (no signals fire).
    void Evaluate();
    // Moves the playhead (clamped to 0..duration) without evaluating.
    void SetTime(double seconds);

    // Advances a playing player by scaled seconds (the frame's step), as the
    // timeline system does: writes the frame, fires the signals passed, and
    // applies the end mode.
    void Step(double deltaSeconds);

    double time() const { return m_time; }
    double duration() const;
    PlayState state() const { return m_state; }
    bool isPlaying() const { return m_state == PlayState::Playing; }

    // Bindings, by track index in timeline()->tracks: the object the track's
    // target resolved to (null when unresolved or when there is no timeline),
    // and for an animation track the animator on it (null when it has none).
    GameObject* GetBinding(std::size_t trackIndex) const;
    Animator* GetAnimatorBinding(std::size_t trackIndex) const;

private:
    friend class TimelineSystem;

    struct Bound {
        Ref<GameObject> object;
        Ref<Animator> animator;
        std::vector<PersistentCall> signalCalls;  // signal tracks: one per signal
        int heldLayer = -1;                       // animation tracks: the animator layer held now
        bool warned = false;                      // animation tracks: a missing state was logged
    };

    void Bind();
    GameObject* Resolve(const std::string& path) const;
    PersistentCall MakeCall(const TimelineAsset::Signal& signal, std::size_t track) const;
    void WriteFrame(double time);
    void WriteAnimation(std::size_t index, double time, bool lastFrame);
    void WriteTransform(std::size_t index, double time);
    void FireSignals(double from, double to, bool includeFrom);
    void ReleaseAnimators();

    std::string m_timelinePath;
    bool m_playOnAwake = false;

    std::shared_ptr<const TimelineAsset> m_timeline;
    std::vector<Bound> m_bound;
    PlayState m_state = PlayState::Stopped;
    double m_time = 0.0;
    // Bumped by Play and Stop: a signal that restarts or stops the player
    // ends the step that fired it.
    std::uint64_t m_generation = 0;
    std::int64_t m_playFrame = -1;  // frame of the last Play: not stepped in it
    // Set while Play calls the signals at 0: one of them that plays this player again (or plays
    // a player that plays this one back) restarts it without calling them once more, which
    // would call that signal again without end.
    bool m_firingStartSignals = false;
};

}  // namespace Engine
