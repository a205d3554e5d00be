/*
 * Builds immutable clips, either from plain numbers or from a WAV file's bytes, and caches the
 * packaged ones by path. Load turns the path into a key, reads the bytes and passes them to
 * FromWav, which has ReadWavHeader walk the chunks for format and length before the clip takes
 * over the bytes. The cache is one map shared by Load and Unload, with no locking around it.
 */
#include "platform/audio/AudioClip.h"

#include "platform/device/Log.h"
#include "platform/device/Resources.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace Engine {

namespace {

// Keyed by the path as WithoutWav leaves it, so a path with and without the extension shares one
// clip.
std::map<std::string, AudioClipPtr, std::less<>>& Loaded() {
    static std::map<std::string, AudioClipPtr, std::less<>> clips;
    return clips;
}

// Little-endian, whatever the host's byte order: 44 AC 00 00 (hex) reads as 44100. No bounds check
// here; the caller makes sure that four bytes follow `at`.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

std::string WithoutWav(std::string_view path) {
    std::string p(path);
    // The extension goes in any letter case ("Audio/Hit.WAV" becomes "Audio/Hit"), but a path that
    // is nothing except ".wav" is kept whole.
    if (p.size() > 4) {
        std::string tail = p.substr(p.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (tail == ".wav") p.resize(p.size() - 4);
    }
    return p;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::int64_t samples, int channels, int frequency,
                     std::vector<std::uint8_t> bytes)
    : m_name(std::move(name)),
      m_samples(samples),
      m_channels(channels),
      m_frequency(frequency),
      m_bytes(std::move(bytes)) {}

double AudioClip::length() const {
    return m_frequency > 0 ? static_cast<double>(m_samples) / m_frequency : 0.0;
}

AudioClipPtr AudioClip::Create(std::string name, std::int64_t samples, int channels,
                               int frequency) {
    // Out-of-range numbers are raised to the smallest legal value, so length() never divides by
    // zero.
    return std::make_shared<const AudioClip>(std::move(name), std::max<std::int64_t>(0, samples),
                                             std::max(1, channels), std::max(1, frequency),
                                             std::vector<std::uint8_t>{});
}

AudioClipPtr AudioClip::CreateSeconds(std::string name, double seconds) {
    constexpr int RATE = 44100;
    // Adding 0.5 rounds to the nearest sample frame; a negative length becomes 0.
    return Create(std::move(name), static_cast<std::int64_t>(std::max(0.0, seconds) * RATE + 0.5),
                  1, RATE);
}

std::optional<AudioClip::WavInfo> AudioClip::ReadWavHeader(std::span<const std::uint8_t> b) {
    if (b.size() < 12 || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) return std::nullopt;
    std::optional<WavInfo> format;
    std::int64_t blockAlign = 0;
    std::optional<std::int64_t> dataBytes;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = U32(b, at + 4);
        const std::size_t body = at + 8;
        // A chunk may claim more than the file holds (a stream cut short): take what is there.
        const std::size_t available = std::min<std::size_t>(size, b.size() - body);
        if (Tag(b, at, "fmt ")) {
            if (available < 16) return std::nullopt;
            WavInfo info;
            info.channels = U16(b, body + 2);
            // A rate too large for int turns negative here and is refused by the check below.
            info.frequency = static_cast<int>(U32(b, body + 4));
            blockAlign = U16(b, body + 12);
            if (info.channels <= 0 || info.frequency <= 0 || blockAlign <= 0) return std::nullopt;
            format = info;
        } else if (Tag(b, at, "data")) {
            dataBytes = static_cast<std::int64_t>(available);
        }
        if (format && dataBytes) break;
        // Chunks are padded to an even size.
        const std::uint64_t next = static_cast<std::uint64_t>(body) + size + (size & 1u);
        if (next > b.size()) break;
        at = static_cast<std::size_t>(next);
    }
    if (!format || !dataBytes) return std::nullopt;
    // blockAlign is the bytes of one sample frame over all channels: 176400 data bytes at 4 a
    // frame give 44100 frames. An incomplete last frame is dropped.
    format->samples = *dataBytes / blockAlign;
    return format;
}

AudioClipPtr AudioClip::FromWav(std::string name, std::vector<std::uint8_t> bytes) {
    const auto info = ReadWavHeader(bytes);
    if (!info) {
        Platform::Log::Error("audio", "clip '{}' is not a WAV file that can be read", name);
        return nullptr;
    }
    return std::make_shared<const AudioClip>(std::move(name), info->samples, info->channels,
                                             info->frequency, std::move(bytes));
}

AudioClipPtr AudioClip::Load(std::string_view path) {
    const std::string key = WithoutWav(path);
    auto& loaded = Loaded();
    if (auto it = loaded.find(key); it != loaded.end()) return it->second;
    auto bytes = Platform::Resources::LoadBytes(key + ".wav");
    // Falls back to the bare key for a file packaged without the extension.
    if (!bytes) bytes = Platform::Resources::LoadBytes(key);
    if (!bytes) {
        Platform::Log::Error("audio", "clip '{}' is not packaged", path);
        return nullptr;
    }
    const auto slash = key.find_last_of('/');
    AudioClipPtr clip =
        FromWav(slash == std::string::npos ? key : key.substr(slash + 1), std::move(*bytes));
    // Failures are not cached, so a later Load of the same path tries, and logs, again.
    if (clip) loaded.emplace(key, clip);
    return clip;
}

void AudioClip::Unload() {
    Loaded().clear();
}

}  // namespace Engine
