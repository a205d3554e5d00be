// The store journal's cost against the preferences store it writes, in one process:
//
// - a journal step (an offline bank change: the record, the next-index counter and the sum,
//   saved to disk in one Prefs::Save) against one Prefs::SetString of a new key and Prefs::Save
//   of the same record text (`step_vs_save`): what the journal adds to the write it cannot
//   avoid (the commit reaches the disk: the figures depend on it);
// - loading 5,000 waiting records at start-up (read, parsed, put in their trees) against 5,000
//   Prefs::GetString of the same keys (`load_vs_get`).
//
// Each pair runs in one loop on one store file in a temporary folder; the figures are the best
// of many batches, the least disturbed on a shared machine.

#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "services/market/MutationHistoryManager.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using Platform::Prefs;
using ZBMarket::MutationHistoryManager;
using Clock = std::chrono::steady_clock;

constexpr int RECORDS = 5000;

// A data folder of its own, removed at the end.
class Folder {
public:
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "police-market-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
        Platform::Log::SetSink([](Platform::LogLevel, std::string_view, std::string_view) {});
        Prefs::Reset();
        Platform::Paths::SetDataDir(m_path);
        // Offline: a change is recorded and saved, and no upload is asked for.
        Platform::Device::EditProfile([](Platform::DeviceProfile& p) {
            p.reachability = Platform::NetworkReachability::NotReachable;
        });
    }
    ~Folder() {
        Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Device::Reset();
        Platform::Log::Reset();
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

private:
    std::filesystem::path m_path;
};

template <int BATCH>
struct BatchTimer {
    double best = 1e300;
    template <class F>
    void Run(F&& f) {
        const auto start = Clock::now();
        for (int i = 0; i < BATCH; ++i)
            f(i);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (seconds < best) best = seconds;
    }
};

// The records a long offline spell leaves.
void SeedRecords() {
    Prefs::SetInt(MutationHistoryManager::MUTATION_INDEX, RECORDS + 1);
    Prefs::SetInt(MutationHistoryManager::LAST_MUTATION_INDEX, 0);
    for (int i = 1; i <= RECORDS; ++i) {
        Prefs::SetString(
            MutationHistoryManager::TransactionKey(i),
            MutationHistoryManager::WriteMutation(
                {i, i % 7 - 3, "transaction", "level reward",
                 i % 3 ? MutationHistoryManager::BANK : MutationHistoryManager::INVENTORY,
                 i % 2 ? "coins" : "wheels_1"}));
    }
    Prefs::Save();
}

void BM_StepRatio(benchmark::State& state) {
    Folder folder;
    SeedRecords();
    const std::string text = MutationHistoryManager::WriteMutation(
        {1, 10, "transaction", "level reward", MutationHistoryManager::BANK, "coins"});
    // Its records go after the seeded set.
    MutationHistoryManager journal([] { return std::int64_t{1700000000000}; },
                                   [] { return std::int64_t{0}; });
    journal.Load();
    BatchTimer<8> step, save;
    int written = 0;
    for (auto _ : state) {
        // Spends never merge: each is a record of its own, as a new record is.
        step.Run([&](int) { journal.DoBankTransaction("gems", -1, "spend"); });
        // A new key each time, as each record is (the store skips a write of the same value).
        save.Run([&](int) {
            Prefs::SetString("bench_record_" + std::to_string(++written), text);
            Prefs::Save();
        });
    }
    state.counters["step_us"] = step.best / 8 * 1e6;
    state.counters["save_us"] = save.best / 8 * 1e6;
    state.counters["step_vs_save"] = step.best / save.best;
}
BENCHMARK(BM_StepRatio)->Name("Market/StepRatio")->Unit(benchmark::kMillisecond);

void BM_LoadRatio(benchmark::State& state) {
    Folder folder;
    SeedRecords();
    BatchTimer<1> load, get;
    for (auto _ : state) {
        load.Run([&](int) {
            MutationHistoryManager loaded([] { return std::int64_t{0}; },
                                          [] { return std::int64_t{0}; });
            loaded.Load();
            benchmark::DoNotOptimize(loaded.GetCurrentMutationIndex());
        });
        get.Run([&](int) {
            std::size_t bytes = 0;
            for (int i = 1; i <= RECORDS; ++i)
                bytes += Prefs::GetString(MutationHistoryManager::TransactionKey(i)).size();
            benchmark::DoNotOptimize(bytes);
        });
    }
    state.counters["load_ms"] = load.best * 1e3;
    state.counters["get_ms"] = get.best * 1e3;
    state.counters["load_vs_get"] = load.best / get.best;
}
BENCHMARK(BM_LoadRatio)->Name("Market/LoadRatio")->Unit(benchmark::kMillisecond);

}  // namespace
