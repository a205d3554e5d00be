#pragma once

#include "core/Analytics/PlayerPopupSchema.h"
#include "core/UI/UIAnimator.h"
#include "core/Utils/BaseBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"

#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace ZBCore::UI {

// Base of every pop-up: a copy of a packaged template shown over the core
// canvas (its last child, so on top), counted while it lives, announced on
// both hubs, closed with the negative button sound and its "Outro" state.
//
// Life cycle, in order:
//   ShowPopup<T>    the template is copied under the core canvas (its
//                   components' OnCreate and OnEnable run, and its animator
//                   enters its default state, the opening "Intro"); then
//                   CoreEvents.PopupShown, the count goes up,
//                   UIEvents.PopUpShown with the new count, the back key is
//                   heard;
//   Close           the sound; "Outro" when its UIAnimator has it, and when
//                   it ends the closed callback and the object's destruction;
//                   without one, both at once; the analytics record closed
//                   at once;
//   destruction     (however it comes, at the end of the frame) CoreEvents.
//                   PopupClosed, the count goes down, UIEvents.PopUpClosed
//                   with the new count, the back key no longer heard. A pop-up
//                   destroyed without Close never calls its closed callback.
// The closed callback runs at most once. Derived pop-ups override
// OnBehaviourDestroy (calling this one's) for their own destroy step.
class PopUpBase : public Utils::BaseBehaviour {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.UI.PopUpBase";
    static constexpr const char* ANIM_INTRO = "Intro";
    static constexpr const char* ANIM_OUTRO = "Outro";

    // The packaged template at the path, shown as a T; null when the path
    // holds no template (logged, nothing made), there is no core canvas, or
    // the template has no T (logged; the copy is removed again).
    template <class T>
    static T* ShowPopup(std::string_view templatePath, std::function<void()> closedCallback = {}) {
        return ShowPopup<T>(FindTemplate(templatePath), std::move(closedCallback));
    }
    template <class T>
    static T* ShowPopup(const Engine::TemplateRef& templateRef,
                        std::function<void()> closedCallback = {}) {
        return ShowPopup<T>(std::string_view(templateRef.path), std::move(closedCallback));
    }
    // The same for a template object (a template model, or any live object).
    template <class T>
    static T* ShowPopup(const Engine::GameObject* templateObject,
                        std::function<void()> closedCallback = {}) {
        static_assert(std::is_base_of_v<PopUpBase, T>, "ShowPopup<T>: T must be a pop-up");
        return static_cast<T*>(Show(
            templateObject, [](Engine::GameObject& g) -> PopUpBase* { return g.GetComponent<T>(); },
            typeid(T), std::move(closedCallback)));
    }

    void Close();
    // The close button: the analytics record's close type becomes "Close"
    // unless it has one; then Close.
    void OnClosedPopUpPressed();

    static bool IsTherePopupActive() { return s_popupsActive > 0; }
    static int NumPopupsActive() { return s_popupsActive; }

    // Opens the pop-up's analytics record (named by the pop-up's full class
    // name) once; GetSchema gives it, or null when none is open.
    void CreateSchema();
    std::shared_ptr<ZBAnalytics::Analytics::PlayerPopupSchema> GetSchema();

    // Whether the system back key may close it (with no other pop-up open).
    virtual bool AllowHardBackButtonPress() const { return true; }

    UIAnimator* uiAnimator() const { return m_uiAnimator.Get(); }
    int analyticSchemaKey() const { return m_analyticSchemaKey; }

    // Back to no pop-up counted (tests).
    static void Reset() { s_popupsActive = 0; }

protected:
    void OnBehaviourDestroy() override;

private:
    static const Engine::GameObject* FindTemplate(std::string_view templatePath);
    // Copies the template under the canvas and initialises the pop-up `find` gives.
    static PopUpBase* Show(const Engine::GameObject* templateObject,
                           PopUpBase* (*find)(Engine::GameObject&), const std::type_info& type,
                           std::function<void()> closedCallback);

    void InitialiseBase(std::function<void()> closedCallback);
    void HandleBackPressed();
    // The closed callback (once) and the object's destruction.
    void FinishClose();

    std::function<void()> m_closedcallback;
    Engine::Ref<UIAnimator> m_uiAnimator;
    int m_analyticSchemaKey = -1;
    bool m_initialised = false;  // counted and announced
    bool m_closed = false;       // its closing has run

    static inline int s_popupsActive = 0;
};

}  // namespace ZBCore::UI
