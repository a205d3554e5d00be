#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"

#include <functional>
#include <optional>
#include <string>

namespace Engine {
class Component;
}

namespace ZBCore {

// The core canvas and the information pop-up.
class CoreUI {
public:
    // Hands the core its pop-up templates and canvas (the core-UI interface object).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual Engine::TemplateRef GetInfoPopUp() const = 0;
        virtual Engine::Ref<Engine::Component> GetCanvas() const = 0;
        virtual Engine::TemplateRef GetForceConnectionPopUp() const = 0;
        virtual Engine::TemplateRef GetIDFAPopUp() const = 0;
        virtual Engine::TemplateRef GetZembraIDFAPopUp() const = 0;
    };

    void SetDelegate(Engine::Ref<IDelegate> del) { m_delegate = std::move(del); }
    IDelegate* GetDelegate() const { return m_delegate.Get(); }

    // Shows the delegate's information pop-up with the closed callback and,
    // when given and not empty, that body text. Without a delegate nothing
    // is shown and the callback is never called.
    void ShowInfoPopUp(std::function<void()> closedCallback,
                       std::optional<std::string> overrideBodyText = std::nullopt);
    // The delegate's canvas; null without a delegate.
    Engine::Ref<Engine::Component> GetCanvas() const;

private:
    Engine::Ref<IDelegate> m_delegate;
};

}  // namespace ZBCore
