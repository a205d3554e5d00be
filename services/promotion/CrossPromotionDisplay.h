#pragma once

#include "core/Services/IPromotion.h"
#include "platform/engine/TemplateRef.h"

#include <functional>
#include <optional>
#include <string>

namespace ZBCrossPromotion::CrossPromotion {

class CrossPromotionLocation;
class CrossPromotionManager;

// Decides whether a location promotion may start and starts it: the ambient video in a scene,
// the pop-up at boot (behind the "Boot" location's boots gate, playing the "Interstitial"
// location's ads) or on request, and the banner. Pacing against other interstitials, the
// pop-up's cool-down and reachability are checked here; drawing is the players' (the Hosts).
class CrossPromotionDisplay final : public ZBCore::Services::ICrossPromotionDisplay {
public:
    // What the scene supplies: location names (none keeps the default) and templates.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual std::optional<std::string> GetCrossPromotionInterstitialLocation() const = 0;
        virtual std::optional<std::string> GetCrossPromotionBootInterstitialLocation() const = 0;
        virtual std::optional<std::string> GetCrossPromotionBannerLocation() const = 0;
        virtual Engine::TemplateRef GetPrefabCrossPromotionAmbient() const = 0;
        virtual Engine::TemplateRef GetPrefabCrossPromotionBanner() const = 0;
        virtual Engine::TemplateRef GetPrefabCrossPromotionInterstitial() const = 0;
    };

    // The players that draw a started promotion. A host left empty makes that promotion
    // refuse to start (logged once it is asked for).
    struct Hosts {
        // Builds the template under the container and plays the location there.
        std::function<bool(const Engine::TemplateRef&, Engine::Transform* container,
                           CrossPromotionLocation& location, const std::string& analyticsLocation)>
            showAmbient;
        // Hands the location to an ambient player already in the scene.
        std::function<bool(Engine::Component* ambient, CrossPromotionLocation& location,
                           const std::string& analyticsLocation)>
            attachAmbient;
        // Opens the pop-up; `onFinish` runs when it closes.
        std::function<bool(const Engine::TemplateRef&, CrossPromotionLocation& location,
                           const std::string& analyticsLocation, std::function<void()> onFinish)>
            openInterstitial;
        std::function<bool(const Engine::TemplateRef&, CrossPromotionLocation& location,
                           std::function<void()> callback, std::function<void()> failCallback)>
            showBanner;
        std::function<void()> destroyBanner;
    };

    static constexpr const char* AMBIENT_ANALYTICS_LOCATION = "demo_loc";
    static constexpr const char* BOOT_ANALYTICS_LOCATION = "boot";

    // `del` must outlive the display, or be null; `getDelegate` (the scene's interface through
    // a reference that notices its destruction) wins when given.
    void Initialise(IDelegate* del, CrossPromotionManager* crossPromotionManager);
    void Initialise(std::function<IDelegate*()> getDelegate,
                    CrossPromotionManager* crossPromotionManager);
    void SetHosts(Hosts hosts) { m_hosts = std::move(hosts); }

    bool TryShowCrossPromotionAmbient(Engine::Transform* containerTransform) override;
    bool TryShowCrossPromotionAmbient(Engine::Component* ambientBehaviour) override;
    bool TryShowBootPromotionInterstitial(std::function<void()> onFinish) override;

    void ShowCrossPromotionInterstitial(std::function<void()> onFinish,
                                        const std::string& analitycsLocation);
    bool CanShowCrossPromotionInterstitial();
    void OtherInsterstitialShown();
    bool IsCrossPromotionCoolingDown();
    bool CanShowCrossPromotionBanner();
    void ShowCrossPromotionBanner(std::function<void()> callback,
                                  std::function<void()> failCallback);
    void BannerDestroy();

    const std::string& InterstitialLocation() const { return m_crossPromotionInterstitialLocation; }
    const std::string& BootInterstitialLocation() const {
        return m_crossPromotionBootInterstitialLocation;
    }
    const std::string& BannerLocation() const { return m_crossPromotionBannerLocation; }

private:
    IDelegate* Delegate() const { return m_delegate ? m_delegate() : nullptr; }
    bool Reachable() const;
    CrossPromotionLocation* Location(const std::string& name) const;

    std::function<IDelegate*()> m_delegate;
    CrossPromotionManager* m_crossPromotionManager = nullptr;
    std::string m_crossPromotionInterstitialLocation = "Interstitial";
    std::string m_crossPromotionBootInterstitialLocation = "Boot";
    std::string m_crossPromotionBannerLocation = "Banner";
    bool m_bootCrossPromoInterstititalRequested = false;
    bool m_bannerShown = false;
    Hosts m_hosts;
};

}  // namespace ZBCrossPromotion::CrossPromotion
