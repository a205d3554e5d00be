/*
 * Tests scores with their best values, and a ranking of players, together with the widgets that
 * show both. A best score is kept per placement, once in the device preferences and once for the
 * running session; UpdateScores() takes the current score into both and resets it. Changes of
 * points only mark the ranking, and the sort and its event come with the next frame, so ranking
 * tests call host.Step() before they read the order. Widget fields refer to child objects by path,
 * so the fixtures create those children first and activate the widget last.
 */
#include "../GameplayTestSupport.h"
#include "../ToolkitTestSupport.h"

#include "core/Localisation/TextManager.h"
#include "gameplay/economy/RankedPlayer.h"
#include "gameplay/economy/Ranking.h"
#include "gameplay/economy/RankingCell.h"
#include "gameplay/economy/RankingWidget.h"
#include "gameplay/economy/RealTimeRankingWidget.h"
#include "gameplay/economy/ScoreManager.h"
#include "gameplay/economy/ScoreWidget.h"
#include "platform/device/Prefs.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <ostream>

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ZBCore::Events::SubscriberId;
using ZBGameplay::RankedPlayer;
using ZBGameplay::Ranking;
using ZBGameplay::RankingCell;
using ZBGameplay::RankingWidget;
using ZBGameplay::RealTimeRankingWidget;
using ZBGameplay::ScoreManager;
using ZBGameplay::ScoreWidget;

// ---- score

class ScoreTest : public ToolkitTest::ToolkitFixture {
protected:
    ScoreManager& Scores() { return *ScoreManager::Instance(); }

    // A game-over widget with its texts and tags, started.
    ScoreWidget& GameOverWidget(bool useUpdatedRecords = false) {
        // The child names must match the paths in the field text below, or the references are not
        // found. The object stays inactive until the fields are set.
        Engine::GameObject* root = Engine::GameObject::Create("GameOver");
        root->SetActive(false);
        for (const char* name : {"Score", "Best", "Session"})
            Engine::GameObject::Create(name, root)->AddComponent<Engine::UI::Text>();
        for (const char* name : {"BestTag", "DailyTag", "Plain", "NotSessionBest"})
            Engine::GameObject::Create(name, root);
        auto* widget = root->AddComponent<ScoreWidget>();
        EXPECT_TRUE(GameplayTest::SetFields(*widget,
                                            std::string(R"({"m_where": 2, "m_suffix": " pts",
                "m_score": {"ref": "GameOver/Score"}, "m_bestScore": {"ref": "GameOver/Best"},
                "m_sessionBestScore": {"ref": "GameOver/Session"},
                "m_bestTag": {"ref": "GameOver/BestTag"},
                "m_dailyBestTag": {"ref": "GameOver/DailyTag"},
                "m_toDisableOnBest": [{"ref": "GameOver/Plain"}],
                "m_toDisableOnSessionBest": [{"ref": "GameOver/NotSessionBest"}],
                "m_useUpdatedRecords": )") + (useUpdatedRecords ? "true}" : "false}"),
                                            {root}));
        root->SetActive(true);
        // Starting the widget in this mode also does the work of UpdateScores(): it reads the
        // bests, decides which tags to show and keeps the score. A test must therefore set the
        // score before it calls this function.
        host.Step();
        m_gameOver = root;
        return *widget;
    }
    std::string Text(const char* child) {
        return m_gameOver->transform()
            .Find(child)
            ->gameObject()
            .GetComponent<Engine::UI::Text>()
            ->text();
    }
    bool Shown(const char* child) {
        return m_gameOver->transform().Find(child)->gameObject().activeSelf();
    }
    // Root of the widget made last. It is null until a widget function has run, and Text() and
    // Shown() need it.
    Engine::GameObject* m_gameOver = nullptr;
};

TEST_F(ScoreTest, ABestScoreIsStoredUnderItsPlacementAndSurvivesARestart) {
    EXPECT_EQ(Scores().Placement(), "Detaulf");
    EXPECT_EQ(Scores().BestScore(), 0);
    Scores().AddScore(30);
    Scores().AddScore(20);
    EXPECT_EQ(Scores().Score(), 50);
    Scores().UpdateScores();
    EXPECT_EQ(Scores().Score(), 0);
    // The placement name is part of the stored key, so changing the default name would lose the
    // bests already stored under it.
    EXPECT_EQ(Platform::Prefs::GetInt("bestScoreDetaulf", -1), 50);
    EXPECT_EQ(Scores().BestSessionScore(), 50);

    Restart();
    EXPECT_EQ(Scores().BestScore(), 50);
    EXPECT_EQ(Scores().BestSessionScore(), 0);  // this run's bests start empty
}

TEST_F(ScoreTest, PlacementsKeepTheirOwnBests) {
    Scores().SetScore(40);
    Scores().UpdateScores();
    int placementChanges = 0;
    ScoreManager::PlacementChanged.Subscribe(SubscriberId::Key(this),
                                             [&placementChanges] { ++placementChanges; });
    Scores().ChangePlacement("Hard");
    // The second call names the placement already in use and raises nothing.
    Scores().ChangePlacement("Hard");
    EXPECT_EQ(placementChanges, 1);
    EXPECT_EQ(Scores().BestScore(), 0);
    EXPECT_EQ(Scores().GetBestScore(std::string("Detaulf")), 40);
    EXPECT_EQ(Scores().Placement(), "Hard");  // asking did not switch
    Scores().SetScore(7);
    Scores().UpdateScores();
    Scores().ChangePlacement("Detaulf");
    EXPECT_EQ(Scores().BestScore(), 40);
    // Session bests are kept by placement too: the 7 scored under Hard does not replace the 40.
    EXPECT_EQ(Scores().BestSessionScore(), 40);
    EXPECT_EQ(Scores().GetBestScore(std::string("Hard")), 7);
    EXPECT_EQ(Scores().GetBestScore(), 40);
}

TEST_F(ScoreTest, SetScoreAnnouncesOnlyAChange) {
    std::vector<int> scores;
    ScoreManager::ScoreChanged.Subscribe(SubscriberId::Key(this),
                                         [&scores](std::int32_t s) { scores.push_back(s); });
    Scores().SetScore(5);
    Scores().SetScore(5);
    // AddScore() raises the event even when nothing is added, which gives the second 5; the
    // repeated SetScore(5) gives none.
    Scores().AddScore(0);
    EXPECT_THAT(scores, ElementsAre(5, 5));
}

TEST_F(ScoreTest, AGameOverWithANewRecordShowsTheBestTag) {
    Scores().SetScore(10);
    Scores().UpdateScores();
    Scores().SetScore(25);
    GameOverWidget();
    // 25 beats both the stored best and the session best of 10. The overall record wins, so the
    // daily tag stays hidden, and the objects of both disable lists are switched off.
    EXPECT_TRUE(Shown("BestTag"));
    EXPECT_FALSE(Shown("DailyTag"));
    EXPECT_FALSE(Shown("Plain"));
    EXPECT_FALSE(Shown("NotSessionBest"));
    EXPECT_EQ(Text("Score"), "25 pts");
    EXPECT_EQ(Text("Best"), "10 pts");  // as read, before the record was kept
    EXPECT_EQ(Text("Session"), "10 pts");
    EXPECT_EQ(Scores().BestScore(), 25);
}

TEST_F(ScoreTest, AScoreEqualToTheBestIsNoRecord) {
    Scores().SetScore(30);
    Scores().UpdateScores();
    Restart();  // a new run: no session best yet
    Scores().SetScore(30);
    // The comparison is strict: 30 against a stored best of 30 is no record, but it does beat the
    // session best, which the restart emptied.
    GameOverWidget(true);
    EXPECT_FALSE(Shown("BestTag"));
    EXPECT_TRUE(Shown("DailyTag"));  // beats this run's best (0)
    EXPECT_TRUE(Shown("Plain"));
    EXPECT_FALSE(Shown("NotSessionBest"));
    EXPECT_EQ(Text("Best"), "30 pts");

    // The first widget reset the score when it kept it, so it has to be set again. The old object
    // is destroyed, and a step run, before another of the same name is built.
    Scores().SetScore(30);
    Engine::GameObject::Destroy(m_gameOver);
    host.Step();
    GameOverWidget();  // equals the session best now: no daily best either
    EXPECT_FALSE(Shown("BestTag"));
    EXPECT_FALSE(Shown("DailyTag"));
    EXPECT_TRUE(Shown("NotSessionBest"));
}

// The start and game screens: the score text starts at 0 and the bests are the manager's.
struct ScreenCase {
    const char* name;
    ScoreWidget::TYPE where;
    bool followsTheScore;  // a score change rewrites the score text
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class ScoreScreenTest : public ScoreTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    // A widget of that screen with its three texts, started.
    ScoreWidget& ScreenWidget(ScoreWidget::TYPE where) {
        Engine::GameObject* root = Engine::GameObject::Create("Screen");
        root->SetActive(false);
        for (const char* name : {"Score", "Best", "Session"})
            Engine::GameObject::Create(name, root)->AddComponent<Engine::UI::Text>();
        auto* widget = root->AddComponent<ScoreWidget>();
        EXPECT_TRUE(GameplayTest::SetFields(
            *widget, R"({"m_where": )" + std::to_string(where) + R"(, "m_suffix": "!",
                "m_score": {"ref": "Screen/Score"}, "m_bestScore": {"ref": "Screen/Best"},
                "m_sessionBestScore": {"ref": "Screen/Session"}})",
            {root}));
        root->SetActive(true);
        host.Step();
        // Kept in the same field as the game-over widget, so that Text() works for these screens
        // as well.
        m_gameOver = root;
        return *widget;
    }
};

TEST_P(ScoreScreenTest, ShowsZeroAndTheBestsAndFollowsTheScoreOnlyInGame) {
    const ScreenCase& c = GetParam();
    Scores().SetScore(40);
    Scores().UpdateScores();  // best 40, session best 40
    Restart();                // stored best 40, no session best
    Scores().SetScore(15);
    Scores().UpdateScores();  // session best 15
    Scores().SetScore(9);     // a run under way

    ScoreWidget& widget = ScreenWidget(c.where);
    // The score text starts at 0 although the running score is already 9. Only a later change
    // writes it, and only on the game screen, where 9 + 3 shows as 12.
    EXPECT_EQ(Text("Score"), "0!");
    EXPECT_EQ(Text("Best"), "40!");
    EXPECT_EQ(Text("Session"), "15!");

    Scores().AddScore(3);
    EXPECT_EQ(Text("Score"), c.followsTheScore ? "12!" : "0!");

    // A placement change fills it again, from the new placement's bests.
    Scores().ChangePlacement("Hard");
    EXPECT_EQ(Text("Score"), "0!");
    EXPECT_EQ(Text("Best"), "0!");
    EXPECT_EQ(Text("Session"), "0!");

    // Shown again, it fills itself again.
    Scores().ChangePlacement("Detaulf");
    widget.gameObject().SetActive(false);
    Scores().SetScore(50);
    Scores().UpdateScores();
    widget.gameObject().SetActive(true);
    EXPECT_EQ(Text("Best"), "50!");
    EXPECT_EQ(Text("Session"), "50!");

    // Gone, it hears nothing more.
    Engine::GameObject::Destroy(&widget.gameObject());
    host.Step();
    // Counts of 0 need the widget to have removed both of its subscriptions; a handler left behind
    // would be called for a destroyed object. The test itself must not subscribe to either event.
    EXPECT_EQ(ScoreManager::ScoreChanged.Count(), 0u);
    EXPECT_EQ(ScoreManager::PlacementChanged.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScoreScreenTest,
                         ::testing::Values(ScreenCase{"Start", ScoreWidget::START, false},
                                           ScreenCase{"Game", ScoreWidget::GAME, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- ranking

class RankingTest : public ToolkitTest::ToolkitFixture {
protected:
    RankedPlayer& Player(const std::string& name, int points, bool local = false) {
        // The object gets the player's name as well, which lets a test find and destroy a player
        // by name.
        auto* player = Engine::GameObject::Create(name)->AddComponent<RankedPlayer>();
        player->Init(name, local);
        player->SetPoints(points);
        return *player;
    }
    static std::vector<std::string> Order() {
        std::vector<std::string> names;
        // Gives the order left by the last sort, so it can lag behind points set in the same
        // frame.
        for (const RankedPlayer* p : Ranking::RankedPlayers())
            names.push_back(p->Name());
        return names;
    }
    // A row: a name, points and place text.
    RankingCell& Cell(const std::string& name, Engine::GameObject* parent = nullptr) {
        Engine::GameObject* row = Engine::GameObject::Create(name, parent);
        row->SetActive(false);
        for (const char* child : {"Name", "Points", "Place"})
            Engine::GameObject::Create(child, row)->AddComponent<Engine::UI::Text>();
        row->transform().Find("Name")->gameObject().GetComponent<Engine::UI::Text>()->SetFontSize(
            40);
        auto* cell = row->AddComponent<RankingCell>();
        EXPECT_TRUE(GameplayTest::SetFields(*cell,
                                            R"({"m_nameText": {"ref": ")" + name +
                                                R"(/Name"}, "m_pointsText": {"ref": ")" + name +
                                                R"(/Points"}, "m_positionText": {"ref": ")" + name +
                                                R"(/Place"}, "m_fontSizeChangePerPosition": 3})",
                                            {row}));
        row->SetActive(true);
        return *cell;
    }
    static std::string TextOf(RankingCell& cell, const char* child) {
        return cell.transform().Find(child)->gameObject().GetComponent<Engine::UI::Text>()->text();
    }
};

TEST_F(RankingTest, MorePointsFirstThenTheLocalPlayerThenNamesDescending) {
    // You and Zed tie at 10, and the local player goes first. The three at 5 go by name, from last
    // to first.
    Player("Zed", 10);
    Player("You", 10, true);
    Player("Ann", 5);
    Player("Bob", 5);
    Player("bob", 5);
    host.Step();
    // "bob" sorts before "Bob" (lower case first), so comes after it here.
    EXPECT_THAT(Order(), ElementsAre("You", "Zed", "Bob", "bob", "Ann"));
}

TEST_F(RankingTest, NamesTieByTheCultureAwareOrder) {
    // Accents and case only break ties: "Émile" sorts with the e's, after "Dan".
    Player("Émile", 1);
    Player("Dan", 1);
    Player("eve", 1);
    host.Step();
    // All have one point, so names decide, last first. A comparison by bytes would put "Émile" on
    // top, because its first byte in UTF-8 is above every ASCII letter.
    EXPECT_THAT(Order(), ElementsAre("eve", "Émile", "Dan"));
}

TEST_F(RankingTest, ManyChangesInAFrameSortOnceAndRaiseOnce) {
    int changes = 0;
    Ranking::RankingChanged.Subscribe(SubscriberId::Key(this), [&changes] { ++changes; });
    RankedPlayer& a = Player("A", 1);
    RankedPlayer& b = Player("B", 2);
    a.AddPoints(5);
    b.AddPoints(1);
    a.AddPoints(1);
    // The points have changed several times, but no event comes until the step. It then sorts
    // once: A has 1 + 5 + 1 = 7 and B has 2 + 1 = 3.
    EXPECT_EQ(changes, 0);
    host.Step();
    EXPECT_EQ(changes, 1);
    EXPECT_THAT(Order(), ElementsAre("A", "B"));
    host.Step();
    EXPECT_EQ(changes, 1);  // nothing changed
    a.Reset();              // no mark
    host.Step();
    EXPECT_EQ(changes, 1);
    Engine::GameObject::Destroy(&b.gameObject());
    host.Step();
    EXPECT_THAT(Order(), ElementsAre("A"));
    EXPECT_EQ(changes, 1);  // leaving sorts nothing and raises nothing
}

TEST_F(RankingTest, AListMakesOneCellPerPlayerInRankingOrderOnItsFirstFrame) {
    Player("Ann", 5);
    Player("Me", 20, true);
    Player("Bob", 10);
    host.Step();  // sorted
    Engine::GameObject* list = Engine::GameObject::Create("List");
    list->SetActive(false);
    RankingCell& model = Cell("Model", list);
    // The model is switched off, so the cells made from it have to be switched on by the list;
    // cells() marks a row that is still hidden.
    model.gameObject().SetActive(false);
    Engine::GameObject* layout =
        Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("Layout", list);
    layout->AddComponent<Engine::UI::VerticalLayoutGroup>();
    auto* widget = list->AddComponent<RankingWidget>();
    ASSERT_TRUE(GameplayTest::SetFields(
        *widget, R"({"m_cellModel": {"ref": "List/Model"}, "m_layout": {"ref": "List/Layout"}})",
        {list}));
    list->SetActive(true);
    host.Step();

    // Reads the layout's children afresh on each call, so the same check can run again after later
    // changes. A child that is no cell, or a hidden row, gets its own text and makes the exact
    // match fail.
    const auto cells = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < layout->transform().childCount(); ++i) {
            auto* cell = layout->transform().GetChild(i)->gameObject().GetComponent<RankingCell>();
            if (!cell) {
                out.push_back("(not a cell)");
                continue;
            }
            out.push_back(TextOf(*cell, "Place") + " " + TextOf(*cell, "Name") +
                          (cell->gameObject().activeSelf() ? "" : " (hidden)"));
        }
        return out;
    };
    EXPECT_THAT(cells(), ElementsAre("1 Me", "2 Bob", "3 Ann"));
    EXPECT_EQ(TextOf(model, "Name"), "") << "the model itself is left as it was";

    // Listed once: later players and changes add no cells.
    Player("Cy", 30);
    // Cy would rank first with 30 points. The steps let the sort and its event happen, so a list
    // that followed the ranking would show the change.
    host.Step();
    host.Step();
    EXPECT_THAT(cells(), ElementsAre("1 Me", "2 Bob", "3 Ann"));
}

TEST_F(RankingTest, RealTimeRowsShowTheTopAndAnExtraRowForTheLocalPlayer) {
    Player("P1", 90);
    Player("P2", 80);
    Player("P3", 70);
    Player("P4", 60);
    Player("Me", 50, true);
    Engine::GameObject* board = Engine::GameObject::Create("Board");
    board->SetActive(false);
    RankingCell& row0 = Cell("Row0", board);
    RankingCell& row1 = Cell("Row1", board);
    RankingCell& row2 = Cell("Row2", board);
    RankingCell& extra = Cell("Extra", board);
    auto* widget = board->AddComponent<RealTimeRankingWidget>();
    ASSERT_TRUE(GameplayTest::SetFields(*widget, R"({
        "m_elements": [{"ref": "Board/Row0"}, {"ref": "Board/Row1"}, {"ref": "Board/Row2"}],
        "m_extraElement": {"ref": "Board/Extra"}})",
                                        {board}));
    board->SetActive(true);
    host.Step();

    EXPECT_EQ(TextOf(row0, "Name"), "P1");
    EXPECT_EQ(TextOf(row0, "Place"), "1");
    EXPECT_EQ(TextOf(row2, "Place"), "3");
    // The points text goes through a text lookup that finds no entry in this test, so
    // KEY_NOT_FOUND is the expected text, not the number 80.
    EXPECT_EQ(TextOf(row1, "Points"), ZBLocalisation::TextManager::KEY_NOT_FOUND);
    // Three rows show the first three of five players. The local player is fifth, outside them, so
    // the extra row appears with place 5.
    EXPECT_TRUE(extra.gameObject().activeSelf());
    EXPECT_EQ(TextOf(extra, "Name"), "Me");
    EXPECT_EQ(TextOf(extra, "Place"), "5");
    const auto* name =
        extra.transform().Find("Name")->gameObject().GetComponent<Engine::UI::Text>();
    // Place 5 is index 4, and each index takes 3 off the base size of 40: 40 - 12 = 28.
    EXPECT_EQ(name->resizeTextMaxSize(), 40 - 4 * 3);

    // The local player climbs into the rows: the extra row goes.
    Ranking::RankedPlayers().back()->SetPoints(75);
    // back() was the local player, last in the order sorted before. With 75 points it stands
    // behind 90 and 80 and ahead of 70, which is the third row.
    host.Step();
    EXPECT_EQ(TextOf(row2, "Name"), "Me");
    EXPECT_FALSE(extra.gameObject().activeSelf());

    // Fewer players than rows: the spare rows hide.
    for (const char* gone : {"P1", "P2", "P3", "P4"})
        Engine::GameObject::Destroy(Engine::GameObject::Find(gone));
    host.Step();
    // Players leaving raise no RankingChanged, so the rows are refreshed by hand here. Only the
    // local player is left, which fills one row.
    widget->UpdateScore();
    EXPECT_TRUE(row0.gameObject().activeSelf());
    EXPECT_FALSE(row1.gameObject().activeSelf());
    EXPECT_FALSE(row2.gameObject().activeSelf());
}

}  // namespace
