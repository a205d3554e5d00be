#include "backend/Store.h"
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace BackendTest {
namespace {

using namespace std::chrono_literals;

// A store on a database file, with two players.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_store.Open((m_dir.Path() / "store.sqlite").string());
        for (Backend::PlayerRow* row : {&m_writer, &m_reader}) {
            row->id = row == &m_writer ? "writer" : "reader";
            row->creationKey = "key";
            row->installId = row->id;
            ASSERT_TRUE(m_store.InsertPlayer(*row, "", {{"coins", 100}}));
        }
    }
    void TearDown() override { m_store.Close(); }

    TempDir m_dir;
    Backend::Store m_store;
    Backend::PlayerRow m_writer;
    Backend::PlayerRow m_reader;
};

// One player's change is held half-way (its edit waits on a gate); another player's reads
// still come back, and show the last committed state.
TEST_F(StoreTest, ReadsDoNotWaitForAnotherPlayersWrite) {
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool release = false;
    std::thread write([&] {
        m_store.UpdatePlayer(m_writer.id, [&](nlohmann::json& record) {
            std::unique_lock lock(mutex);
            inside = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
            record["country"] = "GB";
            return true;
        });
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 30s, [&] { return inside; }));
    }

    auto reads = std::async(std::launch::async, [&] {
        const auto bank = m_store.Bank(m_reader.id);
        const auto player = m_store.FindPlayer(m_reader.id);
        const auto writer = m_store.FindPlayer(m_writer.id);
        return bank.body.value("coins", 0) == 100 && player && writer &&
               writer->record.value("country", "") == "";
    });
    // A bound against a hang: only a read that waits for the write can miss it.
    const bool answered = reads.wait_for(30s) == std::future_status::ready;
    {
        std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    write.join();
    ASSERT_TRUE(answered) << "the reads waited for the other player's write";
    EXPECT_TRUE(reads.get()) << "the reads saw the state before the write";
    EXPECT_EQ(m_store.FindPlayer(m_writer.id)->record["country"], "GB");
}

TEST_F(StoreTest, EveryCommitIsSyncedToTheDisk) {
    // FULL (2): an acknowledged journal upload survives a power cut; NORMAL may lose it.
    EXPECT_EQ(m_store.SyncMode(), 2);
    // A content stamp's own commit does not wait for the disk; the writes after it still do,
    // and the stamp stays the same for the same text.
    const std::int64_t stamp = m_store.ContentStamp("levels", "hash-1");
    EXPECT_EQ(m_store.SyncMode(), 2);
    EXPECT_EQ(m_store.ContentStamp("levels", "hash-1"), stamp);
    EXPECT_GT(m_store.ContentStamp("levels", "hash-2"), stamp);
    EXPECT_EQ(m_store.SyncMode(), 2);
}

}  // namespace
}  // namespace BackendTest
