/*
 * Supplies the callbacks through which the promotion display puts ads on screen, and registers the
 * component types that templates name. The callbacks that make something return false when nothing
 * could be shown. Otherwise they pass the location to the component's Init, which has to happen
 * before that component can play. The ambient and banner callbacks build their copies through one
 * helper, while the pop-up comes from the pop-up base class. The two banner callbacks share a
 * reference to the banner last made.
 */
#include "services/promotion/CrossPromotionHosts.h"

#include "core/UI/LoadingSpinnerWidget.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "services/promotion/CrossPromotionAmbient.h"
#include "services/promotion/CrossPromotionBanner.h"
#include "services/promotion/CrossPromotionInterstitialPopup.h"
#include "services/promotion/CrossPromotionLocation.h"

#include <memory>

// {"show": true, "gameObject": {"ref": "Path/To/Object"}}: an object of the template.
template <>
struct Engine::FieldCodec<ZBCrossPromotion::UI::VisualDependency>
    : Engine::DataFieldCodec<ZBCrossPromotion::UI::VisualDependency> {};

namespace ZBCrossPromotion::UI {

namespace {

constexpr const char* LOG = "cross-promotion";
using Display = ZBCrossPromotion::CrossPromotion::CrossPromotionDisplay;
using ZBCrossPromotion::CrossPromotion::CrossPromotionLocation;

// Instantiates the template and looks for T on the copy's own object. Null means either that no
// copy was made or that the copy lacked T; only the second case is logged here. T must provide
// TYPE_NAME for that message.
template <class T>
T* Build(const Engine::TemplateRef& prefab, Engine::GameObject* parent) {
    Engine::GameObject* copy = prefab.Instantiate(parent);
    if (!copy) return nullptr;
    if (auto* found = copy->GetComponent<T>()) return found;
    Platform::Log::Warning(LOG, "template \"{}\" has no {}", prefab.path, T::TYPE_NAME);
    // Without this the copy would stay under the parent with no owner, since the caller only
    // receives null.
    Engine::GameObject::Destroy(copy);
    return nullptr;
}

}  // namespace

Display::Hosts CrossPromotionHosts::Make() {
    Display::Hosts hosts;
    hosts.showAmbient = [](const Engine::TemplateRef& prefab, Engine::Transform* container,
                           CrossPromotionLocation& location, const std::string& analytics) {
        // A null container is passed on as a null parent, not treated as a refusal.
        auto* ambient =
            Build<CrossPromotionAmbient>(prefab, container ? &container->gameObject() : nullptr);
        if (!ambient) return false;
        ambient->Init(&location, analytics, {});
        return true;
    };
    hosts.attachAmbient = [](Engine::Component* component, CrossPromotionLocation& location,
                             const std::string& analytics) {
        // The component already exists, so nothing is built. The cast gives null for a null
        // component as well as for one of another type, and the object is left in place because
        // this callback did not create it.
        auto* ambient = dynamic_cast<CrossPromotionAmbient*>(component);
        if (!ambient) return false;
        ambient->Init(&location, analytics, {});
        return true;
    };
    hosts.openInterstitial = [](const Engine::TemplateRef& prefab, CrossPromotionLocation& location,
                                const std::string& analytics, std::function<void()> onFinish) {
        // The finish callback goes to the pop-up base, not to Init. Init has to run before the
        // pop-up's first frame, because OnFirstFrame closes a pop-up that has no player yet.
        auto* popup = ZBCore::UI::PopUpBase::ShowPopup<CrossPromotionInterstitialPopup>(
            prefab, std::move(onFinish));
        if (!popup) return false;
        popup->Init(&location, analytics);
        return true;
    };
    // Held by shared pointer because both banner lambdas outlive this function and must see the
    // same slot. Copies of the returned hosts share it too, while another call to Make gets its
    // own.
    auto banner = std::make_shared<Engine::Ref<Engine::GameObject>>();
    hosts.showBanner = [banner](const Engine::TemplateRef& prefab, CrossPromotionLocation& location,
                                std::function<void()> callback,
                                std::function<void()> failCallback) {
        auto* core = ZBCore::Ziroduzi::Core();
        Engine::Component* canvas = core ? core->GetCanvas().Get() : nullptr;
        // On this return and the next neither callback has been run or handed on, so the false
        // result is the only sign of failure.
        if (!canvas) return false;
        auto* made = Build<CrossPromotionBanner>(prefab, &canvas->gameObject());
        if (!made) return false;
        made->Init(&location, std::move(callback), std::move(failCallback));
        *banner = &made->gameObject();
        return true;
    };
    // The slot is emptied after the destroy, so a second call, or one before a banner was shown,
    // finds nothing and does no harm.
    hosts.destroyBanner = [banner] {
        if (auto* object = banner->Get()) Engine::GameObject::Destroy(object);
        *banner = nullptr;
    };
    return hosts;
}

void CrossPromotionHosts::RegisterTypes() {
    CrossPromotion::RegisterType();
    CrossPromotionAmbient::RegisterType();
    CrossPromotionBanner::RegisterType();
    CrossPromotionInterstitialPopup::RegisterType();
}

// The strings are the names templates use, so renaming one breaks the templates that hold it, even
// if the C++ member keeps its name.
void CrossPromotion::RegisterType() {
    Engine::ComponentRegistry::Register<CrossPromotion>(TYPE_NAME)
        .Field("m_image", &CrossPromotion::m_image)
        .Field("m_visualContainer", &CrossPromotion::m_visualContainer)
        .Field("m_loadingSpinner", &CrossPromotion::m_loadingSpinner)
        .Method("PressedAdd", &CrossPromotion::PressedAdd);
}

void CrossPromotionAmbient::RegisterType() {
    // VisualDependency is plain data, not a component. Its field codec is specialised at the top
    // of the file so that m_visualDependencies below can be read.
    Engine::ComponentRegistry::RegisterData<VisualDependency>(
        "ZBCrossPromotion.UI.VisualDependency")
        .Field("show", &VisualDependency::show)
        .Field("gameObject", &VisualDependency::gameObject);
    Engine::ComponentRegistry::Register<CrossPromotionAmbient>(TYPE_NAME)
        .Field("m_visualDependencies", &CrossPromotionAmbient::m_visualDependencies)
        .Method("PressedButton", &CrossPromotionAmbient::PressedButton);
}

void CrossPromotionBanner::RegisterType() {
    Engine::ComponentRegistry::Register<CrossPromotionBanner>(TYPE_NAME).Method(
        "PressedButton", &CrossPromotionBanner::PressedButton);
}

// Close is inherited, yet it is registered under this type so it can be reached by name like the
// two press handlers.
void CrossPromotionInterstitialPopup::RegisterType() {
    Engine::ComponentRegistry::Register<CrossPromotionInterstitialPopup>(TYPE_NAME)
        .Field("m_closeButtonTimerText", &CrossPromotionInterstitialPopup::m_closeButtonTimerText)
        .Field("m_closeButtonIconObject", &CrossPromotionInterstitialPopup::m_closeButtonIconObject)
        .Field("m_closeButtonTimerObject",
               &CrossPromotionInterstitialPopup::m_closeButtonTimerObject)
        .Method("PressedAdd", &CrossPromotionInterstitialPopup::PressedAdd)
        .Method("PressedX", &CrossPromotionInterstitialPopup::PressedX)
        .Method("Close", &CrossPromotionInterstitialPopup::Close);
}

}  // namespace ZBCrossPromotion::UI
