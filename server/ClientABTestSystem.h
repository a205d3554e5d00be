#pragma once

#include "core/Services/IServer.h"
#include "core/json/JsonValue.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"
#include "server/ClientABTest.h"
#include "server/ServerInterface.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ZBServer {

// Places a new player into the groups of the client-side A/B tests before the player is created
// on the backend: the groups go with the creation request (as letters, "A" for a test's first
// group) and stay on the device (as group ids, save key "AB_TEST_GROUP" under the test's id) so
// that game code can ask which group it is in. Main thread.
//
// A tester can force the groups instead: with the forced mode on (a launch setting, off unless
// set), the host's selection template is shown before the player is created; each option chosen
// there is stored as that test's group at once and its letter goes with the creation request.
class ClientABTestSystem final : public ZBCore::Services::IClientABTestSystem {
public:
    static constexpr const char* AB_TEST_GROUP = "AB_TEST_GROUP";

    // A uniform draw in [0, sum], both ends included.
    using RandomSource = std::function<float(float sum)>;

    ClientABTestSystem();
    ~ClientABTestSystem() override;
    ClientABTestSystem(const ClientABTestSystem&) = delete;
    ClientABTestSystem& operator=(const ClientABTestSystem&) = delete;

    // Reads the test list the host names (none without a host or a list).
    void Initialise(Engine::Ref<ServerInterface> del);
    void SetTestList(std::optional<ClientABTestScriptable> clientAB) {
        m_clientAB = std::move(clientAB);
    }
    const std::optional<ClientABTestScriptable>& GetTestList() const { return m_clientAB; }
    void SetRandomSource(RandomSource random) { m_random = std::move(random); }
    // A reproducible draw from a seeded generator.
    static RandomSource SeededRandomSource(std::uint32_t seed);

    // Test id -> group letter for every test this player is newly placed in (each choice is
    // stored) and every group forced this run; none when there is none. Tests without an id,
    // already assigned, or not assigning players are skipped.
    std::optional<JsonTable> AssignGroups();
    // The chosen group's id, its letter in `groupID`; none for a test without groups. A draw
    // past the last running total (rounding) takes the last group.
    std::optional<std::string> SelectGroupForTest(const ClientABTest& test, std::string& groupID);
    // The stored group id of that test; "" for an empty id or when nothing is stored.
    std::string GetGroupIDFromTestID(const std::string& testID) const override;

    // ---- the forced groups (testers)

    // Whether testers choose the groups on the selection screen; off unless the launch sets it.
    static bool IsForceABTestMode() { return s_forceABTestMode; }
    static void SetForceABTestMode(bool on) { s_forceABTestMode = on; }
    // With the forced mode on, a test list holding a test with an id and groups, and the host's
    // selection template: shows the screen and calls `done` once the tester closes it, so the
    // caller waits before creating the player. Otherwise shows nothing, never calls `done` and
    // answers false.
    bool TryInitialiseForceABSystem(std::function<void()> done);
    // Places the player in the test's group at `groupIndex`: its id is stored as the test's group
    // and its letter goes with the next AssignGroups. False (nothing changed) for a test that is
    // not in the list or an index past its groups.
    bool ForceGroup(const std::string& testID, std::size_t groupIndex);
    // Test id -> letter of every group forced this run.
    const JsonTable& GetForcedGroups() const { return m_forcedGroups; }
    // The template the host gives for the selection screen (empty without a host).
    Engine::TemplateRef GetForceABSystemPrefab() const;

private:
    std::optional<ClientABTestScriptable> m_clientAB;
    Engine::Ref<ServerInterface> m_serverInterface;
    JsonTable m_forcedGroups;
    // The screen's done call may come after this system is gone; it holds this weakly.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    static inline bool s_forceABTestMode = false;
    RandomSource m_random;
};

}  // namespace ZBServer
