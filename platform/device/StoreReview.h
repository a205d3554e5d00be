#pragma once

#include <functional>
#include <string_view>

namespace Platform {

// Opens the game's page in the phone's store. Only https pages go, through
// UrlOpener; anything else is refused with a log line. The stand-in records
// each call as the device call "StoreReview.OpenStorePage" (with the link),
// fails when the profile's failingCalls names it, and then leaves the game
// as a phone does: at the start of the next frame the application pauses,
// and it resumes once the profile's storeVisitSeconds of real time have
// passed (0: it stays in the background). With the profile's launchUrls the
// real browser opens the page and nothing pauses.
class StoreReview {
public:
    static constexpr const char* CALL_NAME = "StoreReview.OpenStorePage";

    // True when the page was handed over.
    static bool OpenStorePage(std::string_view url);

    // The engine's frame-start step: the real time in seconds, and how to send
    // the pause notice (true) and the resume (false).
    static void Poll(double realSeconds, const std::function<void(bool paused)>& pause);

    // No visit pending.
    static void Reset();
};

}  // namespace Platform
