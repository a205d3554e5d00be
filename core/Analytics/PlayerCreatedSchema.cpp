#include "core/Analytics/PlayerCreatedSchema.h"

#include "core/Utils/Application.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"

#include <cmath>

namespace ZBAnalytics::Analytics {

PlayerCreatedSchema::PlayerCreatedSchema(std::string countryCode,
                                         const std::vector<std::string>& segmentIDs)
    : ClosedSchema(EVENT_NAME),
      m_devicePlatform(PLATFORM),
      m_deviceVersion(ZBCore::Utils::Application::GetApplicationVersion()),
      m_deviceModel(Platform::Device::DeviceModel()),
      m_deviceOS(Platform::Device::OperatingSystem()),
      m_screenDpi(Platform::Screen::dpi()),
      m_screenHeight(Platform::Screen::height()),
      m_screenWidth(Platform::Screen::width()),
      m_systemMemory(Platform::Device::SystemMemorySize()),
      m_processorType(Platform::Device::ProcessorType()),
      m_deviceCountry(std::move(countryCode)) {
    for (std::size_t i = 0; i < segmentIDs.size(); ++i) {
        if (i > 0) m_segmentID += ",";
        m_segmentID += segmentIDs[i];
    }
    m_screenSize = ScreenDiagonalInches(m_screenWidth, m_screenHeight, m_screenDpi);
    m_deviceType = m_screenSize > TABLET_DIAGONAL_INCHES ? TABLET : MOBILE;
}

float PlayerCreatedSchema::ScreenDiagonalInches(int width, int height, float dpi) {
    if (dpi == 0.0f) return 0.0f;
    const double w = width;
    const double h = height;
    return static_cast<float>(std::sqrt(w * w + h * h) / dpi);
}

}  // namespace ZBAnalytics::Analytics
