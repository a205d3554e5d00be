/*
 * Shows the ranking in two ways: one widget builds its rows a single time, the other refills
 * existing rows whenever RankingChanged is raised. Both read Ranking's list in the order it has at
 * that moment and hand the list index to RankingCell::Init as the position.
 */
#include "gameplay/economy/RankingWidget.h"

#include "gameplay/economy/RankedPlayer.h"
#include "gameplay/economy/Ranking.h"
#include "gameplay/economy/RealTimeRankingWidget.h"
#include "platform/engine/GameObject.h"

namespace ZBGameplay {

using ZBCore::Events::SubscriberId;

void RankingWidget::OnFirstFrame() {
    const RankingCell* model = m_cellModel.Get();
    Engine::UI::VerticalLayoutGroup* layout = m_layout.Get();
    if (!model || !layout) return;
    // A copy of the list: making cells runs their components' creation.
    const std::vector<RankedPlayer*> players = Ranking::RankedPlayers();
    int position = 0;
    for (const RankedPlayer* player : players) {
        if (RankingCell* cell = Engine::GameObject::Instantiate(*model, &layout->gameObject())) {
            cell->gameObject().SetActive(true);
            cell->Init(*player, position);
        }
        // Counts on even when no cell was made, so the later rows still show their true places.
        ++position;
    }
}

void RealTimeRankingWidget::OnCreate() {
    // The callback captures this, so OnDestroy must unsubscribe with the same key before the
    // widget is gone.
    Ranking::RankingChanged.Subscribe(SubscriberId::Key(this), [this] { UpdateScore(); });
    // Fills the rows now, because the event comes only with a later change.
    UpdateScore();
}

void RealTimeRankingWidget::OnDestroy() {
    Ranking::RankingChanged.Unsubscribe(SubscriberId::Key(this));
}

void RealTimeRankingWidget::UpdateScore() {
    const std::vector<RankedPlayer*>& ranking = Ranking::RankedPlayers();
    bool localShown = false;
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        RankingCell* row = m_elements[i].Get();
        // An empty row reference still uses up its index: if row 1 is missing, row 2 shows the
        // player at index 2, not the one at index 1.
        if (!row) continue;
        const bool shown = i < ranking.size();
        row->gameObject().SetActive(shown);
        if (!shown) continue;
        row->Init(*ranking[i], static_cast<int>(i));
        localShown = localShown || ranking[i]->IsLocalPlayer();
    }
    RankingCell* extra = m_extraElement.Get();
    if (!extra) return;
    if (localShown) {
        extra->gameObject().SetActive(false);
        return;
    }
    const RankedPlayer* local = nullptr;
    std::size_t localPosition = 0;
    // The search starts just past the fixed rows. With 5 rows and the local player at index 7, the
    // extra row gets position 7 and shows place 8.
    for (std::size_t i = m_elements.size(); i < ranking.size(); ++i) {
        if (ranking[i]->IsLocalPlayer()) {
            local = ranking[i];
            localPosition = i;
        }
    }
    extra->gameObject().SetActive(true);
    if (local) extra->Init(*local, static_cast<int>(localPosition));
}

}  // namespace ZBGameplay
