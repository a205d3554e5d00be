#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "services/promotion/CrossPromotion.h"

#include <string>
#include <vector>

namespace ZBCrossPromotion::UI {

// An in-scene promotion: plays the "Ambient" location's ads one after another on the player
// of its own object, once the location's gates (boots, time since start-up) let it. Enabled
// again, it asks the display for the location and goes on with the rotation. A tap opens the
// ad's link and is reported with the analytics location. The objects switched with the
// promotion (m_visualDependencies) are named in its template.
class CrossPromotionAmbient : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBCrossPromotion.UI.CrossPromotionAmbient";
    static constexpr const char* CLICK_EVENT = "ambient_video_clicked";
    static void RegisterType();

    using Location = CrossPromotion::Location;

    // `dependencies` join those the template names (until the player has them).
    void Init(Location* crossPromoLocation, std::string analyticsLocation,
              std::vector<VisualDependency> dependencies);
    // Hides the player, then plays when the gates let it.
    void Init();
    void PressedButton();

    void OnEnable() override;
    void OnFirstFrame() override;

    CrossPromotion* player() const { return m_crossPromotion.Get(); }
    const std::string& analyticsLocation() const { return m_analyticsLocation; }

    std::vector<VisualDependency> m_visualDependencies;  // set by the template

private:
    Engine::Ref<CrossPromotion> m_crossPromotion;
    Location* m_crossPromoLocation = nullptr;
    std::string m_analyticsLocation;
    bool m_started = false;
    bool m_handedOver = false;  // the player has the location
};

}  // namespace ZBCrossPromotion::UI
