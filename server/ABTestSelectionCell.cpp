/*
 * Builds a row of options from a template and keeps at most one of them selected. Each option's
 * press callback leads back to Choose with its index, which updates the stored selection,
 * recolours the options and then tells the handler given to Setup.
 */
#include "server/ABTestSelectionCell.h"

#include "core/Debugger.h"
#include "platform/engine/ComponentRegistry.h"
#include "server/ABTestOptionItem.h"

namespace ZBServer {

void ABTestSelectionCell::RegisterType() {
    Engine::ComponentRegistry::Register<ABTestSelectionCell>(TYPE_NAME)
        .Field("m_optionTemplate", &ABTestSelectionCell::m_optionTemplate)
        .Field("m_testName", &ABTestSelectionCell::m_testName)
        .Field("m_optionRoot", &ABTestSelectionCell::m_optionRoot);
}

void ABTestSelectionCell::Setup(const std::string& testName,
                                const std::vector<std::string>& optionLabels,
                                std::optional<std::size_t> selected, ChosenHandler chosen) {
    if (Engine::UI::Text* name = m_testName.Get()) name->SetPlainText(testName);
    m_chosen = std::move(chosen);
    // Without an option root the options go under the row's own object.
    Engine::GameObject* root = m_optionRoot.Get() ? m_optionRoot.Get() : &gameObject();
    for (std::size_t i = 0; i < optionLabels.size(); ++i) {
        Engine::GameObject* made = m_optionTemplate.Instantiate(root);
        ABTestOptionItem* option = made ? made->GetComponent<ABTestOptionItem>() : nullptr;
        if (!option) {
            ZBCore::Debugger::Warning("A/B selection: the option template \"" +
                                          m_optionTemplate.path + "\" gives no option; " +
                                          testName + " shows none",
                                      SharedSystems::SERVER);
            if (made) Engine::GameObject::Destroy(made);
            // Stopping at the first failure, instead of skipping one, keeps positions in m_options
            // equal to label indices.
            break;
        }
        // The index is captured by value, so each option keeps its own number after the loop moves
        // on.
        option->Setup(optionLabels[i], [this, i] { Choose(i); });
        m_options.emplace_back(option);
    }
    // An already chosen group is marked directly, not through Choose, so the handler is not called
    // for it. An index without an option leaves the row unselected.
    if (selected && *selected < m_options.size()) {
        m_selected = selected;
        if (ABTestOptionItem* option = m_options[*selected].Get()) option->SetSelected(true);
    }
}

void ABTestSelectionCell::Choose(std::size_t groupIndex) {
    if (groupIndex >= m_options.size()) return;
    m_selected = groupIndex;
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        if (ABTestOptionItem* option = m_options[i].Get()) option->SetSelected(i == groupIndex);
    }
    // The handler runs last, so it already sees the new choice through GetSelected.
    if (m_chosen) m_chosen(groupIndex);
}

std::string ABTestSelectionCell::GetTestName() const {
    const Engine::UI::Text* name = m_testName.Get();
    return name ? name->text() : std::string();
}

std::vector<ABTestOptionItem*> ABTestSelectionCell::GetOptions() const {
    std::vector<ABTestOptionItem*> options;
    for (const Engine::Ref<ABTestOptionItem>& option : m_options) {
        // Options that no longer exist are left out, so a position in this list can differ from
        // the group index.
        if (ABTestOptionItem* live = option.Get()) options.push_back(live);
    }
    return options;
}

}  // namespace ZBServer
