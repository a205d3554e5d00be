// The journal through the real backend client against the stand-in backend, one fault switch
// at a time: whatever the switch does to the uploads, once it is off every change is applied
// exactly once and the journal ends empty.

#include "services/market/MutationHistoryManager.h"

#include "core/Ziroduzi/ServerAccess.h"
#include "server/HTTP/Request.h"
#include "server/Requests/Bank.h"
#include "server/ServerObjectFactory.h"
#include "tests/server/ServerTestSupport.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>
#include <set>

namespace ServerTest {
namespace {

using ZBMarket::MutationHistoryManager;

constexpr const char* ITEM = "wheels_1";

// "transhist_transaction_" and an index (not the counter "transhist_transaction_id").
bool IsRecordKey(std::string_view key) {
    const std::string_view prefix = MutationHistoryManager::TRANSACTION;
    if (!key.starts_with(prefix) || key.size() == prefix.size()) return false;
    return std::all_of(key.begin() + static_cast<std::ptrdiff_t>(prefix.size()), key.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

struct SwitchCase {
    const char* name;
    std::string fault;     // the switch, without "always"
    bool nextRun = false;  // the client stops sending for the run: the next one delivers
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class JournalAgainstStandInTest : public BackendClientFixture {
protected:
    void SetUp() override {
        BackendClientFixture::SetUp();
        if (HasFatalFailure()) return;
        // The real record types, not the backend-client tests' own bank.
        ZBServer::ServerObjectFactory::Reset();
        Start();
        m_before = AdminView();
    }
    void TearDown() override {
        m_journal.reset();
        ZBCore::Ziroduzi::Reset();
        BackendClientFixture::TearDown();
    }

    void Start() {
        MakeServer(true);
        ZBCore::Ziroduzi::Reset();
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(m_server.get(), nullptr, nullptr);
        m_journal = std::make_unique<MutationHistoryManager>([this] { return m_epoch; },
                                                             [this] { return m_real; });
        m_journal->Initialise();
    }
    // The process ends at once: memory is gone, the disk keeps what was saved.
    void Kill() {
        m_journal.reset();
        ZBCore::Ziroduzi::Reset();
        m_server.reset();
        Platform::HttpClient::Shutdown();
        Platform::Prefs::Reset();
    }

    // One frame: the client's clock and the journal's move on quickly, so holds, back-offs
    // and retries come round within the test.
    void Step() {
        m_now += 0.5;
        m_epoch += 500;
        m_real += 500;
        if (m_journal) m_journal->Update();
    }
    void RunSteps(double seconds) {
        RunUntil(
            [&] {
                Step();
                return false;
            },
            seconds);
    }
    bool Settle(double seconds = 20) {
        return RunUntil(
            [&] {
                Step();
                return m_journal->GetPendingMutations().empty() &&
                       m_journal->GetUploadsInFlight() == 0;
            },
            seconds);
    }

    nlohmann::json AdminView() {
        const auto result = BackendTest::Http::Request(
            "GET", m_service.BaseUrl() + "_admin/players/" + m_player.id, "");
        EXPECT_EQ(result.status, 200) << result.body;
        return nlohmann::json::parse(result.body, nullptr, false);
    }
    // Requests the stand-in holds in a delay now.
    int Delayed() {
        const auto faults =
            BackendTest::Http::Request("GET", m_service.BaseUrl() + "_admin/faults", "");
        return nlohmann::json::parse(faults.body, nullptr, false).value("delayed", -1);
    }
    static int Count(const nlohmann::json& view, const char* family, const char* code) {
        return view[family].value(code, 0);
    }

    // The same changes in every case: spends send at once, gains wait or merge.
    void Changes() {
        m_journal->DoBankTransaction("coins", 10, "a");
        m_journal->DoInventoryTransaction(ITEM, 1);
        m_journal->DoBankTransaction("coins", -3, "b");
        RunSteps(0.3);
        m_journal->DoBankTransaction("gems", 5, "c");
        m_journal->DoBankTransaction("coins", 4, "d");
        m_journal->DoBankTransaction("gems", -1, "e");
    }
    void ExpectSettledOnce() {
        ASSERT_TRUE(Settle()) << "still waiting: " << m_journal->GetPendingMutations().size();
        const nlohmann::json after = AdminView();
        EXPECT_EQ(Count(after, "bank", "coins") - Count(m_before, "bank", "coins"), 11);
        EXPECT_EQ(Count(after, "bank", "gems") - Count(m_before, "bank", "gems"), 4);
        EXPECT_EQ(Count(after, "inventory", ITEM) - Count(m_before, "inventory", ITEM), 1);
        const int index = after["current_mutation_index"].get<int>();
        EXPECT_EQ(Platform::Prefs::GetInt(MutationHistoryManager::LAST_MUTATION_INDEX), index);
        EXPECT_EQ(index, m_journal->GetCurrentMutationIndex() - 1);
        std::vector<int> expected;
        for (int i = 1; i <= index; ++i)
            expected.push_back(i);
        EXPECT_EQ(after["applied_mutation_indexes"].get<std::vector<int>>(), expected);
        for (const auto& entry : Platform::Prefs::Entries())
            EXPECT_FALSE(IsRecordKey(entry.key)) << entry.key;
    }

    std::unique_ptr<MutationHistoryManager> m_journal;
    std::int64_t m_epoch = 1'700'000'000'000;
    std::int64_t m_real = 0;
    nlohmann::json m_before;
};

class SwitchTest : public JournalAgainstStandInTest,
                   public ::testing::WithParamInterface<std::tuple<SwitchCase, bool>> {};

TEST_P(SwitchTest, EveryChangeIsAppliedOnceWhenTheSwitchIsOff) {
    const auto& [sc, always] = GetParam();
    nlohmann::json fault = nlohmann::json::parse(sc.fault);
    fault["endpoint"] = "partial-online-data";
    fault["always"] = always;
    AddFault(fault.dump());
    Changes();
    RunSteps(1.0);
    ClearFaults();
    if (sc.nextRun) {
        Kill();
        Start();
    }
    ExpectSettledOnce();
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchTest,
    ::testing::Combine(
        ::testing::Values(SwitchCase{"DropBefore", R"({"kind":"drop_connection"})"},
                          SwitchCase{"DropAfter", R"({"kind":"drop_connection","after":true})"},
                          SwitchCase{"Processing202", R"({"kind":"status","status":202})"},
                          SwitchCase{"Redirect421", R"({"kind":"status","status":421})"},
                          SwitchCase{"Status428", R"({"kind":"status","status":428})"},
                          SwitchCase{"Unavailable503", R"({"kind":"status","status":503})"},
                          SwitchCase{"Status500After",
                                     R"({"kind":"status","status":500,"after":true})"},
                          SwitchCase{"Locked423", R"({"kind":"status","status":423})", true},
                          SwitchCase{"Upgrade426", R"({"kind":"status","status":426})", true},
                          SwitchCase{"EmptyBefore", R"({"kind":"empty_body"})"},
                          SwitchCase{"EmptyAfter", R"({"kind":"empty_body","after":true})"},
                          SwitchCase{"MalformedBefore", R"({"kind":"malformed_body"})"},
                          SwitchCase{"MalformedAfter", R"({"kind":"malformed_body","after":true})"},
                          SwitchCase{"Freeze", R"({"kind":"freeze_requests"})"}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "Always" : "Once");
    });

TEST_F(JournalAgainstStandInTest, AFifteenSecondDelayWhileChangesGoOn) {
    AddFault(R"({"endpoint":"partial-online-data","kind":"delay","delay_ms":15000})");
    m_journal->DoBankTransaction("coins", 10, "a");  // held by the delay
    RunSteps(0.5);
    EXPECT_EQ(m_journal->GetUploadsInFlight(), 1);
    m_journal->DoInventoryTransaction(ITEM, 1);
    m_journal->DoBankTransaction("coins", -3, "b");
    RunSteps(0.5);
    m_journal->DoBankTransaction("gems", 5, "c");
    m_journal->DoBankTransaction("coins", 4, "d");
    m_journal->DoBankTransaction("gems", -1, "e");
    EXPECT_EQ(Delayed(), 1);
    ASSERT_TRUE(Settle(30));
    // The held upload is applied late, after a later one carried the same records.
    ASSERT_TRUE(RunUntil(
        [&] {
            Step();
            return Delayed() == 0;
        },
        30));
    ExpectSettledOnce();
}

TEST_F(JournalAgainstStandInTest, AKillBetweenTheCachedAnswerAndItsAcknowledgementCountsNoneTwice) {
    namespace fs = std::filesystem;
    const fs::path prefs = Platform::Prefs::FilePath();
    const fs::path beforeTheAnswer = m_data.Path() / "prefs-before-the-answer";
    bool copied = false;
    // What the disk holds when the answer arrives is what a kill right after its cache write
    // leaves: the acknowledgement is saved after that write.
    m_server->SetResponseInterceptor([&](HTTP::Request& request) {
        if (copied || request.uri.find("partial-online-data") == std::string::npos) return;
        Platform::Prefs::Close();
        fs::copy_file(prefs, beforeTheAnswer, fs::copy_options::overwrite_existing);
        copied = true;
    });
    m_journal->DoBankTransaction("coins", -3, "spend");
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(copied);
    Kill();
    fs::copy_file(beforeTheAnswer, prefs, fs::copy_options::overwrite_existing);
    for (const char* suffix : {"-wal", "-shm"})
        fs::remove(prefs.string() + suffix);
    ASSERT_EQ(Platform::Prefs::GetInt(MutationHistoryManager::LAST_MUTATION_INDEX), 0);
    ASSERT_TRUE(Platform::Prefs::HasKey(MutationHistoryManager::TransactionKey(1)));
    Platform::Prefs::Reset();

    Start();
    // Before any answer of this run: the cached bank already holds the spend, the journal
    // no longer does.
    EXPECT_THAT(m_journal->GetPendingMutations(), ::testing::IsEmpty());
    EXPECT_EQ(Platform::Prefs::GetInt(MutationHistoryManager::LAST_MUTATION_INDEX), 1);
    const auto banks = m_server->GetServerCache().SearchCache(
        ZBServer::CacheSearchCriteria::For<ZBServer::Requests::Bank>());
    ASSERT_EQ(banks.size(), 1u);
    auto bank = std::dynamic_pointer_cast<ZBServer::Requests::Bank>(banks[0]);
    bank->Populate();
    const int expected = Count(m_before, "bank", "coins") - 3;
    EXPECT_EQ(bank->balances["coins"] + m_journal->GetBankMutation("coins"), expected);
    EXPECT_EQ(Count(AdminView(), "bank", "coins"), expected);
}

// The admin view answers this machine only, for a known player.
TEST_F(JournalAgainstStandInTest, TheAdminViewNamesAKnownPlayerOnly) {
    EXPECT_EQ(m_before.value("player_id", ""), m_player.id);
    EXPECT_EQ(m_before["applied_mutation_indexes"], nlohmann::json::array());
    EXPECT_EQ(
        BackendTest::Http::Request("GET", m_service.BaseUrl() + "_admin/players/nobody", "").status,
        404);
    EXPECT_EQ(BackendTest::Http::Request("GET", m_service.BaseUrl() + "_admin/players/", "").status,
              404);
}

}  // namespace
}  // namespace ServerTest
