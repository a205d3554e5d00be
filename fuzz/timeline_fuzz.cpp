// Arbitrary bytes as a packaged timeline file, read and played the way a police scene plays its
// stages: a scene with a panel, an animated character and a camera, the timeline bound to them
// and stepped through, paused, moved and stopped. Nothing may crash or hang; a timeline that is
// read has a finite duration of 0 or more and its tracks in time order, and the playhead stays
// within it.

#include "ScratchFolder.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/Timeline.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"

#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Engine::TimelineAsset;
using Engine::TimelinePlayer;

// Relative to the resource root. The write and SetTimelinePath both use it, and its folder must be
// the one Root() creates.
constexpr const char* PATH = "Timelines/Fuzz.json";

// Made once per process and reused for every input. The subfolder has to exist beforehand, since
// opening an ofstream creates no directories.
fs::path Root() {
    static const fs::path root = [] {
        const fs::path made = FuzzSupport::ScratchFolder("timeline");
        fs::create_directories(made / "Timelines");
        return made;
    }();
    return root;
}

// The brace depth matters: nlohmann::json turns a list made up only of pairs that begin with a
// string into an object, and other lists into arrays. This gives one layer holding an array of two
// states.
const nlohmann::json CHARACTER = {{"layers",
                                   {{{"states",
                                      {{{"name", "Rest"}, {"length", 1.0}, {"loop", true}},
                                       {{"name", "Walk"}, {"length", 0.5}, {"loop", false}}}}}}}};

template <class T, class Time>
bool InOrder(const std::vector<T>& items, Time time) {
    // Equal times count as ordered, and so does an empty list: 0, 1, 1, 2 passes, 0, 2, 1 does
    // not.
    return std::is_sorted(items.begin(), items.end(),
                          [&](const T& a, const T& b) { return time(a) < time(b); });
}

void CheckAsset(const TimelineAsset& asset) {
    if (!std::isfinite(asset.duration) || asset.duration < 0) std::abort();
    for (const auto& track : asset.tracks) {
        // Written as a negated condition so that a NaN bound, which fails every comparison, aborts
        // as well. An interval of zero length is allowed.
        for (const auto& interval : track.intervals)
            if (!(interval.start >= 0 && interval.end >= interval.start)) std::abort();
        if (!InOrder(track.intervals, [](const auto& i) { return i.start; }) ||
            !InOrder(track.clips, [](const auto& c) { return c.start; }) ||
            !InOrder(track.keys, [](const auto& k) { return k.time; }) ||
            !InOrder(track.signals, [](const auto& s) { return s.time; }))
            std::abort();
    }
}

// The margin of 1e-9 leaves room for rounding when time steps are added up to the end.
void CheckPlayhead(const TimelinePlayer& player) {
    if (!std::isfinite(player.time()) || player.time() < 0 ||
        player.time() > player.duration() + 1e-9)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        // The enclosing block closes the stream, so the bytes are flushed before the timeline is
        // read; trunc drops the tail of a longer earlier input.
        std::ofstream out(Root() / PATH, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Engine::HeadlessHost::Reset();
    // The path is the same for every input, so an asset cached from an earlier run would hide the
    // new bytes.
    TimelineAsset::ClearCache();
    Platform::Resources::SetRoot(Root());
    Engine::RegisterAnimTypes();
    Engine::HeadlessHost host{0.1};

    auto* ui = Engine::GameObject::Create("UI");
    Engine::GameObject::Create("Panel", ui)->SetActive(false);
    auto* character = Engine::GameObject::Create("Suspect");
    character->AddComponent<Engine::Animator>()->SetController(
        Engine::AnimatorController::FromJson(CHARACTER, "character"));
    Engine::GameObject::Create("Camera");
    auto* player = Engine::GameObject::Create("Director")->AddComponent<TimelinePlayer>();

    if (player->SetTimelinePath(PATH)) {
        if (!player->timeline()) std::abort();
        CheckAsset(*player->timeline());
        player->Play();
        CheckPlayhead(*player);
        host.RunFrames(12);
        CheckPlayhead(*player);
        player->Pause();
        player->SetTime(player->duration() / 2);
        player->Evaluate();
        player->Resume();
        // Overshoots on purpose: with a duration of 3 the playhead was set to 1.5, and a step of 3
        // would reach 4.5, yet the check allows no more than 3.
        player->Step(player->duration());
        CheckPlayhead(*player);
        player->SetTime(-1.0);
        CheckPlayhead(*player);
        player->Stop();
        player->Play();
        host.RunFrames(3);
        CheckPlayhead(*player);
    }
    // Reached for a refused timeline as well, so both outcomes end with the reset.
    Engine::HeadlessHost::Reset();
    return 0;
}
