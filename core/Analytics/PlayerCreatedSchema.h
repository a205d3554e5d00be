#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZBAnalytics::Analytics {

// Logged once, when the backend has created this installation's player: the device the player
// started on, the player's country and the A/B segments the backend put it in.
class PlayerCreatedSchema final : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "player_created";
    static constexpr const char* PLATFORM = "android";
    static constexpr const char* TABLET = "TABLET";
    static constexpr const char* MOBILE = "MOBILE";
    // Screens with a longer diagonal are tablets.
    static constexpr float TABLET_DIAGONAL_INCHES = 6.75f;

    // Reads the device, the screen and the application version now.
    PlayerCreatedSchema(std::string countryCode, const std::vector<std::string>& segmentIDs);

    const std::string& DevicePlatform() const { return m_devicePlatform; }
    const std::string& DeviceVersion() const { return m_deviceVersion; }
    const std::string& DeviceModel() const { return m_deviceModel; }
    const std::string& DeviceOS() const { return m_deviceOS; }
    float ScreenDpi() const { return m_screenDpi; }
    std::int32_t ScreenHeight() const { return m_screenHeight; }
    std::int32_t ScreenWidth() const { return m_screenWidth; }
    std::int32_t SystemMemory() const { return m_systemMemory; }  // MB
    const std::string& ProcessorType() const { return m_processorType; }
    // Empty when the player has none.
    const std::string& DeviceCountry() const { return m_deviceCountry; }
    // The segment ids joined by commas ("" for none).
    const std::string& SegmentID() const { return m_segmentID; }
    float ScreenSize() const { return m_screenSize; }  // diagonal, inches; 0 without a dpi
    const std::string& DeviceType() const { return m_deviceType; }
    // The attribution service's device id; empty while there is none.
    const std::string& AppsFlyerID() const { return m_appsFlyerID; }

    // The diagonal in inches of a screen of that size; 0 for a dpi of 0.
    static float ScreenDiagonalInches(int width, int height, float dpi);

private:
    std::string m_devicePlatform;
    std::string m_deviceVersion;
    std::string m_deviceModel;
    std::string m_deviceOS;
    float m_screenDpi = 0.0f;
    std::int32_t m_screenHeight = 0;
    std::int32_t m_screenWidth = 0;
    std::int32_t m_systemMemory = 0;
    std::string m_processorType;
    std::string m_deviceCountry;
    std::string m_segmentID;
    float m_screenSize = 0.0f;
    std::string m_deviceType;
    std::string m_appsFlyerID;
};

}  // namespace ZBAnalytics::Analytics
