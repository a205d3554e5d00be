#pragma once

#include "core/UI/PopUpBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ZBServer {

class ABTestSelectionCell;

// The testers' screen for forcing client A/B groups, shown before the player is created: one
// row a test, one option a group. Each choice is handed on at once; the done button closes the
// screen, and the closed callback lets the player's creation go ahead with what was chosen
// (tests left unchosen are drawn as usual). Life cycle as PopUpBase's.
class ABTestsSelection : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBServer.ABTestsSelection";
    static void RegisterType();

    // A test as the screen shows it.
    struct Row {
        std::string testID;
        std::vector<std::string> optionLabels;
        std::optional<std::size_t> selected;  // the group already stored
    };
    using ChooseHandler = std::function<void(const std::string& testID, std::size_t groupIndex)>;

    // The template shown over the core canvas with these rows; null when it cannot be shown
    // (PopUpBase logs why).
    static ABTestsSelection* Show(const Engine::TemplateRef& screen, std::vector<Row> rows,
                                  ChooseHandler choose, std::function<void()> closed);

    void Setup(std::vector<Row> rows, ChooseHandler choose);
    // Bound to the done button.
    void OnDonePressed();

    std::vector<ABTestSelectionCell*> GetCells() const;
    Engine::UI::Button* GetDoneButton() const { return m_doneButton.Get(); }

private:
    void ShowProgress();

    Engine::TemplateRef m_cellTemplate;
    Engine::Ref<Engine::GameObject> m_cellContainer;
    Engine::Ref<Engine::UI::Text> m_analyticsRecordingText;
    Engine::Ref<Engine::UI::Image> m_analyticsRecordingBackground;
    Engine::Ref<Engine::UI::Button> m_doneButton;
    Engine::Ref<Engine::UI::Text> m_actionText;
    Engine::Ref<Engine::GameObject> m_buttonGroup;

    std::vector<Engine::Ref<ABTestSelectionCell>> m_cells;
    ChooseHandler m_choose;
};

}  // namespace ZBServer
