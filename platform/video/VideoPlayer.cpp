/*
 * Takes a clip from its URL to a render texture. Prepare makes a decoder, OnUpdate polls it until
 * it is ready, then turns the play time into a frame serial and writes that frame out. Unload is
 * the common way back to idle: it drops the decoder and clears the state flags and the position.
 * Event handlers run in the middle of these steps and may call back into the player, so flags are
 * set before an event and tested again after it. Backend, allowed folders and frame visibility are
 * shared by all players through setup().
 */
#include "platform/video/VideoPlayer.h"

#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/RuntimeSystem.h"
#include "platform/engine/Time.h"
#include "platform/video/FFmpegDecoder.h"
#include "platform/video/FFmpegLibrary.h"
#include "platform/video/GifDecoder.h"
#include "platform/video/ScriptedVideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

namespace Platform {

namespace fs = std::filesystem;

namespace {

// An empty allowed list stands for the persistent data and temporary cache folders, see LocalFile.
struct Setup {
    VideoPlayer::Backend backend = VideoPlayer::Backend::Decoders;
    std::vector<fs::path> allowed;
    bool framesSeen = true;
};

Setup& setup() {
    static Setup s;
    return s;
}

// An engine reset (each test's fixture) forgets the back end, the folders
// and the stand-in's script and calls, as it forgets the engine's objects.
struct ResetOnEngineReset final : Engine::RuntimeSystem {
    void OnReset() override { VideoPlayer::Reset(); }
};

// Adds the reset hook once, however many setters call it. The system is static so that it outlives
// this call.
void Install() {
    static ResetOnEngineReset system;
    static bool installed = false;
    if (installed) return;
    installed = true;
    Engine::Runtime::AddSystem(system);
}

// Compares whole path components, so /data/clips2 is not taken to be inside /data/clips as it
// would be by a text prefix. Both paths must already be canonical, as ".." is not resolved here.
bool Inside(const fs::path& file, const fs::path& folder) {
    auto f = file.begin();
    for (auto it = folder.begin(); it != folder.end(); ++it, ++f) {
        if (it->empty()) continue;  // a trailing separator
        if (f == file.end() || *f != *it) return false;
    }
    return true;
}

// The local file a URL names inside the allowed folders, or why it is refused.
bool LocalFile(const std::string& url, fs::path& out, std::string& why) {
    std::string path = url;
    if (path.rfind("file://", 0) == 0) {
        path.erase(0, 7);
        if (path.empty() || path[0] != '/') {
            why = "not a local file";
            return false;
        }
    } else {
        const auto colon = path.find(':');
        const auto slash = path.find('/');
        // Only a colon before the first slash marks a scheme; "/clips/a:b.gif" has it in the file
        // name and passes.
        if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
            why = "not a local file";  // another scheme: http:, data:, concat:, ...
            return false;
        }
    }
    if (path.empty() || path[0] != '/') {
        why = "not an absolute path";
        return false;
    }
    std::error_code ec;
    // Resolves symbolic links and "..", so the folder test sees where the file really lies: a link
    // in an allowed folder that points outside is refused. It also fails for a file that does not
    // exist.
    const fs::path real = fs::canonical(path, ec);
    if (ec || !fs::is_regular_file(real, ec)) {
        why = "no such file";
        return false;
    }
    std::vector<fs::path> folders = setup().allowed;
    if (folders.empty()) folders = {Paths::PersistentDataPath(), Paths::TemporaryCachePath()};
    for (const fs::path& folder : folders) {
        // The folder is resolved too, so that one reached through a link still matches the file's
        // real path. The weak form accepts a folder that does not exist yet.
        const fs::path root = fs::weakly_canonical(folder, ec);
        if (!ec && Inside(real, root)) {
            out = real;
            return true;
        }
    }
    why = "outside the folders videos are played from";
    return false;
}

// Goes by the first six bytes and not by the extension. A shorter file gives a shorter text, which
// matches neither signature.
bool IsGif(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[6] = {};
    in.read(head, sizeof head);
    const std::string sig(head, static_cast<std::size_t>(in.gcount()));
    return sig == "GIF87a" || sig == "GIF89a";
}

const char* OnOff(bool b) {
    return b ? "true" : "false";
}

}  // namespace

// Read when a decoder is made, so a clip already prepared keeps the back end it has.
void VideoPlayer::SetBackend(Backend backend) {
    setup().backend = backend;
}
VideoPlayer::Backend VideoPlayer::backend() {
    return setup().backend;
}
void VideoPlayer::SetAllowedFolders(std::vector<fs::path> folders) {
    Install();
    setup().allowed = std::move(folders);
}

void VideoPlayer::ExpectMp4() {
    FFmpegLibrary::OpenSoon();
}

void VideoPlayer::SetFramesSeen(bool seen) {
    Install();
    setup().framesSeen = seen;
}

// Puts back the shared settings only; players that exist keep their decoders and state.
void VideoPlayer::Reset() {
    setup() = Setup{};
    ScriptedVideoPlayer::Reset();
}

Engine::TexturePtr VideoPlayer::texture() const {
    if (m_target) return m_target->texture();
    return m_own ? m_own->texture() : nullptr;
}

// Each player keeps its own list of calls; the shared list gets them only while the scripted back
// end is chosen. Record takes a copy, so it must come before the move.
void VideoPlayer::Note(std::string call) {
    if (backend() == Backend::Scripted) ScriptedVideoPlayer::Record(call);
    m_calls.push_back(std::move(call));
}

void VideoPlayer::SetPlayOnAwake(bool play) {
    Note(std::string("SetPlayOnAwake ") + OnOff(play));
    m_playOnAwake = play;
}

void VideoPlayer::SetRenderMode(RenderMode mode) {
    Note("SetRenderMode " + std::to_string(static_cast<int>(mode)));
    m_renderMode = mode;
}

void VideoPlayer::SetTargetTexture(Engine::RenderTexturePtr target) {
    Note(target ? "SetTargetTexture " + std::to_string(target->width()) + "x" +
                      std::to_string(target->height())
                : std::string("SetTargetTexture none"));
    if (target == m_target) return;
    // Taken before m_target changes, since both sizes are read from it.
    const int oldWidth = outWidth(), oldHeight = outHeight();
    m_target = std::move(target);
    if (m_target) m_target->Create();
    m_shown = -1;  // the new target gets the current frame
    // Frames are decoded at the target's size: another size starts over.
    if ((m_preparing || m_prepared) && (outWidth() != oldWidth || outHeight() != oldHeight)) {
        // Saved first because Unload clears both flags. The clip then begins again from its start
        // at the new size.
        const bool play = m_playing || m_playWhenReady;
        Unload();
        if (play)
            Play();
        else
            Prepare();
    }
}

void VideoPlayer::SetLooping(bool loop) {
    Note(std::string("SetLooping ") + OnOff(loop));
    m_looping = loop;
    // The decoder was given the looping flag when it was made, so a later change has to be passed
    // on.
    if (m_decoder) m_decoder->SetLooping(loop);
}

void VideoPlayer::SetAspectRatio(AspectRatio ratio) {
    Note("SetAspectRatio " + std::to_string(static_cast<int>(ratio)));
    m_aspectRatio = ratio;
}

void VideoPlayer::SetSource(Source source) {
    Note("SetSource " + std::to_string(static_cast<int>(source)));
    m_source = source;
}

// The same URL again leaves the clip running. Another one drops the current clip, and the new one
// plays by itself if the old was playing or waiting to.
void VideoPlayer::SetUrl(std::string url) {
    Note("SetUrl " + url);
    if (url == m_url) return;
    const bool play = m_playing || m_playWhenReady;
    Unload();
    m_url = std::move(url);
    if (play) Play();
}

void VideoPlayer::SetPlaybackSpeed(float speed) {
    Note("SetPlaybackSpeed " + std::to_string(speed));
    // Negative speeds become 0, and so do infinity and NaN, which once added to m_playTime would
    // spoil it for the rest of the clip.
    m_playbackSpeed = std::isfinite(speed) ? std::max(0.0f, speed) : 0.0f;
}

void VideoPlayer::SetAudioOutputMode(AudioOutputMode mode) {
    Note("SetAudioOutputMode " + std::to_string(static_cast<int>(mode)));
    m_audioOutputMode = mode;
}

void VideoPlayer::EnableAudioTrack(std::uint16_t track, bool enabled) {
    Note("EnableAudioTrack " + std::to_string(track) + " " + OnOff(enabled));
    m_tracks[track].enabled = enabled;
}

// Looks the track up without adding it; a track that was never set answers with the defaults of
// Track.
bool VideoPlayer::IsAudioTrackEnabled(std::uint16_t track) const {
    const auto it = m_tracks.find(track);
    return it == m_tracks.end() ? Track{}.enabled : it->second.enabled;
}

void VideoPlayer::SetDirectAudioMute(std::uint16_t track, bool mute) {
    Note("SetDirectAudioMute " + std::to_string(track) + " " + OnOff(mute));
    m_tracks[track].mute = mute;
}

bool VideoPlayer::GetDirectAudioMute(std::uint16_t track) const {
    const auto it = m_tracks.find(track);
    return it == m_tracks.end() ? Track{}.mute : it->second.mute;
}

void VideoPlayer::SetTargetAudioSource(std::uint16_t track, Engine::AudioSource* source) {
    Note("SetTargetAudioSource " + std::to_string(track) + (source ? " source" : " none"));
    m_tracks[track].source = source;
}

Engine::AudioSource* VideoPlayer::GetTargetAudioSource(std::uint16_t track) const {
    const auto it = m_tracks.find(track);
    return it == m_tracks.end() ? nullptr : it->second.source;
}

int VideoPlayer::outWidth() const {
    return m_target ? m_target->width() : OWN_TEXTURE_SIDE;
}
int VideoPlayer::outHeight() const {
    return m_target ? m_target->height() : OWN_TEXTURE_SIDE;
}

// Returns null with the reason in why when the URL is refused. The scripted back end comes first,
// so its URL need not name a real file. The output size is fixed for the decoder's life, which is
// why SetTargetTexture starts over on a new size.
std::unique_ptr<VideoDecoder> VideoPlayer::MakeDecoder(std::string& why) const {
    if (backend() == Backend::Scripted)
        return std::make_unique<ScriptedVideoPlayer>(m_url, outWidth(), outHeight());
    fs::path file;
    if (!LocalFile(m_url, file, why)) return nullptr;
    if (IsGif(file)) return std::make_unique<GifDecoder>(file.string(), outWidth(), outHeight());
    return std::make_unique<FFmpegDecoder>(file.string(), outWidth(), outHeight(), m_looping);
}

void VideoPlayer::Prepare() {
    Note("Prepare " + m_url);
    // A repeated call is noted but changes nothing.
    if (m_prepared || m_preparing) return;
    if (!m_target && !m_own) {
        m_own = std::make_shared<Engine::RenderTexture>(OWN_TEXTURE_SIDE, OWN_TEXTURE_SIDE);
        m_own->Create();
    }
    m_lastError.clear();
    m_decoder = MakeDecoder(m_lastError);
    m_preparing = true;  // a refusal is raised in the update, as a late failure would be
}

// Resumes a paused clip, starts a prepared one, or else prepares it and leaves the start to
// OnUpdate.
void VideoPlayer::Play() {
    Note("Play");
    // A finished clip is still prepared, but its time is at the end. Dropping it gives a new
    // decoder that begins at frame 0.
    if (m_ended) Unload();
    if (!m_prepared) {
        m_playWhenReady = true;
        Prepare();
        return;
    }
    m_paused = false;
    // A paused clip still counts as playing, so resuming it does not raise started again.
    if (!m_playing) {
        m_playing = true;
        m_justStarted = m_shown < 0;
        started.Invoke(this);
    }
}

void VideoPlayer::Pause() {
    Note("Pause");
    if (m_playing) m_paused = true;
}

void VideoPlayer::Stop() {
    Note("Stop");
    Unload();
}

// Raises no event and keeps the URL, the settings and the textures. The decoder goes together with
// the flags, because m_prepared without a decoder would have nothing to show; -1 in m_shown means
// no frame yet.
void VideoPlayer::Unload() {
    m_decoder.reset();
    m_preparing = m_prepared = m_playWhenReady = m_playing = m_paused = false;
    m_justStarted = m_ended = false;
    m_playTime = 0.0;
    m_ticks = 0;
    m_shown = -1;
}

std::int64_t VideoPlayer::frame() const {
    if (m_shown < 0 || !m_decoder) return -1;
    // Serials count on through the passes: serial 45 of a 20-frame clip is frame 5.
    return m_shown % std::max<std::int64_t>(1, m_decoder->frameCount());
}

std::uint64_t VideoPlayer::frameCount() const {
    // A decoder's figures hold only once it is ready, so until then this and the getters below
    // answer 0.
    return m_prepared && m_decoder ? static_cast<std::uint64_t>(m_decoder->frameCount()) : 0;
}

double VideoPlayer::frameRate() const {
    return m_prepared && m_decoder ? m_decoder->frameRate() : 0.0;
}

double VideoPlayer::length() const {
    return m_prepared && m_decoder ? m_decoder->length() : 0.0;
}

double VideoPlayer::time() const {
    const double len = length();
    // m_playTime grows over all passes: 9.5 s into a clip of 4 s gives 1.5. A length of 0 is kept
    // away from the division.
    return len > 0.0 ? std::fmod(m_playTime, len) : 0.0;
}

int VideoPlayer::width() const {
    return m_prepared && m_decoder ? m_decoder->width() : 0;
}
int VideoPlayer::height() const {
    return m_prepared && m_decoder ? m_decoder->height() : 0;
}

void VideoPlayer::Fail(std::string why) {
    Log::Warning("video", "'{}' cannot be played: {}", m_url, why);
    // Unloaded before the event, so a handler finds an idle player and can set another URL or play
    // again. m_lastError is set afterwards and stays readable.
    Unload();
    m_lastError = std::move(why);
    errorReceived.Invoke(this, m_lastError);
}

// The decoder has already stretched the clip over the whole target; this picks pixels from that
// picture to give the clip its shape back. A 200 x 100 clip in a 100 x 100 target with FitInside
// has scale 0.5 and is shown 100 x 50 from row 25, so rows 0 to 24 and 75 to 99 turn black. A
// buffer of the wrong size is left as it is.
void VideoPlayer::FitFrame(AspectRatio fit, int videoWidth, int videoHeight, int width, int height,
                           std::vector<std::uint8_t>& rgba) {
    if (fit == AspectRatio::Stretch || videoWidth <= 0 || videoHeight <= 0 || width <= 0 ||
        height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return;
    const double sx = static_cast<double>(width) / videoWidth;
    const double sy = static_cast<double>(height) / videoHeight;
    double scale = 1.0;
    switch (fit) {
        // One clip pixel to one target pixel, centred; a clip larger than the target loses its
        // edges.
        case AspectRatio::NoScaling:
            break;
        case AspectRatio::FitVertically:
            scale = sy;
            break;
        case AspectRatio::FitHorizontally:
            scale = sx;
            break;
        case AspectRatio::FitInside:
            scale = std::min(sx, sy);
            break;
        case AspectRatio::FitOutside:
            // The larger factor covers both sides, and what sticks out is cut off evenly.
            scale = std::max(sx, sy);
            break;
        case AspectRatio::Stretch:
            return;
    }
    const double shownW = videoWidth * scale, shownH = videoHeight * scale;
    const double left = (width - shownW) / 2.0, top = (height - shownH) / 2.0;
    // Where each target column and row reads the stretched frame; -1: outside the clip.
    auto sources = [](int side, double start, double shown) {
        std::vector<int> from(static_cast<std::size_t>(side));
        for (int i = 0; i < side; ++i) {
            // Measured at the pixel's centre as a fraction of the shown clip. In the example
            // above, row 25 gives 0.5 / 50 = 0.01 and reads row 1, and row 74 gives 0.99 and reads
            // row 99.
            const double f = (i + 0.5 - start) / shown;
            from[static_cast<std::size_t>(i)] =
                f < 0.0 || f >= 1.0 ? -1 : std::min(side - 1, static_cast<int>(f * side));
        }
        return from;
    };
    const std::vector<int> cols = sources(width, left, shownW);
    const std::vector<int> rows = sources(height, top, shownH);
    std::vector<std::uint8_t> out(rgba.size());
    for (int y = 0; y < height; ++y) {
        std::uint8_t* line = &out[static_cast<std::size_t>(y) * width * 4];
        const int row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = line + static_cast<std::size_t>(x) * 4;
            const int col = cols[static_cast<std::size_t>(x)];
            if (row < 0 || col < 0) {
                // Bars are opaque black, not transparent.
                px[0] = px[1] = px[2] = 0;
                px[3] = 255;
                continue;
            }
            const std::uint8_t* in = &rgba[(static_cast<std::size_t>(row) * width + col) * 4];
            std::copy(in, in + 4, px);
        }
    }
    rgba = std::move(out);
}

void VideoPlayer::ShowSerial(std::int64_t serial) {
    // A clip slower than the engine gives the same serial on several updates; its picture is
    // fetched and written once.
    if (serial == m_shown) return;
    if (!setup().framesSeen) {
        // Nobody sees the pixels: the clip's time moves on whether the frame was decoded in
        // time or not, so nothing waits for the decoder and the run still repeats.
        if (m_decoder->FrameIfReady(serial, m_pixels)) WritePixels();
        m_shown = serial;
        return;
    }
    if (!m_decoder->Frame(serial, m_pixels)) return;  // not there in time: the last one stays
    WritePixels();
    m_shown = serial;
}

// Fits the picture before the texture takes the buffer. The clear afterwards puts m_pixels, which
// was moved from, into a known empty state.
void VideoPlayer::WritePixels() {
    const Engine::RenderTexturePtr& out = m_target ? m_target : m_own;
    FitFrame(m_aspectRatio, m_decoder->width(), m_decoder->height(), outWidth(), outHeight(),
             m_pixels);
    if (out) out->Write(std::move(m_pixels));
    m_pixels.clear();
}

void VideoPlayer::OnCreate() {
    if (m_playOnAwake && !m_url.empty()) Play();
}

void VideoPlayer::OnUpdate() {
    if (m_preparing) {
        // Prepare leaves a null decoder when the URL was refused; the reason it kept is raised
        // here.
        if (!m_decoder) return Fail(m_lastError.empty() ? "cannot be opened" : m_lastError);
        const VideoDecoder::Status status = m_decoder->Poll();
        if (status == VideoDecoder::Status::Failed) return Fail(m_decoder->error());
        if (status == VideoDecoder::Status::Preparing) return;
        m_preparing = false;
        m_prepared = true;
        prepareCompleted.Invoke(this);
        if (!m_prepared) return;  // a handler stopped it
        if (m_playWhenReady) {
            m_playWhenReady = false;
            // Set before the event, so a handler sees a playing clip and its Pause or Stop takes
            // effect.
            m_playing = true;
            m_justStarted = true;
            started.Invoke(this);
        }
    }
    // Handlers above may have stopped or paused the clip. If they did not, the first frame is
    // shown in this same update.
    if (!m_prepared || !m_playing || m_paused || !m_decoder) return;
    if (m_decoder->Poll() == VideoDecoder::Status::Failed) return Fail(m_decoder->error());

    if (m_justStarted) {
        // The first update shows time 0; the engine's last delta passed before the clip began and
        // is not counted.
        m_justStarted = false;
    } else {
        m_playTime += static_cast<double>(Engine::Time::unscaledDeltaTime()) * m_playbackSpeed;
        ++m_ticks;
    }
    // At least 1, as the pass numbers below divide by it.
    const std::int64_t count = std::max<std::int64_t>(1, m_decoder->frameCount());
    const std::int64_t serial =
        m_decoder->framePerTick() ? m_ticks : m_decoder->SerialAt(m_playTime);
    // The time may jump past the end, so the last frame is shown whatever the serial. The flags
    // change before the event, so a handler that calls Play finds m_ended set and starts the clip
    // over.
    if (!m_looping && serial >= count) {
        ShowSerial(count - 1);
        m_playing = false;
        m_ended = true;
        loopPointReached.Invoke(this);
        return;
    }
    // Worked out before ShowSerial changes m_shown. With 20 frames, going from serial 19 to 21
    // goes from pass 0 to pass 1; a jump over several passes still raises one event.
    const bool wrapped = m_shown >= 0 && serial / count > m_shown / count;
    ShowSerial(serial);
    if (wrapped) loopPointReached.Invoke(this);
}

void VideoPlayer::OnDisable() {
    // The position is lost too, so a later Play prepares the clip again from its start.
    if (m_preparing || m_prepared) Unload();
}

void VideoPlayer::OnDestroy() {
    m_decoder.reset();
}

}  // namespace Platform
