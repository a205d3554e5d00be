/*
 * Loads a timeline asset, binds it to objects of the player's scene and writes its frames onto
 * them as time advances. Binding resolves every track's target and signal call into m_bound, a
 * list parallel to the asset's tracks that the writing methods index together with it. Play, Step
 * and Evaluate pose the scene through WriteFrame; Play and Step then fire the signals the playhead
 * reached. Switching objects and calling signals can run code that destroys, restarts or rebinds
 * this player, so callers test a Ref to it, m_generation or the asset pointer before going on.
 * Held animator layers are recorded in heldLayer until released.
 */
#include "platform/anim/TimelinePlayer.h"

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/TimelineSystem.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

constexpr const char* LOG = "anim";
// Frame steps are floats: ten steps of 0.1 s must reach a signal at 1.0.
constexpr double EPSILON = 1e-6;

// [start, end), and on the held last frame an interval that reaches it.
bool Covers(double start, double end, double time, bool lastFrame) {
    // The half-open range lets neighbours meet without overlap: of [0, 1) and [1, 2), only the
    // second covers time 1. On the last frame an end equal to the duration counts too, so in a 4 s
    // timeline [3, 4) still covers 4.0, while [1, 2.5) does not.
    return time >= start && (time < end || (lastFrame && time <= end + EPSILON));
}

// The component on `object` registered under `type`, or null.
Component* ComponentNamed(GameObject& object, const std::string& type) {
    // The first match in component order wins when an object has several components of the type.
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component* c = object.GetComponentAt(i);
        if (c && ComponentRegistry::IsRegisteredAs(*c, type)) return c;
    }
    return nullptr;
}

}  // namespace

// ---- life cycle

void TimelinePlayer::OnCreate() {
    // A path that is set without an asset goes through SetTimelinePath, so that loading and
    // binding happen together.
    if (!m_timelinePath.empty() && !m_timeline) SetTimelinePath(m_timelinePath);
}

void TimelinePlayer::OnFirstFrame() {
    if (m_playOnAwake) Play();
}

void TimelinePlayer::OnEnable() {
    TimelineSystem::Instance().Add(*this);
}

void TimelinePlayer::OnDisable() {
    TimelineSystem::Instance().Remove(*this);
    // Only the holds are given up; m_state and m_time stay, so a playing player continues from the
    // same time once enabled again, and its next frame takes the holds anew.
    ReleaseAnimators();
}

void TimelinePlayer::OnDestroy() {
    TimelineSystem::Instance().Remove(*this);
    ReleaseAnimators();
}

bool TimelinePlayer::SetTimelinePath(std::string path) {
    // Ends a Play or Step further up the call stack, which would otherwise go on with the old
    // file's times after a signal has changed the path.
    ++m_generation;
    ReleaseAnimators();
    m_state = PlayState::Stopped;
    m_time = 0.0;
    m_timelinePath = std::move(path);
    m_timeline = m_timelinePath.empty() ? nullptr : TimelineAsset::Load(m_timelinePath);
    // Runs after a failed load as well, because the bindings of the previous file have to be
    // dropped.
    Bind();
    return m_timeline != nullptr;
}

// ---- bindings

GameObject* TimelinePlayer::Resolve(const std::string& path) const {
    // Splits the path into a root name and the remainder: "/UI/FailPanel" becomes "UI" and
    // "FailPanel". Leading slashes are ignored, so "/" means the player's own object just as ""
    // does, and "UI/" means the root "UI" itself.
    std::string_view rest(path);
    while (rest.starts_with('/'))
        rest.remove_prefix(1);
    if (rest.empty()) return &gameObject();
    const auto slash = rest.find('/');
    const std::string_view top = rest.substr(0, slash);
    const std::string_view below =
        slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // Top-level objects may share a name: the first that has the rest of the path.
    for (GameObject* root : gameObject().scene().GetRootGameObjects()) {
        if (!root || !root->IsAlive() || root->name() != top) continue;
        if (below.empty()) return root;
        if (Transform* t = root->transform().Find(below)) return &t->gameObject();
    }
    return nullptr;
}

// Builds the call at binding time and sets its target last. Each failure returns a call without a
// target, which FireSignals passes over; the entry is still needed in the list so that signalCalls
// keeps the same indexes as the track's signals.
PersistentCall TimelinePlayer::MakeCall(const TimelineAsset::Signal& s, std::size_t track) const {
    PersistentCall call;
    call.method = s.method;
    call.fixedArgs = true;
    GameObject* object = Resolve(s.target);
    if (!object) {
        Platform::Log::Warning(
            LOG, "timeline '{}' on '{}': track {}: signal '{}' at {}s: no object '{}'; skipped",
            m_timelinePath, name(), track, s.method, s.time, s.target);
        return call;
    }
    CallArgs args;
    for (const auto& a : s.args) {
        if (a.is_null()) {
            args.emplace_back(std::monostate{});
        } else if (a.is_boolean()) {
            args.emplace_back(a.get<bool>());
        } else if (a.is_number_integer() &&
                   !(a.is_number_unsigned() &&
                     a.get<std::uint64_t>() >
                         static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
            // The JSON library counts unsigned values as integers too. One above
            // 9223372036854775807 fails the test above, is not a float either, and so ends in the
            // warning below instead of wrapping to a negative number.
            args.emplace_back(a.get<std::int64_t>());
        } else if (a.is_number_float()) {
            args.emplace_back(a.get<double>());
        } else if (a.is_string()) {
            args.emplace_back(a.get<std::string>());
        } else if (a.is_object() && a.contains("ref") && a["ref"].is_string()) {
            GameObject* linked = Resolve(a["ref"].get<std::string>());
            Object* arg = linked;
            if (linked && a.contains("component") && a["component"].is_string())
                arg = ComponentNamed(*linked, a["component"].get<std::string>());
            // An object or component that is not found becomes a null Ref argument; the signal
            // itself stays bound.
            args.emplace_back(Ref<Object>(arg));
        } else {
            Platform::Log::Warning(
                LOG,
                "timeline '{}' on '{}': track {}: signal '{}': an argument cannot be {}; skipped",
                m_timelinePath, name(), track, s.method, a.type_name());
            return call;
        }
    }
    call.args = std::move(args);
    if (s.component.empty()) {
        call.target = Ref<Object>(object);
        return call;
    }
    Component* c = ComponentNamed(*object, s.component);
    if (!c) {
        Platform::Log::Warning(
            LOG, "timeline '{}' on '{}': track {}: signal '{}': no {} on '{}'; skipped",
            m_timelinePath, name(), track, s.method, s.component, object->name());
        return call;
    }
    // Looked up while binding, so a wrong method name is logged then and the signal is left
    // without a target.
    if (!ComponentRegistry::FindMethod(*c, s.method)) {
        Platform::Log::Warning(LOG,
                               "timeline '{}' on '{}': track {}: {} has no method '{}'; skipped",
                               m_timelinePath, name(), track, s.component, s.method);
        return call;
    }
    call.target = Ref<Object>(c);
    return call;
}

void TimelinePlayer::Bind() {
    // Must come before the clear: m_bound holds the only record of which animator layers this
    // player holds.
    ReleaseAnimators();
    m_bound.clear();
    if (!m_timeline || !IsAlive()) return;
    // Skipped tracks keep an empty entry too, so that an index means the same track in m_bound and
    // in the asset.
    m_bound.resize(m_timeline->tracks.size());
    for (std::size_t i = 0; i < m_timeline->tracks.size(); ++i) {
        const TimelineAsset::Track& track = m_timeline->tracks[i];
        Bound& b = m_bound[i];
        if (track.type == TimelineAsset::TrackType::Signal) {
            // Each signal names its own object; the track's is only their default.
            b.object = Ref<GameObject>(Resolve(track.target));
            for (const auto& s : track.signals)
                b.signalCalls.push_back(MakeCall(s, i));
            continue;
        }
        GameObject* object = Resolve(track.target);
        if (!object) {
            Platform::Log::Warning(LOG,
                                   "timeline '{}' on '{}': track {} '{}': no object '{}'; skipped",
                                   m_timelinePath, name(), i, track.name, track.target);
            continue;
        }
        b.object = Ref<GameObject>(object);
        if (track.type == TimelineAsset::TrackType::Animation) {
            b.animator = Ref<Animator>(object->GetComponent<Animator>());
            if (!b.animator)
                Platform::Log::Warning(
                    LOG, "timeline '{}' on '{}': track {} '{}': '{}' has no animator; skipped",
                    m_timelinePath, name(), i, track.name, object->name());
        }
    }
}

GameObject* TimelinePlayer::GetBinding(std::size_t trackIndex) const {
    return trackIndex < m_bound.size() ? m_bound[trackIndex].object.Get() : nullptr;
}

Animator* TimelinePlayer::GetAnimatorBinding(std::size_t trackIndex) const {
    return trackIndex < m_bound.size() ? m_bound[trackIndex].animator.Get() : nullptr;
}

void TimelinePlayer::ReleaseAnimators() {
    for (Bound& b : m_bound) {
        if (b.heldLayer < 0) continue;
        // The animator may be gone by now; the layer is then just forgotten.
        if (Animator* a = b.animator.Get()) a->ReleaseHold(b.heldLayer);
        b.heldLayer = -1;
    }
}

// ---- playing

double TimelinePlayer::duration() const {
    return m_timeline ? m_timeline->duration : 0.0;
}

void TimelinePlayer::Play() {
    ++m_generation;
    if (!m_timeline) {
        Platform::Log::Warning(LOG, "timeline player on '{}' has no timeline to play ('{}')",
                               name(), m_timelinePath);
        m_state = PlayState::Stopped;
        m_time = 0.0;
        return;
    }
    m_state = PlayState::Playing;
    m_time = 0.0;
    m_playFrame = Time::frameCount();
    // A player that is switched off is only marked as playing here, and Step does nothing until it
    // is active and enabled.
    if (!isActiveAndEnabled()) return;
    const Ref<TimelinePlayer> self(this);
    const std::uint64_t generation = m_generation;
    WriteFrame(0.0);
    // The activations just written may have run code that destroyed, stopped or replayed this
    // player; its signals at 0 must not follow then.
    if (!self || generation != m_generation) return;
    if (m_firingStartSignals) {
        Platform::Log::Warning(LOG,
                               "timeline '{}' on '{}': a signal at 0 played its player again; "
                               "restarted without calling the signals at 0 once more",
                               m_timelinePath, name());
        return;
    }
    // If a signal at 0 calls Play, the inner call poses time 0, finds this flag set and returns.
    // It has also changed m_generation, so the outer FireSignals drops its remaining signals, and
    // the flag is cleared here afterwards unless the player was destroyed.
    m_firingStartSignals = true;
    FireSignals(0.0, 0.0, true);
    if (self) m_firingStartSignals = false;
}

void TimelinePlayer::Stop() {
    ++m_generation;
    m_state = PlayState::Stopped;
    m_time = 0.0;
    ReleaseAnimators();
}

void TimelinePlayer::Pause() {
    // Holds are kept and m_generation is not changed, so when a signal pauses the player the other
    // signals due in that step are still called.
    if (m_state == PlayState::Playing) m_state = PlayState::Paused;
}

void TimelinePlayer::Resume() {
    if (m_state == PlayState::Paused) m_state = PlayState::Playing;
}

void TimelinePlayer::Evaluate() {
    if (!m_timeline || !isActiveAndEnabled()) return;
    const Ref<TimelinePlayer> self(this);
    WriteFrame(m_time);
    // A stopped player only poses: its animators go on by themselves from there.
    if (self && m_state == PlayState::Stopped) ReleaseAnimators();
}

void TimelinePlayer::SetTime(double seconds) {
    if (!std::isfinite(seconds)) return;
    // Signals jumped over are not called, because the next Step starts from the new time: going
    // from 1 to 3 skips one at 2, and going back to 1 lets it fire again. Without a timeline the
    // duration is 0, and so is the result.
    m_time = std::clamp(seconds, 0.0, duration());
}

void TimelinePlayer::Step(double deltaSeconds) {
    if (m_state != PlayState::Playing || !m_timeline || !isActiveAndEnabled()) return;
    // An unusable step counts as 0, so the current frame is still written.
    if (!std::isfinite(deltaSeconds) || deltaSeconds < 0.0) deltaSeconds = 0.0;
    const double end = duration();
    const double from = m_time;
    double to = from + deltaSeconds;
    // Snaps to the exact end from just short of it or beyond. With a duration of 4.0, both
    // 3.9999999 and 4.2 become 4.0, which keeps m_time within the duration.
    const bool ended = to >= end - EPSILON;
    if (ended) to = end;
    // Stored before anything is written or called, so code run by this step reads the new time.
    m_time = to;
    const Ref<TimelinePlayer> self(this);
    const std::uint64_t generation = m_generation;
    WriteFrame(to);
    if (!self || generation != m_generation) return;
    // While Hold keeps the player at its end, from and to are both the duration, and the exclusive
    // lower bound stops signals there from firing again every frame.
    FireSignals(from, to, false);
    if (!self || generation != m_generation || !ended) return;
    if (m_timeline->endMode == TimelineAsset::EndMode::Reset) {
        m_time = 0.0;
        WriteFrame(0.0);
        if (!self || generation != m_generation) return;
        m_state = PlayState::Stopped;
        // Released after the frame at 0 is written, because a clip that starts at 0 takes a hold
        // in it.
        ReleaseAnimators();
    }
}

// ---- writing a frame

void TimelinePlayer::WriteFrame(double time) {
    // Kept alive: a switch-on below may run code that replaces the timeline.
    const std::shared_ptr<const TimelineAsset> timeline = m_timeline;
    if (!timeline) return;
    const Ref<TimelinePlayer> self(this);
    const bool lastFrame = time >= timeline->duration - EPSILON;
    const auto& tracks = timeline->tracks;
    // Switches first, so an object switched on now takes its pose this frame.
    for (std::size_t i = 0; i < tracks.size() && i < m_bound.size(); ++i) {
        if (tracks[i].type != TimelineAsset::TrackType::Activation) continue;
        GameObject* object = m_bound[i].object.Get();
        if (!object) continue;
        bool on = false;
        // Any covering interval switches the object on; a track without intervals keeps it off.
        for (const auto& interval : tracks[i].intervals)
            on = on || Covers(interval.start, interval.end, time, lastFrame);
        if (object->activeSelf() != on) object->SetActive(on);
        // Once the asset is replaced, m_bound belongs to the new tracks and the indexes of this
        // loop no longer fit it.
        if (!self || m_timeline != timeline) return;
    }
    for (std::size_t i = 0; i < tracks.size() && i < m_bound.size(); ++i) {
        if (tracks[i].type == TimelineAsset::TrackType::Animation) {
            WriteAnimation(i, time, lastFrame);
        } else if (tracks[i].type == TimelineAsset::TrackType::Transform) {
            WriteTransform(i, time);
        }
        if (!self || m_timeline != timeline) return;
    }
}

void TimelinePlayer::WriteAnimation(std::size_t index, double time, bool lastFrame) {
    Bound& b = m_bound[index];
    Animator* animator = b.animator.Get();
    if (!animator) return;
    const TimelineAsset::Track& track = m_timeline->tracks[index];
    const TimelineAsset::Clip* clip = nullptr;
    for (const auto& c : track.clips) {
        // The last covering clip wins. Clips are in start order, so where 0 to 2 and 1.5 to 3
        // overlap, time 1.7 plays the second.
        if (Covers(c.start, c.end(), time, lastFrame)) clip = &c;
    }
    const auto release = [&b, animator] {
        if (b.heldLayer >= 0) animator->ReleaseHold(b.heldLayer);
        b.heldLayer = -1;
    };
    // Between clips, or when the animator cannot play, the layer goes back to the animator.
    if (!clip || !animator->isActiveAndEnabled() || !animator->controller()) {
        release();
        return;
    }
    const std::int32_t hash = Animator::StringToHash(clip->animationClip.name);
    int layer = -1;
    // The lowest layer that has the state is used.
    for (int l = 0; l < animator->layerCount() && layer < 0; ++l) {
        if (animator->HasState(l, hash)) layer = l;
    }
    if (layer < 0) {
        if (!b.warned)
            Platform::Log::Warning(LOG, "timeline '{}' on '{}': track {}: '{}' has no state '{}'",
                                   m_timelinePath, name(), index, animator->name(),
                                   clip->animationClip.name);
        // Kept per binding, so the warning appears once rather than every frame, until Bind makes
        // new entries.
        b.warned = true;
        release();
        return;
    }
    // Two clips of one track can have their states on different layers. Only one layer is
    // remembered, so the old one has to be released before the new one is recorded.
    if (b.heldLayer >= 0 && b.heldLayer != layer) release();
    float length = clip->animationClip.length;
    // Without a length in the file the state's own is used, or 1 second for a state that has no
    // clip. The FindState index relies on HasState having found the hash on this layer.
    if (length <= 0.0f) {
        const auto& states =
            animator->controller()->layers()[static_cast<std::size_t>(layer)].states;
        const auto& state = states[static_cast<std::size_t>(
            animator->controller()->layers()[static_cast<std::size_t>(layer)].FindState(hash))];
        length = state.hasClip ? state.length : 1.0f;
    }
    const double local = std::max(0.0, time - clip->start);
    // Counts passes and is not wrapped here: a clip starting at 1 with length 1.2 gives 2.4 / 1.2
    // = 2 at time 3.4. A length of 0 gives 1 and avoids the division.
    const float normalized = length > 0.0f ? static_cast<float>(local / length) : 1.0f;
    b.heldLayer = layer;
    animator->HoldState(hash, normalized, layer);
}

void TimelinePlayer::WriteTransform(std::size_t index, double time) {
    GameObject* object = m_bound[index].object.Get();
    const auto& keys = m_timeline->tracks[index].keys;
    if (!object || keys.empty()) return;
    // Before the first key both ends stay on it, the span is 0 and t is 0, which holds the first
    // pose; the last key is held the same way.
    const TimelineAsset::TransformKey* a = &keys.front();
    const TimelineAsset::TransformKey* b = a;
    if (time >= keys.back().time) {
        a = b = &keys.back();
    } else {
        for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
            // Keys that share a time form a jump: with keys at 0, 1, 1 and 2, time 1 matches only
            // the pair from the third to the fourth.
            if (time >= keys[k].time && time < keys[k + 1].time) {
                a = &keys[k];
                b = &keys[k + 1];
                break;
            }
        }
    }
    const double span = b->time - a->time;
    const float t = span > 0.0 ? static_cast<float>((time - a->time) / span) : 0.0f;
    Transform& transform = object->transform();
    transform.SetLocalPosition(Vector3::Lerp(a->position, b->position, t));
    // Angles are blended number by number, not along the shortest turn: halfway from 350 to 10
    // degrees is 180. With keys at 0 and 2 turning from 0 to 15, time 0.5 gives t = 0.25 and 3.75
    // degrees.
    transform.SetLocalEulerAngles(Vector3::Lerp(a->eulerAngles, b->eulerAngles, t));
}

void TimelinePlayer::FireSignals(double from, double to, bool includeFrom) {
    struct Due {
        double time;
        std::size_t track;
        std::size_t signal;
    };
    const std::shared_ptr<const TimelineAsset> timeline = m_timeline;
    if (!timeline) return;
    // Collected in full before the first call, since signals on different tracks have to be merged
    // into time order.
    std::vector<Due> due;
    for (std::size_t i = 0; i < timeline->tracks.size(); ++i) {
        const auto& signals = timeline->tracks[i].signals;
        for (std::size_t k = 0; k < signals.size(); ++k) {
            const double at = signals[k].time;
            // Both bounds are shifted by the same tolerance, so consecutive steps neither miss nor
            // repeat a signal. A step ending at 0.9999999 fires one at 1.0; the next starts there
            // and needs a time above 1.0000009. Play includes the lower bound to reach signals at
            // 0.
            const bool after = includeFrom ? at >= from - EPSILON : at > from + EPSILON;
            if (after && at <= to + EPSILON) due.push_back({at, i, k});
        }
    }
    if (due.empty()) return;
    // The stable sort keeps signals of equal time in track order, then in their order within the
    // track.
    std::stable_sort(due.begin(), due.end(),
                     [](const Due& a, const Due& b) { return a.time < b.time; });
    const Ref<TimelinePlayer> self(this);
    const std::uint64_t generation = m_generation;
    for (const Due& d : due) {
        // Checked before every call, as the previous one may have destroyed, stopped or restarted
        // the player or changed its file.
        if (!self || generation != m_generation || m_timeline != timeline) return;
        if (d.track >= m_bound.size() || d.signal >= m_bound[d.track].signalCalls.size()) continue;
        // A copy: the call may bind the player again.
        const PersistentCall call = m_bound[d.track].signalCalls[d.signal];
        if (call.target) call.Invoke();
    }
}

}  // namespace Engine
