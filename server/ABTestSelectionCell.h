#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"
#include "platform/ui/Text.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ZBServer {

class ABTestOptionItem;

// One test's row on the A/B selection screen: the test's id and one option a group, of which
// at most one is chosen. Pressing an option chooses it and tells the screen.
class ABTestSelectionCell : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBServer.ABTestSelectionCell";
    static void RegisterType();

    // Called with the index of the group chosen.
    using ChosenHandler = std::function<void(std::size_t groupIndex)>;

    // Makes one option from the option template (under the option root) for each label;
    // `selected` marks the one already chosen, if any.
    void Setup(const std::string& testName, const std::vector<std::string>& optionLabels,
               std::optional<std::size_t> selected, ChosenHandler chosen);
    // Marks the option chosen and tells the handler; an index past the options does nothing.
    void Choose(std::size_t groupIndex);

    std::string GetTestName() const;
    std::vector<ABTestOptionItem*> GetOptions() const;
    std::optional<std::size_t> GetSelected() const { return m_selected; }

private:
    Engine::TemplateRef m_optionTemplate;
    Engine::Ref<Engine::UI::Text> m_testName;
    Engine::Ref<Engine::GameObject> m_optionRoot;
    std::vector<Engine::Ref<ABTestOptionItem>> m_options;
    std::optional<std::size_t> m_selected;
    ChosenHandler m_chosen;
};

}  // namespace ZBServer
