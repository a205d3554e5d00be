// The backend cache's snapshot of 1,000 records (bank-like documents with a map, texts and
// numbers, plus 50 stored answers): writing it (snapshot taken from the cache, encoded, gzipped)
// and reading it (inflated, decoded, records built and read into a fresh cache, which then
// goes), each against a raw zlib deflate of the same snapshot bytes or a presized inflate of the
// same file's stream.
//
// Cache/Ratios times them all in the same loop and reports cache time / zlib time as counters:
// write_vs_deflate against a deflate at the level the cache writes at (how much the cache's own
// work adds to the compression it cannot avoid), write_vs_default against one at zlib's default
// level 6 (the level files were written at before), read_vs_inflate. Cache/WriteFile adds the
// crash-safe file write (flush and renames) to a temporary folder, which depends on the disk.

#include "platform/device/Paths.h"
#include "server/CacheSerializer.h"
#include "server/ServerCache.h"
#include "server/ServerObjectFactory.h"
#include "server/ServerRecord.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using ZBServer::CacheSerializer;
using ZBServer::ServerCache;
using namespace ZBServer::Requests;

constexpr int RECORDS = 1000;
constexpr int ANSWERS = 50;

struct Account : ServerRecord<Account, ServerObjectDocument> {
    static void AddMappings(ZBServer::KeyMapBuilder<Account>& map) {
        ServerObjectDocument::AddMappings(map);
        map.AddMapping("name", &Account::name);
        map.AddMapping("description", &Account::description);
        map.AddMapping("balances", &Account::balances);
        map.AddMapping("tags", &Account::tags);
        map.AddMapping("price", &Account::price);
        map.AddMapping("level", &Account::level);
        map.AddMapping("active", &Account::active);
    }
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::map<std::string, std::int32_t> balances;
    std::optional<std::vector<std::string>> tags;
    float price = 0;
    std::int32_t level = 0;
    bool active = false;
};

// Deterministic pseudo-random numbers.
class Lcg {
public:
    std::uint32_t Next() {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(m_state >> 33);
    }

private:
    std::uint64_t m_state = 20241219;
};

std::string Words(Lcg& rng, int count) {
    static const char* WORDS[] = {"police", "chase", "siren", "badge",  "patrol", "cruiser",
                                  "ticket", "taser", "coins", "wheels", "paint",  "grill"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += WORDS[rng.Next() % 12];
    }
    return text;
}

// A cache of RECORDS disk-cached records, ANSWERS of them answers of 20 hits each.
void Fill(ServerCache& cache) {
    ZBServer::ServerObjectFactory::RegisterType<Account>("account");
    Lcg rng;
    std::vector<std::string> ids;
    for (int i = 0; i < RECORDS; ++i) {
        auto record = std::make_shared<Account>();
        record->objectID = "account_" + std::to_string(i);
        record->objectType = "account";
        record->createdOn = 1700000000000 + i;
        record->updatedOn = 1700000000000 + 2 * i;
        record->name = Words(rng, 2);
        record->description = Words(rng, 12);
        record->balances = {{"coins", static_cast<std::int32_t>(rng.Next() % 100000)},
                            {"gems", static_cast<std::int32_t>(rng.Next() % 100)}};
        record->tags = std::vector<std::string>{Words(rng, 1), Words(rng, 1)};
        record->price = static_cast<float>(rng.Next() % 10000) / 100.0f;
        record->level = static_cast<std::int32_t>(rng.Next() % 50);
        record->active = rng.Next() % 2 == 0;
        record->SetWriteToDisk();
        cache.SetObject(*record->objectID, record);
        ids.push_back(*record->objectID);
    }
    for (int a = 0; a < ANSWERS; ++a) {
        std::vector<ServerCache::DocumentPtr> hits;
        for (int h = 0; h < 20; ++h)
            hits.push_back(cache.GetObject(ids[(a * 20 + h) % RECORDS])->objectData);
        auto answer = std::make_shared<ZBServer::ResponseObjectHandler>(
            hits, std::vector<ServerCache::DocumentPtr>{}, cache, 1700000000000);
        answer->SetWriteToDisk(true);
        cache.AddRequest("answer_" + std::to_string(a), answer);
    }
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& bytes, int level) {
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(out.size() - stream.avail_out);
    deflateEnd(&stream);
    return out;
}

// The gzip stream of a cache file (after its 4-byte length), into a buffer of `size` bytes.
std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& file, std::size_t size) {
    z_stream stream{};
    inflateInit2(&stream, 15 + 16);
    std::vector<std::uint8_t> out(size);
    stream.next_in = const_cast<Bytef*>(file.data() + 4);
    stream.avail_in = static_cast<uInt>(file.size() - 4);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return out;
}

std::vector<std::uint8_t> WriteCache(ServerCache& cache) {
    return *CacheSerializer::Compress(cache.BuildSnapshot().Serialize());
}

void ReadCache(const std::vector<std::uint8_t>& file) {
    ServerCache fresh([] { return std::int64_t{1700000000000}; });
    std::optional<CacheSerializer> snapshot =
        CacheSerializer::Deserialize(*CacheSerializer::Decompress(file), fresh);
    fresh.ReadInCachedObjectsSerialized(snapshot->cacheObjects);
    fresh.ReadInCachedRequestsSerialized(snapshot->cacheRequests);
    benchmark::DoNotOptimize(fresh.Size());
}

using Clock = std::chrono::steady_clock;
constexpr int BATCH = 4;

// The best of many batches: on a shared machine, the figure least disturbed by other load.
struct BatchTimer {
    double best = 1e300;
    template <class F>
    void Run(F&& f) {
        const auto start = Clock::now();
        for (int i = 0; i < BATCH; ++i)
            f();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (seconds < best) best = seconds;
    }
};

void BM_CacheRatios(benchmark::State& state) {
    ServerCache cache([] { return std::int64_t{1700000000000}; });
    Fill(cache);
    const std::vector<std::uint8_t> graph = cache.BuildSnapshot().Serialize();
    const std::vector<std::uint8_t> file = WriteCache(cache);
    const int level = CacheSerializer::COMPRESSION_LEVEL;
    BatchTimer write, deflate, deflateDefault, read, inflate;
    for (auto _ : state) {
        write.Run([&] { benchmark::DoNotOptimize(WriteCache(cache)); });
        deflate.Run([&] { benchmark::DoNotOptimize(Deflate(graph, level)); });
        deflateDefault.Run(
            [&] { benchmark::DoNotOptimize(Deflate(graph, Z_DEFAULT_COMPRESSION)); });
        read.Run([&] { ReadCache(file); });
        inflate.Run([&] { benchmark::DoNotOptimize(Inflate(file, graph.size())); });
    }
    state.counters["graph_kb"] = static_cast<double>(graph.size()) / 1024.0;
    state.counters["file_kb"] = static_cast<double>(file.size()) / 1024.0;
    state.counters["default_file_kb"] =
        static_cast<double>(Deflate(graph, Z_DEFAULT_COMPRESSION).size() + 4) / 1024.0;
    state.counters["write_us"] = write.best / BATCH * 1e6;
    state.counters["deflate_us"] = deflate.best / BATCH * 1e6;
    state.counters["deflate_default_us"] = deflateDefault.best / BATCH * 1e6;
    state.counters["write_vs_deflate"] = write.best / deflate.best;
    state.counters["write_vs_default"] = write.best / deflateDefault.best;
    state.counters["read_us"] = read.best / BATCH * 1e6;
    state.counters["inflate_us"] = inflate.best / BATCH * 1e6;
    state.counters["read_vs_inflate"] = read.best / inflate.best;
}
BENCHMARK(BM_CacheRatios)->Name("Cache/Ratios")->Unit(benchmark::kMillisecond);

void BM_CacheWriteFile(benchmark::State& state) {
    char pattern[] = "/tmp/police-cache-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    Platform::Paths::SetDataDir(folder);
    ServerCache cache([] { return std::int64_t{1700000000000}; });
    Fill(cache);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.WriteOutSerializeCache(false));
    std::filesystem::remove_all(folder);
    Platform::Paths::Reset();
}
BENCHMARK(BM_CacheWriteFile)->Name("Cache/WriteFile")->Unit(benchmark::kMillisecond);

}  // namespace
