#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/RenderTexture.h"
#include "platform/video/VideoDecoder.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class AudioSource;
}

namespace Platform {

// Plays a downloaded video (MP4, or an animated GIF) into a render texture
// that a RawImage shows. Only local files are played: a path or a file://
// URL inside the allowed folders (the device's data and cache folders unless
// set), never a remote one; the back end chosen by the file's first bytes
// refuses anything over VideoLimits. A refused or damaged file is an error
// raised to the caller (errorReceived), never a crash.
//
// Time: the frame shown follows the player's play time, which moves on by
// the engine's unscaled frame step times playbackSpeed, so a headless run
// shows the same frames every time whatever the machine. A looping clip
// starts over after its last frame (loopPointReached each time); one that
// does not stops on its last frame and raises loopPointReached once.
//
// Sound is not played: the audio settings are kept as state (audio track 0
// muted, enabled, routed) for whoever asks.
//
// Life cycle, as Engine::Component: with playOnAwake it plays once created;
// disabled, it stops. Main thread.
class VideoPlayer final : public Engine::Component {
public:
    enum class RenderMode { RenderTexture = 2, APIOnly = 4 };
    // How the clip lands in the target: scaled by the target's height or width, to fit
    // inside it (bars) or to cover it (cropped), at its own size, or stretched to the
    // target's sides. What the clip leaves uncovered is opaque black.
    enum class AspectRatio {
        NoScaling = 0,
        FitVertically,
        FitHorizontally,
        FitInside,
        FitOutside,
        Stretch
    };
    enum class AudioOutputMode { None = 0, AudioSource = 1, Direct = 2, APIOnly = 3 };
    enum class Source { VideoClip = 0, Url = 1 };
    // Which back end plays: the real decoders, or the scripted stand-in
    // (ScriptedVideoPlayer) for every player.
    enum class Backend { Decoders, Scripted };

    static void SetBackend(Backend backend);
    static Backend backend();
    // Folders a played file must lie in; empty: the device's persistent data
    // and temporary cache folders.
    static void SetAllowedFolders(std::vector<std::filesystem::path> folders);
    // Off for a run whose pictures nobody sees (headless, no screenshots): players then take
    // a frame only when it is already decoded instead of waiting for it. On by default.
    static void SetFramesSeen(bool seen);
    // For a caller that knows an MP4 will be played (its file is being fetched): the MP4
    // decoder's libraries are opened ahead, on a thread of their own, so the player that plays
    // it does not wait for them.
    static void ExpectMp4();
    // The decoders, the default folders, the seen switch, the stand-in's script and calls;
    // done by every engine reset once any of them was set.
    static void Reset();
    // Re-lays a frame decoded stretched over the whole target (width × height RGBA) as the
    // clip of videoWidth × videoHeight shows under `fit`, centred.
    static void FitFrame(AspectRatio fit, int videoWidth, int videoHeight, int width, int height,
                         std::vector<std::uint8_t>& rgba);

    bool playOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool play);
    RenderMode renderMode() const { return m_renderMode; }
    void SetRenderMode(RenderMode mode);
    const Engine::RenderTexturePtr& targetTexture() const { return m_target; }
    void SetTargetTexture(Engine::RenderTexturePtr target);
    // Without a target it draws into one of its own of this size, made when
    // it prepares.
    static constexpr int OWN_TEXTURE_SIDE = 512;
    // What it draws into: the target's texture, or its own (null before it
    // prepared without a target).
    Engine::TexturePtr texture() const;
    bool isLooping() const { return m_looping; }
    void SetLooping(bool loop);
    AspectRatio aspectRatio() const { return m_aspectRatio; }
    void SetAspectRatio(AspectRatio ratio);
    Source source() const { return m_source; }
    void SetSource(Source source);
    const std::string& url() const { return m_url; }
    // A new URL drops what was prepared.
    void SetUrl(std::string url);
    float playbackSpeed() const { return m_playbackSpeed; }
    // Below 0 counts as 0 (held still).
    void SetPlaybackSpeed(float speed);

    AudioOutputMode audioOutputMode() const { return m_audioOutputMode; }
    void SetAudioOutputMode(AudioOutputMode mode);
    void EnableAudioTrack(std::uint16_t track, bool enabled);
    bool IsAudioTrackEnabled(std::uint16_t track) const;
    void SetDirectAudioMute(std::uint16_t track, bool mute);
    bool GetDirectAudioMute(std::uint16_t track) const;
    void SetTargetAudioSource(std::uint16_t track, Engine::AudioSource* source);
    Engine::AudioSource* GetTargetAudioSource(std::uint16_t track) const;

    // Opens the URL's file; prepareCompleted or errorReceived follows, from
    // this frame's update on.
    void Prepare();
    bool isPrepared() const { return m_prepared; }
    // Prepares first when needed; plays from where it was paused.
    void Play();
    void Pause();
    // Back to the start, nothing prepared; the target keeps its last frame.
    void Stop();
    bool isPlaying() const { return m_playing; }
    bool isPaused() const { return m_paused; }

    // Index of the frame shown within the clip (-1 before the first).
    std::int64_t frame() const;
    std::uint64_t frameCount() const;
    double frameRate() const;
    // Play time within the clip, and one pass's length, in seconds.
    double time() const;
    double length() const;
    int width() const;
    int height() const;
    const std::string& lastError() const { return m_lastError; }
    // The calls made to this player, in order.
    const std::vector<std::string>& calls() const { return m_calls; }

    Engine::Event<VideoPlayer*> prepareCompleted;
    Engine::Event<VideoPlayer*> started;
    Engine::Event<VideoPlayer*> loopPointReached;
    Engine::Event<VideoPlayer*, const std::string&> errorReceived;

    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Track {
        bool enabled = true;
        bool mute = false;
        Engine::AudioSource* source = nullptr;
    };
    void Note(std::string call);
    // Drops what was prepared and goes back to the start.
    void Unload();
    void Fail(std::string why);
    void ShowSerial(std::int64_t serial);
    void WritePixels();
    std::unique_ptr<VideoDecoder> MakeDecoder(std::string& why) const;
    int outWidth() const;
    int outHeight() const;

    bool m_playOnAwake = true;
    RenderMode m_renderMode = RenderMode::RenderTexture;
    Engine::RenderTexturePtr m_target;
    Engine::RenderTexturePtr m_own;
    bool m_looping = false;
    AspectRatio m_aspectRatio = AspectRatio::FitVertically;
    Source m_source = Source::VideoClip;
    std::string m_url;
    float m_playbackSpeed = 1.0f;
    AudioOutputMode m_audioOutputMode = AudioOutputMode::Direct;
    std::map<std::uint16_t, Track> m_tracks;

    std::unique_ptr<VideoDecoder> m_decoder;
    bool m_preparing = false;
    bool m_prepared = false;
    bool m_playWhenReady = false;
    bool m_playing = false;
    bool m_paused = false;
    bool m_justStarted = false;
    bool m_ended = false;       // a clip that does not loop reached its end
    double m_playTime = 0.0;    // since the start, all passes
    std::int64_t m_ticks = 0;   // frames played, for a one-frame-a-tick back end
    std::int64_t m_shown = -1;  // serial shown
    std::vector<std::uint8_t> m_pixels;
    std::string m_lastError;
    std::vector<std::string> m_calls;
};

}  // namespace Platform
