#pragma once

#include <cstdint>

namespace ZBCore::Utils {

// The build moment in epoch milliseconds (20 August 2021, 08:41:34.865 UTC); a build setting.
struct BuildTime {
    static constexpr std::int64_t BUILD_TIME = 1629448894865;
};

}  // namespace ZBCore::Utils
