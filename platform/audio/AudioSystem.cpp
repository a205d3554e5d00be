/*
 * Keeps one process-wide list of audio sources and steps it from the runtime's frame callbacks. At
 * frame start the unscaled time since the last step goes to the mixers and then to the enabled
 * sources; at late update the resulting gains go to the device, if one is open. Record appends to
 * the event log and tells the listener about starts, while StartedBy scopes supply the cause it
 * writes down. The log and the sources' stepping do not depend on the device.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SdlMixerBackend.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/RuntimeSystem.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <map>

namespace Engine {

namespace {

struct State {
    std::vector<AudioSource*> sources;
    std::vector<AudioSystem::Event> events;
    std::unique_ptr<AudioBackend> backend;
    std::uint64_t nextVoice = 1;
    double lastClock = 0.0;
    std::map<std::uint64_t, float> sentGains;  // voice -> gain the device last got
    std::vector<std::string> causes;           // the StartedBy scopes, innermost last
    std::function<void(const AudioSystem::Event&)> startListener;
};

// Built on first use, so a caller running during static initialisation still finds it ready.
State& S() {
    static State state;
    return state;
}

}  // namespace

class AudioSystemDriver final : public RuntimeSystem {
public:
    void OnFrameStart() override {
        State& s = S();
        const double now = Time::unscaledTimeAsDouble();
        // A clock that has gone back gives a step of 0, not a negative one: from 5.0 to 2.0
        // nothing moves, and the next step is measured from 2.0.
        const double step = std::max(0.0, now - s.lastClock);
        s.lastClock = now;
        // Mixers move first, so the sources step against this frame's mixer state.
        AudioMixer::AdvanceAll(step);
        // Copied: an ending clip may destroy its object, which leaves the list at the frame's end.
        const std::vector<AudioSource*> sources = s.sources;
        for (AudioSource* source : sources) {
            // The copy may name a source that an earlier one's Advance has taken off the list. The
            // pointer is looked up in the live list before it is used, because the object behind
            // it may be gone.
            if (std::find(s.sources.begin(), s.sources.end(), source) == s.sources.end()) continue;
            if (!source->isActiveAndEnabled()) continue;
            if (!source->Advance(step)) GameObject::Destroy(&source->gameObject());
        }
    }

    // The frame's volumes (fades, snapshots) reach the device once.
    void OnLateUpdate() override {
        State& s = S();
        if (!s.backend) return;
        // Built afresh each frame, so voices that have ended drop out of sentGains when this map
        // replaces it.
        std::map<std::uint64_t, float> gains;
        for (const AudioSource* source : s.sources) {
            const float gain = source->EffectiveGain();
            // A main clip still waiting out its delay is skipped. One-shots have no such test: at
            // a gain of 0.5 and a scale of 0.4, one is sent 0.2.
            if (source->m_main && source->m_main->started) gains[source->m_main->id] = gain;
            for (const auto& v : source->m_oneShots)
                gains[v.id] = gain * v.scale;
        }
        for (const auto& [voice, gain] : gains) {
            auto it = s.sentGains.find(voice);
            // Exact comparison is enough, since it only saves repeated calls; a voice with no
            // entry yet gets its gain sent once.
            if (it == s.sentGains.end() || it->second != gain) s.backend->SetGain(voice, gain);
        }
        s.sentGains = std::move(gains);
    }

    // The device, the start listener, open StartedBy scopes and the voice counter outlive a reset,
    // so voice ids do not start over. With lastClock at zero, the next step is the clock's whole
    // reading.
    void OnReset() override {
        State& s = S();
        s.sources.clear();
        s.events.clear();
        s.sentGains.clear();
        s.lastClock = 0.0;
        AudioMixer::Unload();
        AudioClip::Unload();
    }
};

AudioSystem::StartedBy::StartedBy(std::string what) {
    S().causes.push_back(std::move(what));
}

// Takes off whatever is last, so scopes have to end in the reverse order of their start; that is
// why they belong on the stack.
AudioSystem::StartedBy::~StartedBy() {
    S().causes.pop_back();
}

void AudioSystem::SetStartListener(std::function<void(const Event&)> listener) {
    S().startListener = std::move(listener);
}

// May be called any number of times: the driver joins the runtime once, and being static it lives
// on after the call.
void AudioSystem::Install() {
    static AudioSystemDriver driver;
    static bool installed = false;
    if (installed) return;
    installed = true;
    Runtime::AddSystem(driver, SystemPriority::AUDIO);
}

const std::vector<AudioSystem::Event>& AudioSystem::Events() {
    return S().events;
}

void AudioSystem::ClearEvents() {
    S().events.clear();
}

double AudioSystem::Clock() {
    return Time::unscaledTimeAsDouble();
}

int AudioSystem::SourceCount() {
    const auto& sources = S().sources;
    return static_cast<int>(std::count_if(sources.begin(), sources.end(), [](const AudioSource* s) {
        return s->isActiveAndEnabled();
    }));
}

bool AudioSystem::OpenDevice() {
    State& s = S();
    if (s.backend) return true;
    s.backend = SdlMixerBackend::Open();
    // With nothing marked as sent, the next late update gives the device every current gain.
    s.sentGains.clear();
    return s.backend != nullptr;
}

void AudioSystem::CloseDevice() {
    S().backend.reset();
    S().sentGains.clear();
}

bool AudioSystem::DeviceOpen() {
    return S().backend != nullptr;
}

int AudioSystem::DeviceVoiceCount() {
    return S().backend ? S().backend->PlayingCount() : 0;
}

std::string AudioSystem::ObjectPath(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

const char* AudioSystem::ToString(Event::Kind kind) {
    switch (kind) {
        case Event::Kind::Play:
            return "play";
        case Event::Kind::OneShot:
            return "one-shot";
        case Event::Kind::Stop:
            return "stop";
        case Event::Kind::End:
            return "end";
        case Event::Kind::Pause:
            return "pause";
        case Event::Kind::UnPause:
            return "unpause";
    }
    return "?";
}

// A source already listed is not added again; a second entry would step it twice a frame and make
// its clips run at double speed.
void AudioSystem::Add(AudioSource& source) {
    Install();
    auto& sources = S().sources;
    if (std::find(sources.begin(), sources.end(), &source) == sources.end())
        sources.push_back(&source);
}

void AudioSystem::Remove(AudioSource& source) {
    std::erase(S().sources, &source);
}

void AudioSystem::Record(Event::Kind kind, const AudioSource& source, const AudioClip* clip,
                         float gain, bool loop) {
    Event e;
    e.kind = kind;
    e.time = Clock();
    e.source = source.name();
    e.clip = clip ? clip->name() : std::string();
    e.gain = gain;
    e.loop = loop;
    State& s = S();
    const bool start = kind == Event::Kind::Play || kind == Event::Kind::OneShot;
    // Under the scopes "a" and then "b" the cause is "b". Other kinds of event leave it empty.
    if (start) e.cause = s.causes.empty() ? ObjectPath(source.gameObject()) : s.causes.back();
    // Logged before the listener runs, so the listener finds the event in Events() and anything it
    // starts itself comes later in the log.
    s.events.push_back(e);
    // Copies: the listener may set another, or start a clip itself.
    if (start && s.startListener) {
        const auto listener = s.startListener;
        listener(e);
    }
}

AudioBackend* AudioSystem::Backend() {
    return S().backend.get();
}

std::uint64_t AudioSystem::NextVoiceId() {
    // Counting starts at 1, so 0, the id of a fresh Voice, is not handed out.
    return S().nextVoice++;
}

}  // namespace Engine
