#pragma once

#include "platform/engine/Component.h"

#include <string>
#include <vector>

// Shows the localised text of a key on whatever text component its object
// carries: the plain UI text first, else the text renderer's screen-space
// then world-space text. A key the current table lacks leaves the text as it
// is (the localisation's placeholder for a missing key is never shown), and
// the same key is looked up only once.
class UITextLookup final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "UITextLookup";
    static void RegisterType();

    // Told after a looked-up text was set.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void OnTextLocalised() = 0;
    };

    // The text kinds it sets, in the order it tries them.
    static const std::vector<std::string> SUPPORTED_TEXT_COMPONENTS;

    void OnCreate() override { LookupText(); }

    void SetDelegate(IDelegate* delegate) { m_delegate = delegate; }
    void SetText(std::string key);
    void LookupText();
    void SetLocalisedText(const std::string& value);

    const std::string& stringKey() const { return m_stringKey; }

private:
    std::string m_stringKey;
    std::string m_prevStringKey;
    IDelegate* m_delegate = nullptr;
};
