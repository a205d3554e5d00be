#pragma once

#include <functional>

namespace Engine {
class Component;
class Transform;
}  // namespace Engine

namespace ZBCore::Services {

// The promotion bid manager, created before the ads manager and handed to it.
class IXPromoManager {
public:
    virtual ~IXPromoManager() = default;
};

// The location-based promotion manager: the cross-promotion access only holds it.
class ICrossPromotionManager {
public:
    virtual ~ICrossPromotionManager() = default;
};

// What the core asks of the location-based promotion display.
class ICrossPromotionDisplay {
public:
    virtual ~ICrossPromotionDisplay() = default;
    virtual bool TryShowCrossPromotionAmbient(Engine::Transform* containerTransform) = 0;
    // `ambientBehaviour`: the toolkit's ambient component asking for one.
    virtual bool TryShowCrossPromotionAmbient(Engine::Component* ambientBehaviour) = 0;
    virtual bool TryShowBootPromotionInterstitial(std::function<void()> onFinish) = 0;
};

}  // namespace ZBCore::Services
