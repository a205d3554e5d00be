#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZBAnalytics::Analytics {

// Logged once, when the backend has created this installation's player: the device the player
// started on, the player's country and the A/B segments the backend put it in.
class PlayerCreatedSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "player_created";
    static constexpr const char* PLATFORM = "android";
    static constexpr const char* TABLET = "TABLET";
    static constexpr const char* MOBILE = "MOBILE";
    // Screens with a longer diagonal are tablets.
    static constexpr float TABLET_DIAGONAL_INCHES = 6.75f;

    // Reads the device, the screen and the application version now.
    PlayerCreatedSchema(const std::string& countryCode, const std::vector<std::string>& segmentIDs);

    std::string DevicePlatform() const { return Text<P::GameDevicePlatform>(); }
    std::string DeviceVersion() const { return Text<P::GameDeviceVersion>(); }
    std::string DeviceModel() const { return Text<P::GameDeviceModel>(); }
    std::string DeviceOS() const { return Text<P::GameDeviceOS>(); }
    float ScreenDpi() const { return GetDictValue<P::GameDeviceScreenDPI, float>(); }
    std::int32_t ScreenHeight() const {
        return GetDictValue<P::GameDeviceScreenHeight, std::int32_t>();
    }
    std::int32_t ScreenWidth() const {
        return GetDictValue<P::GameDeviceScreenWidth, std::int32_t>();
    }
    std::int32_t SystemMemory() const {  // MB
        return GetDictValue<P::GameDeviceSystemMemory, std::int32_t>();
    }
    std::string ProcessorType() const { return Text<P::GameDeviceProcessorType>(); }
    // Empty when the player has none.
    std::string DeviceCountry() const { return Text<P::GameDeviceCountry>(); }
    // The segment ids joined by commas ("" for none).
    std::string SegmentID() const { return Text<P::GameSegmentId>(); }
    float ScreenSize() const {  // diagonal, inches; 0 without a dpi
        return GetDictValue<P::GameDeviceScreenSize, float>();
    }
    std::string DeviceType() const { return Text<P::GameDeviceType>(); }
    // The attribution service's device id; empty while there is none (no attribution SDK yet).
    std::string AppsFlyerID() const { return Text<P::GameAppsFlyerID>(); }

    // The diagonal in inches of a screen of that size; 0 for a dpi of 0.
    static float ScreenDiagonalInches(int width, int height, float dpi);
    // "a,b,c"; "" for none.
    static std::string JoinSegments(const std::vector<std::string>& segmentIDs);

private:
    template <class Param>
    std::string Text() const {
        return GetDictValue<Param, std::string>();
    }
};

}  // namespace ZBAnalytics::Analytics
