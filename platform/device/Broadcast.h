#pragma once

#include <string>
#include <vector>

namespace Platform {

// Stand-in for the maker's application-delegate plug-in class "Broadcast".
// Once started it may deliver application notices as named messages to the
// object "AppDelegateLoudspeaker"; on this platform it delivers none, and
// only records what it was asked.
class Broadcast {
public:
    static constexpr const char* CLASS_NAME = "Broadcast";

    // The plug-in's static "Start" (no arguments).
    static void Start();

    // Every static call asked of it, by method name, in order.
    static std::vector<std::string> Calls();
    static int StartCount();

    static void Reset();
};

}  // namespace Platform
