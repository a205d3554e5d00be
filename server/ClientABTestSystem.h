#pragma once

#include "core/Services/IServer.h"
#include "core/json/JsonValue.h"
#include "platform/engine/Ref.h"
#include "server/ClientABTest.h"
#include "server/ServerInterface.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ZBServer {

// Places a new player into the groups of the client-side A/B tests before the player is created
// on the backend: the groups go with the creation request (as letters, "A" for a test's first
// group) and stay on the device (as group ids, save key "AB_TEST_GROUP" under the test's id) so
// that game code can ask which group it is in. Main thread.
class ClientABTestSystem final : public ZBCore::Services::IClientABTestSystem {
public:
    static constexpr const char* AB_TEST_GROUP = "AB_TEST_GROUP";

    // A uniform draw in [0, sum], both ends included.
    using RandomSource = std::function<float(float sum)>;

    ClientABTestSystem();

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
    // stored); none when there is none. Tests without an id, already assigned, or not
    // assigning players are skipped.
    std::optional<JsonTable> AssignGroups();
    // The chosen group's id, its letter in `groupID`; none for a test without groups. A draw
    // past the last running total (rounding) takes the last group.
    std::optional<std::string> SelectGroupForTest(const ClientABTest& test, std::string& groupID);
    // The stored group id of that test; "" for an empty id or when nothing is stored.
    std::string GetGroupIDFromTestID(const std::string& testID) const override;

private:
    std::optional<ClientABTestScriptable> m_clientAB;
    RandomSource m_random;
};

}  // namespace ZBServer
