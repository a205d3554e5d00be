/*
 * Places the player into groups of client-side A/B tests read from a packaged JSON list.
 * Initialise loads the list, and until that succeeds AssignGroups, TryInitialiseForceABSystem and
 * ForceGroup do nothing. A chosen group is kept in two forms: its clientID goes to the core's
 * string store under AB_TEST_GROUP, keyed by test id, while its letter (A for the first group)
 * goes into the table AssignGroups returns. The stored clientID marks a test as already assigned,
 * so a later AssignGroups doesn't draw for it again. Groups forced through the selection screen
 * use the same store, so they must be chosen before AssignGroups runs to take the place of a draw.
 */
#include "server/ClientABTestSystem.h"

#include "core/Debugger.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Resources.h"
#include "server/ABTestsSelection.h"
#include "server/JSON.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <random>

namespace ZBServer {

namespace {

void Warn(const std::string& message) {
    ZBCore::Debugger::Warning(message, SharedSystems::SERVER);
}

// Draws k in [0, 2^24] and scales it, so both ends of [0, sum] can come up.
constexpr std::uint32_t DRAW_STEPS = 1u << 24;

// The returned function holds the generator by shared pointer, so copies of it continue one
// sequence instead of replaying the same draws. The scaling is done in double and narrowed once at
// the end: k = 2^23 with a sum of 4 gives 0.5 * 4 = 2.
ClientABTestSystem::RandomSource MakeSource(std::shared_ptr<std::mt19937> generator) {
    return [generator](float sum) {
        std::uniform_int_distribution<std::uint32_t> steps(0, DRAW_STEPS);
        const double unit = static_cast<double>(steps(*generator)) / DRAW_STEPS;
        return static_cast<float>(unit * static_cast<double>(sum));
    };
}

}  // namespace

// ---- the packaged list --------------------------------------------------------------------------

std::optional<ClientABTestScriptable> ClientABTestScriptable::Load(std::string_view path) {
    const std::optional<std::string> text = Platform::Resources::LoadText(path);
    if (!text) {
        Warn(fmt::format("Client A/B: the test list \"{}\" is missing; no test is assigned", path));
        return std::nullopt;
    }
    bool success = false;
    const JsonValue document = JSON::JsonDecode(*text, success);
    // Valid JSON is not enough: a top-level list such as [] decodes but is refused here, which
    // also makes the dereference of AsTable() below valid.
    if (!success || !document.IsTable()) {
        Warn(
            fmt::format("Client A/B: the test list \"{}\" is not a JSON object; no test is "
                        "assigned",
                        path));
        return std::nullopt;
    }
    return FromTable(*document.AsTable());
}

ClientABTestScriptable ClientABTestScriptable::FromTable(const JsonTable& table) {
    ClientABTestScriptable list;
    const JsonList* tests = table.GetList("clientABTests");
    if (!tests) {
        // An absent key is accepted silently and only a value of the wrong type is logged. Both
        // give an empty list, which still counts as loaded.
        if (table.Contains("clientABTests")) Warn("Client A/B: \"clientABTests\" is not a list");
        return list;
    }
    for (const JsonValue& entry : *tests) {
        const JsonTable* testTable = entry.AsTable();
        if (!testTable) {
            Warn("Client A/B: a test entry is not an object; skipped");
            continue;
        }
        ClientABTest test;
        test.assignPlayers = testTable->GetBool("assignPlayers", true);
        test.brandolID = std::string(testTable->GetString("brandolID"));
        // A test whose groups are absent or not a list is kept with none; AssignGroups logs it
        // later when it finds nothing to choose from.
        if (const JsonList* groups = testTable->GetList("groups")) {
            for (const JsonValue& groupEntry : *groups) {
                const JsonTable* groupTable = groupEntry.AsTable();
                if (!groupTable) {
                    Warn("Client A/B: a group of test \"" + test.brandolID +
                         "\" is not an object; skipped");
                    // Letters come from positions in the kept groups, so a skipped entry moves the
                    // later ones up: if the first of three is skipped, the second becomes A.
                    // Reordering the groups in the list changes their letters too.
                    continue;
                }
                ClientABTestGroup group;
                group.clientID = std::string(groupTable->GetString("clientID"));
                group.weight = static_cast<float>(groupTable->GetDouble("weight", 0.0));
                test.groups.push_back(std::move(group));
            }
        }
        list.clientABTests.push_back(std::move(test));
    }
    return list;
}

// ---- the system ---------------------------------------------------------------------------------

ClientABTestSystem::ClientABTestSystem()
    : m_random(MakeSource(std::make_shared<std::mt19937>(std::random_device{}()))) {}

ClientABTestSystem::~ClientABTestSystem() = default;

// The same seed repeats the same draws under the same standard library, which makes group
// selection reproducible.
ClientABTestSystem::RandomSource ClientABTestSystem::SeededRandomSource(std::uint32_t seed) {
    return MakeSource(std::make_shared<std::mt19937>(seed));
}

// With no host or an empty path, the list is left as it was and nothing is logged.
void ClientABTestSystem::Initialise(Engine::Ref<ServerInterface> del) {
    m_serverInterface = del;
    ServerInterface* host = del.Get();
    if (!host || host->GetClientAB().empty()) return;
    m_clientAB = ClientABTestScriptable::Load(host->GetClientAB());
}

// Returns test ids mapped to group letters, holding just the forced groups and those drawn in this
// call; tests stored earlier are left out. Nothing is returned when no list is loaded or when
// there is neither a forced nor a new group.
std::optional<JsonTable> ClientABTestSystem::AssignGroups() {
    if (!m_clientAB) return std::nullopt;
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    std::optional<JsonTable> assigned;
    // Forced groups are already stored, so the walk below skips them; their letters go anyway.
    if (!m_forcedGroups.Empty()) assigned = m_forcedGroups;
    for (const ClientABTest& test : m_clientAB->clientABTests) {
        if (test.brandolID.empty() || !test.assignPlayers) continue;
        // Without a core this is empty for every test, so groups are drawn again on each call and
        // not remembered.
        if (!GetGroupIDFromTestID(test.brandolID).empty()) continue;
        std::string letter;
        const std::optional<std::string> clientID = SelectGroupForTest(test, letter);
        if (!clientID) {
            Warn("Client A/B: test \"" + test.brandolID + "\" has no groups; not assigned");
            continue;
        }
        if (!assigned) assigned.emplace();
        assigned->Set(test.brandolID, JsonValue(letter));
        if (core) core->SetString(AB_TEST_GROUP, *clientID, test.brandolID);
    }
    return assigned;
}

// Weighted choice: returns the clientID and puts the letter in groupID, or returns nothing with
// groupID empty when the test has no groups. Weights are relative and need not add up to 1.
std::optional<std::string> ClientABTestSystem::SelectGroupForTest(const ClientABTest& test,
                                                                  std::string& groupID) {
    groupID.clear();
    if (test.groups.empty()) return std::nullopt;
    float sum = 0.0f;
    for (const ClientABTestGroup& group : test.groups)
        sum += group.weight;
    const float r = m_random ? m_random(sum) : 0.0f;

    float total = 0.0f;
    char letter = 'A';
    for (const ClientABTestGroup& group : test.groups) {
        total += group.weight;
        // The first group whose running total reaches the draw wins. With weights 1 and 3 the sum
        // is 4: a draw of 0.8 stops at A (total 1), a draw of 2.5 passes it and stops at B (total
        // 4). A zero-weight group after the first leaves the total unchanged, so it can't be the
        // one to reach the draw here.
        if (total >= r) {
            groupID = std::string(1, letter);
            return group.clientID;
        }
        ++letter;
    }
    // A draw past the last total (rounding, or weights that do not add up) is the last group's.
    groupID = std::string(1, static_cast<char>('A' + test.groups.size() - 1));
    return test.groups.back().clientID;
}

// Despite the name, the result is the stored clientID and not the letter. Empty means that the
// test has no stored group, its id is empty or there is no core.
std::string ClientABTestSystem::GetGroupIDFromTestID(const std::string& testID) const {
    if (testID.empty()) return {};
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    return core ? core->GetString(AB_TEST_GROUP, "", testID) : std::string();
}

// ---- the forced groups ------------------------------------------------------------------------

Engine::TemplateRef ClientABTestSystem::GetForceABSystemPrefab() const {
    ServerInterface* host = m_serverInterface.Get();
    return host ? host->GetForceABSystemPrefab() : Engine::TemplateRef{};
}

// True means the selection screen was shown and `done` will follow when it closes. The early false
// returns leave `done` uncalled, so the caller has to carry on by itself.
bool ClientABTestSystem::TryInitialiseForceABSystem(std::function<void()> done) {
    if (!IsForceABTestMode() || !m_clientAB) return false;
    std::vector<ABTestsSelection::Row> rows;
    for (const ClientABTest& test : m_clientAB->clientABTests) {
        // assignPlayers is not checked here, so a test closed to automatic assignment can still be
        // forced.
        if (test.brandolID.empty() || test.groups.empty()) continue;
        ABTestsSelection::Row row;
        row.testID = test.brandolID;
        const std::string stored = GetGroupIDFromTestID(test.brandolID);
        // Every group gets a label, in order, so an option's index is also its index in
        // test.groups; ForceGroup relies on that.
        for (std::size_t i = 0; i < test.groups.size(); ++i) {
            row.optionLabels.push_back(
                fmt::format("{}: {}", static_cast<char>('A' + i), test.groups[i].clientID));
            if (!row.selected && !stored.empty() && test.groups[i].clientID == stored)
                row.selected = i;
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty()) return false;
    const Engine::TemplateRef screen = GetForceABSystemPrefab();
    if (screen.empty()) {
        Warn("Client A/B: forced groups asked for, but the host names no selection screen");
        return false;
    }
    // The screen's callbacks can run after this system is destroyed. They hold only a weak
    // reference to m_lifetime and test it before touching `this`; once it has expired, a choice is
    // ignored and `done` is not called.
    std::weak_ptr<int> alive = m_lifetime;
    auto choose = [this, alive](const std::string& testID, std::size_t index) {
        if (!alive.expired()) ForceGroup(testID, index);
    };
    auto closed = [alive, done = std::move(done)] {
        if (!alive.expired() && done) done();
    };
    return ABTestsSelection::Show(screen, std::move(rows), choose, closed) != nullptr;
}

// Records the letter for the next AssignGroups and stores the clientID at once. Forcing the same
// test again replaces both. False when no list is loaded, the test is unknown or the index is out
// of range, with nothing changed.
bool ClientABTestSystem::ForceGroup(const std::string& testID, std::size_t groupIndex) {
    if (!m_clientAB || testID.empty()) return false;
    for (const ClientABTest& test : m_clientAB->clientABTests) {
        if (test.brandolID != testID) continue;
        if (groupIndex >= test.groups.size()) return false;
        const char letter = static_cast<char>('A' + groupIndex);
        m_forcedGroups.Set(testID, JsonValue(std::string(1, letter)));
        if (ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core())
            core->SetString(AB_TEST_GROUP, test.groups[groupIndex].clientID, testID);
        return true;
    }
    return false;
}

}  // namespace ZBServer
