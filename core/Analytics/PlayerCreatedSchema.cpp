/*
 * Takes a snapshot of the device at construction and adds the country and segments passed in. The
 * two static helpers derive values from their arguments alone: one turns pixels and dpi into
 * inches, from which the device type is chosen, and the other flattens the segment list into one
 * string.
 */
#include "core/Analytics/PlayerCreatedSchema.h"

#include "core/Utils/Application.h"
#include "platform/analytics/AnalyticsSdks.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"

#include <cmath>

namespace ZBAnalytics::Analytics {

PlayerCreatedSchema::PlayerCreatedSchema(const std::string& countryCode,
                                         const std::vector<std::string>& segmentIDs)
    : ClosedSchema(EVENT_NAME) {
    SetDictValue<P::GameDevicePlatform>(PLATFORM);
    SetDictValue<P::GameDeviceVersion>(ZBCore::Utils::Application::GetApplicationVersion());
    SetDictValue<P::GameDeviceModel>(Platform::Device::DeviceModel());
    SetDictValue<P::GameDeviceOS>(Platform::Device::OperatingSystem());
    // Read once into locals, so the recorded size and device type are worked out from the same
    // numbers that are recorded.
    const float dpi = Platform::Screen::dpi();
    const std::int32_t height = Platform::Screen::height();
    const std::int32_t width = Platform::Screen::width();
    SetDictValue<P::GameDeviceScreenDPI>(dpi);
    SetDictValue<P::GameDeviceScreenHeight>(height);
    SetDictValue<P::GameDeviceScreenWidth>(width);
    SetDictValue<P::GameDeviceSystemMemory>(
        static_cast<std::int32_t>(Platform::Device::SystemMemorySize()));
    SetDictValue<P::GameDeviceProcessorType>(Platform::Device::ProcessorType());
    SetWhenNonEmpty<P::GameDeviceCountry>(countryCode);
    SetDictValue<P::GameSegmentId>(JoinSegments(segmentIDs));
    const float size = ScreenDiagonalInches(width, height, dpi);
    SetDictValue<P::GameDeviceScreenSize>(size);
    // The limit itself counts as MOBILE, and so does a size of 0 from a missing dpi.
    SetDictValue<P::GameDeviceType>(size > TABLET_DIAGONAL_INCHES ? TABLET : MOBILE);
    SetWhenNonEmpty<P::GameAppsFlyerID>(Platform::AnalyticsSdks::Attribution().GetDeviceId());
}

float PlayerCreatedSchema::ScreenDiagonalInches(int width, int height, float dpi) {
    // Without this a dpi of 0 would divide to infinity and make the device a tablet.
    if (dpi == 0.0f) return 0.0f;
    // Squaring as double avoids int overflow. 1080 x 1920 at 400 dpi gives about 2203 pixels, or
    // 5.5 inches.
    const double w = width;
    const double h = height;
    return static_cast<float>(std::sqrt(w * w + h * h) / dpi);
}

std::string PlayerCreatedSchema::JoinSegments(const std::vector<std::string>& segmentIDs) {
    std::string joined;
    for (const std::string& id : segmentIDs)
        joined += id + ",";
    // Drops the last comma: "a" and "b" build "a,b," and end as "a,b". The check matters because
    // pop_back on an empty string is undefined.
    if (!joined.empty()) joined.pop_back();
    return joined;
}

}  // namespace ZBAnalytics::Analytics
