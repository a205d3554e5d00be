#pragma once

#include "core/Utils/MonoSingleton.h"

// Debug switches that live for the process (never saved): whether ads run at
// all (the game asks before every rewarded video and interstitial; when off
// it grants the reward or moves on without one) and whether the chase draws
// its track spline.
class DebugSettingsManager final : public ZBCore::Utils::MonoSingleton<DebugSettingsManager> {
public:
    static constexpr const char* TYPE_NAME = "DebugSettingsManager";
    static void RegisterType();

    bool adsEnabled() const { return m_adsEnabled; }
    bool splineVisualEnabled() const { return m_splineVisualEnabled; }

    // Flips the ads switch; the new value.
    bool ToggleAds();
    // Flips the spline display and tells the debug hub; the new value.
    bool ToggleSplineVisuals();

    // True unless a debug instance was made and switched off: the flow asks
    // this, so a process without the singleton still shows its ads.
    static bool AdsEnabled();

protected:
    void Init() override { m_adsEnabled = true; }

private:
    bool m_adsEnabled = true;
    bool m_splineVisualEnabled = true;
};
