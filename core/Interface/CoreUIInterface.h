/*
 * Serves as the core UI's delegate by handing out the references it stores. It is both a component
 * and an IDelegate, so code that takes the delegate need not know this class. The getters return
 * copies and check nothing; a caller has to handle an unset one.
 */
#pragma once

#include "core/UI/CoreUI.h"
#include "platform/engine/Component.h"

namespace ZBCore::Interface {

// Editor-set templates and canvas of the core UI.
class CoreUIInterface : public Engine::Component, public CoreUI::IDelegate {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.Interface.CoreUIInterface";
    static void RegisterType();

    Engine::TemplateRef GetInfoPopUp() const override { return m_prefabInfoPopUp; }
    Engine::TemplateRef GetForceConnectionPopUp() const override {
        return m_prefabForceConnectionPopUp;
    }
    // Typed as a plain Component, so a caller that needs the canvas's own type must convert it.
    Engine::Ref<Engine::Component> GetCanvas() const override { return m_canvas; }
    Engine::TemplateRef GetIDFAPopUp() const override { return m_prefabIDFA; }
    Engine::TemplateRef GetZembraIDFAPopUp() const override { return m_prefabZembraIDFA; }

protected:
    Engine::TemplateRef m_prefabInfoPopUp;
    Engine::TemplateRef m_prefabForceConnectionPopUp;
    Engine::TemplateRef m_prefabIDFA;
    Engine::TemplateRef m_prefabZembraIDFA;
    Engine::Ref<Engine::Component> m_canvas;  // the core canvas
};

}  // namespace ZBCore::Interface
