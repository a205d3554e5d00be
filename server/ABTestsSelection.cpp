/*
 * Fills a popup with one row per test and passes each choice on to the caller. Show opens the
 * popup and hands the rows to Setup, which builds the cells and ties each one's handler to the
 * caller's. After the rows are built, and again after every choice, the progress text is recounted
 * from the cells themselves, so no separate tally has to be kept in step.
 */
#include "server/ABTestsSelection.h"

#include "core/Debugger.h"
#include "platform/engine/ComponentRegistry.h"
#include "server/ABTestSelectionCell.h"

#include <fmt/format.h>

#include <algorithm>

namespace ZBServer {

void ABTestsSelection::RegisterType() {
    Engine::ComponentRegistry::Register<ABTestsSelection>(TYPE_NAME)
        .Field("m_cellTemplate", &ABTestsSelection::m_cellTemplate)
        .Field("m_cellContainer", &ABTestsSelection::m_cellContainer)
        .Field("m_analyticsRecordingText", &ABTestsSelection::m_analyticsRecordingText)
        .Field("m_analyticsRecordingBackground", &ABTestsSelection::m_analyticsRecordingBackground)
        .Field("m_doneButton", &ABTestsSelection::m_doneButton)
        .Field("m_actionText", &ABTestsSelection::m_actionText)
        .Field("m_buttonGroup", &ABTestsSelection::m_buttonGroup)
        .Method("OnDonePressed", &ABTestsSelection::OnDonePressed)
        .Method("Close", &ABTestsSelection::Close);
}

ABTestsSelection* ABTestsSelection::Show(const Engine::TemplateRef& screen, std::vector<Row> rows,
                                         ChooseHandler choose, std::function<void()> closed) {
    ABTestsSelection* shown = ShowPopup<ABTestsSelection>(screen, std::move(closed));
    // A popup that could not be shown gives null, which is returned to the caller without any
    // setup.
    if (shown) shown->Setup(std::move(rows), std::move(choose));
    return shown;
}

void ABTestsSelection::Setup(std::vector<Row> rows, ChooseHandler choose) {
    m_choose = std::move(choose);
    // Rows go under this screen's own object when no container is set.
    Engine::GameObject* container = m_cellContainer.Get() ? m_cellContainer.Get() : &gameObject();
    for (Row& row : rows) {
        Engine::GameObject* made = m_cellTemplate.Instantiate(container);
        ABTestSelectionCell* cell = made ? made->GetComponent<ABTestSelectionCell>() : nullptr;
        if (!cell) {
            ZBCore::Debugger::Warning("A/B selection: the cell template \"" + m_cellTemplate.path +
                                          "\" gives no row; the screen lists no tests",
                                      SharedSystems::SERVER);
            if (made) Engine::GameObject::Destroy(made);
            // Every row uses the same template, so one failure ends the loop and the warning is
            // given once.
            break;
        }
        // The handler captures its own copy of the id, because the rows are gone once Setup
        // returns and presses come later.
        const std::string testID = row.testID;
        cell->Setup(testID, row.optionLabels, row.selected, [this, testID](std::size_t index) {
            if (m_choose) m_choose(testID, index);
            // The cell has stored its selection before calling this handler, so the recount
            // includes the choice just made.
            ShowProgress();
        });
        m_cells.emplace_back(cell);
    }
    // Testers are players like any other: their sessions count in the analytics.
    if (Engine::UI::Text* text = m_analyticsRecordingText.Get())
        text->SetPlainText("Analytics are recorded for this player");
    // Counting after the loop takes in rows that arrived with a group already selected.
    ShowProgress();
}

void ABTestsSelection::ShowProgress() {
    // Counts the cells that still exist and have a selection. With three rows and one chosen, the
    // text reads "(1 of 3)"; when the last is chosen, the count equals the number of cells and the
    // text changes to the Done prompt.
    const std::size_t chosen = static_cast<std::size_t>(std::count_if(
        m_cells.begin(), m_cells.end(), [](const Engine::Ref<ABTestSelectionCell>& c) {
            return c.Get() && c.Get()->GetSelected().has_value();
        }));
    Engine::UI::Text* action = m_actionText.Get();
    if (!action) return;
    if (chosen == m_cells.size())
        action->SetPlainText("Every test has a group. Press Done to start.");
    else
        action->SetPlainText(
            fmt::format("Pick a group for each test ({} of {}). Tests left open are drawn.", chosen,
                        m_cells.size()));
}

void ABTestsSelection::OnDonePressed() {
    // The button is switched off before closing, so that it takes no second press while the popup
    // goes away. Done does not require a choice in every row.
    if (Engine::UI::Button* done = m_doneButton.Get()) done->SetInteractable(false);
    Close();
}

std::vector<ABTestSelectionCell*> ABTestsSelection::GetCells() const {
    std::vector<ABTestSelectionCell*> cells;
    for (const Engine::Ref<ABTestSelectionCell>& cell : m_cells) {
        // Cells that no longer exist are skipped, so the list can be shorter than the rows made.
        if (ABTestSelectionCell* live = cell.Get()) cells.push_back(live);
    }
    return cells;
}

}  // namespace ZBServer
