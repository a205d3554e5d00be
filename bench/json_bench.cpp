// Decoding and encoding of a typical large backend reply (a few hundred catalogue records,
// about 200 KB, in the client's wire form with ", " separators) by the backend codec, against
// nlohmann::json, nlohmann::ordered_json and RapidJSON's DOM on the same text.
//
// The */Ratios benchmarks time every library inside the same loop and report
// other-library-time / codec-time as counters: above 1 means the codec is faster.
//
// The Handler/* benchmarks read replies of many records through the response handler: a
// non-standard reply of top-level records (tidied into helper objects) and the removal of many
// deleted hits. Their per_record counter (seconds per record) should stay flat as the record count
// grows.

#include "game/flow/Level.h"
#include "server/JSON.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"
#include "server/ServerObjectFactory.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// Deterministic pseudo-random numbers (no dependence on the standard library's engines).
class Lcg {
public:
    std::uint32_t Next() {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(m_state >> 33);
    }
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }

private:
    std::uint64_t m_state = 0x5eed;
};

std::string HexId(Lcg& rng) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 24; ++i)
        id += HEX[rng.Below(16)];
    return id;
}

std::string Words(Lcg& rng, int count) {
    static const char* const WORDS[] = {"police", "car",    "upgrade", "wheel", "siren",  "chase",
                                        "city",   "night",  "chrome",  "turbo", "patrol", "badge",
                                        "Café",   "Straße", "señal",   "rapid", "blue",   "light"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        text += WORDS[rng.Below(sizeof(WORDS) / sizeof(WORDS[0]))];
    }
    return text;
}

JsonTable Record(Lcg& rng, const std::string& id) {
    const std::int64_t created = 1600000000000 + rng.Below(100000000) * 1000ll;
    JsonList tags;
    for (std::uint32_t i = 0, n = 2 + rng.Below(4); i < n; ++i)
        tags.Add(Words(rng, 1));
    JsonList prices;
    for (int i = 0; i < 3; ++i)
        prices.Add(JsonValue(0.49 + rng.Below(2000) / 100.0));
    return JsonTable{
        {"object_id", id},
        {"object_type", "product"},
        {"created_on", created},
        {"updated_on", created + rng.Below(1000000)},
        {"deleted_on", 0},
        {"code", "item_" + std::to_string(rng.Below(100000))},
        {"name", Words(rng, 3)},
        {"description", Words(rng, 20 + static_cast<int>(rng.Below(20)))},
        {"image_url", "https://cdn.example.com/products/" + HexId(rng) + ".png"},
        {"category_id", HexId(rng)},
        {"price", JsonValue(0.99 + rng.Below(10000) / 100.0)},
        {"amount", static_cast<std::int32_t>(rng.Below(5000))},
        {"sort_index", static_cast<std::int32_t>(rng.Below(100))},
        {"is_active", rng.Below(2) == 0},
        {"tags", std::move(tags)},
        {"tier_prices", std::move(prices)},
        {"rarity", JsonTable{{"level", static_cast<std::int32_t>(rng.Below(5))},
                             {"weight", JsonValue(rng.Below(1000) / 1000.0)},
                             {"label", Words(rng, 1)}}},
    };
}

// The reply's "resources" table: hits, their order and a few helper records.
const std::string& ReplyText() {
    static const std::string text = [] {
        Lcg rng;
        JsonTable hits;
        JsonList order;
        for (int i = 0; i < 260; ++i) {
            const std::string id = HexId(rng);
            hits.Set(id, Record(rng, id));
            order.Add(id);
        }
        JsonTable helpers;
        for (int i = 0; i < 12; ++i) {
            const std::string id = HexId(rng);
            helpers.Set(id, JsonTable{{"object_id", id},
                                      {"object_type", "product_category"},
                                      {"name", Words(rng, 2)},
                                      {"updated_on", std::int64_t{1700000000000} + i}});
        }
        const JsonTable reply{{"hits", std::move(hits)},
                              {"order", std::move(order)},
                              {"helper_objects", std::move(helpers)},
                              {"creation_key", "bench"}};
        return *JSON::JsonEncode(reply);
    }();
    return text;
}

using Clock = std::chrono::steady_clock;

// Each library runs a batch of BATCH calls in a row, so it works against its own steady heap
// state rather than the one another library just left behind. The best batch of each library
// is compared: on a shared machine that is the figure least disturbed by other load.
constexpr int BATCH = 8;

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

void ReportRatios(benchmark::State& state, const BatchTimer& codec, const BatchTimer& rapid,
                  const BatchTimer& plain, const BatchTimer& ordered) {
    state.counters["codec_us"] = codec.best / BATCH * 1e6;
    state.counters["vs_rapidjson"] = rapid.best / codec.best;
    state.counters["vs_nlohmann"] = plain.best / codec.best;
    state.counters["vs_ordered_json"] = ordered.best / codec.best;
}

// ---- decoding

void DecodeCodec(const std::string& text) {
    JsonValue value = JSON::JsonDecode(text);
    benchmark::DoNotOptimize(value);
}

void DecodeNlohmann(const std::string& text) {
    nlohmann::json value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
}

void DecodeNlohmannOrdered(const std::string& text) {
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(text);
    benchmark::DoNotOptimize(value);
}

void DecodeRapidJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    benchmark::DoNotOptimize(document);
}

template <void (*Decode)(const std::string&)>
void BM_Decode(benchmark::State& state) {
    const std::string& text = ReplyText();
    for (auto _ : state)
        Decode(text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["reply_kb"] = static_cast<double>(text.size()) / 1024.0;
}

BENCHMARK(BM_Decode<DecodeCodec>)->Name("Decode/Codec");
BENCHMARK(BM_Decode<DecodeRapidJson>)->Name("Decode/RapidJSON");
BENCHMARK(BM_Decode<DecodeNlohmann>)->Name("Decode/nlohmann");
BENCHMARK(BM_Decode<DecodeNlohmannOrdered>)->Name("Decode/nlohmann_ordered");

void BM_DecodeRatios(benchmark::State& state) {
    const std::string& text = ReplyText();
    BatchTimer codec, rapid, plain, ordered;
    for (auto _ : state) {
        codec.Run([&] { DecodeCodec(text); });
        rapid.Run([&] { DecodeRapidJson(text); });
        plain.Run([&] { DecodeNlohmann(text); });
        ordered.Run([&] { DecodeNlohmannOrdered(text); });
    }
    ReportRatios(state, codec, rapid, plain, ordered);
}
BENCHMARK(BM_DecodeRatios)->Name("Decode/Ratios");

// ---- encoding, each from its own decoded tree of the same text

void BM_EncodeCodec(benchmark::State& state) {
    const JsonValue value = JSON::JsonDecode(ReplyText());
    for (auto _ : state) {
        std::optional<std::string> text = JSON::JsonEncode(value);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_EncodeCodec)->Name("Encode/Codec");

void BM_EncodeRapidJson(benchmark::State& state) {
    rapidjson::Document document;
    document.Parse(ReplyText().c_str());
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
}
BENCHMARK(BM_EncodeRapidJson)->Name("Encode/RapidJSON");

template <class Json>
void BM_EncodeNlohmann(benchmark::State& state) {
    const Json value = Json::parse(ReplyText());
    for (auto _ : state) {
        std::string text = value.dump();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_EncodeNlohmann<nlohmann::json>)->Name("Encode/nlohmann");
BENCHMARK(BM_EncodeNlohmann<nlohmann::ordered_json>)->Name("Encode/nlohmann_ordered");

void BM_EncodeRatios(benchmark::State& state) {
    const JsonValue value = JSON::JsonDecode(ReplyText());
    rapidjson::Document document;
    document.Parse(ReplyText().c_str());
    const nlohmann::json plainValue = nlohmann::json::parse(ReplyText());
    const nlohmann::ordered_json orderedValue = nlohmann::ordered_json::parse(ReplyText());
    BatchTimer codec, rapid, plain, ordered;
    for (auto _ : state) {
        codec.Run([&] {
            std::optional<std::string> text = JSON::JsonEncode(value);
            benchmark::DoNotOptimize(text);
        });
        rapid.Run([&] {
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            document.Accept(writer);
            benchmark::DoNotOptimize(buffer.GetString());
        });
        plain.Run([&] {
            std::string text = plainValue.dump();
            benchmark::DoNotOptimize(text);
        });
        ordered.Run([&] {
            std::string text = orderedValue.dump();
            benchmark::DoNotOptimize(text);
        });
    }
    ReportRatios(state, codec, rapid, plain, ordered);
}
BENCHMARK(BM_EncodeRatios)->Name("Encode/Ratios");

// ---- reply handling

void RegisterLevel() {
    static const bool registered = [] {
        ZBServer::ServerObjectFactory::RegisterType<GameRequests::Level>(
            GameRequests::Level::OBJECT_TYPE);
        return true;
    }();
    (void)registered;
}

JsonTable LevelRecord(const std::string& id, std::int64_t deletedOn) {
    return JsonTable{{"object_id", id},           {"object_type", GameRequests::Level::OBJECT_TYPE},
                     {"deleted_on", deletedOn},   {"updated_on", std::int64_t{1700000000000}},
                     {"category_id", "city"},     {"level_type", "end_stage"},
                     {"client_id", "level_" + id}};
}

std::string RecordId(int i) {
    return "6a1f" + std::to_string(1000000 + i);
}

// Runs `step` on a fresh handler and cache each iteration; copying the reply in and tearing
// the result down are not timed.
template <class Build, class Step>
void TimeHandler(benchmark::State& state, const JsonTable& reply, Build build, Step step) {
    RegisterLevel();
    std::optional<ZBServer::ServerCache> cache;
    std::optional<ZBServer::ResponseObjectHandler> handler;
    for (auto _ : state) {
        state.PauseTiming();
        handler.reset();
        cache.emplace([] { return std::int64_t{1700000000000}; });
        JsonTable copy = reply;
        state.ResumeTiming();
        build(handler, std::move(copy), *cache);
        step(*handler);
    }
    // Seconds per record of the timed part.
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A reply of records at the top level (no "hits" / "order"), one of them named by
// "object_id": every other record becomes a helper object.
void BM_HandleWideReply(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    JsonTable reply;
    reply.Reserve(static_cast<std::size_t>(records) + 1);
    for (int i = 0; i < records; ++i)
        reply.Set(RecordId(i), LevelRecord(RecordId(i), 0));
    reply.Set("object_id", RecordId(records / 2));
    TimeHandler(
        state, reply,
        [](auto& handler, JsonTable&& table, ZBServer::ServerCache& cache) {
            handler.emplace(std::move(table), cache);
        },
        [](ZBServer::ResponseObjectHandler& handler) {
            benchmark::DoNotOptimize(handler.GetHelperObjectIDs().Size());
        });
}
BENCHMARK(BM_HandleWideReply)
    ->Name("Handler/WideReply")
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

// A standard reply whose hits are every other one deleted; only RemoveDeletedHits is timed.
void BM_RemoveDeletedHits(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    JsonTable hits;
    JsonList order;
    hits.Reserve(static_cast<std::size_t>(records));
    order.Reserve(static_cast<std::size_t>(records));
    for (int i = 0; i < records; ++i) {
        hits.Set(RecordId(i), LevelRecord(RecordId(i), i % 2 == 0 ? 0 : 1700000000000));
        order.Add(RecordId(i));
    }
    const JsonTable reply{{"hits", std::move(hits)}, {"order", std::move(order)}};
    TimeHandler(
        state, reply,
        [&](auto& handler, JsonTable&& table, ZBServer::ServerCache& cache) {
            state.PauseTiming();
            handler.emplace(std::move(table), cache);
            state.ResumeTiming();
        },
        [](ZBServer::ResponseObjectHandler& handler) {
            handler.RemoveDeletedHits();
            benchmark::DoNotOptimize(handler.GetNumHits());
        });
}
BENCHMARK(BM_RemoveDeletedHits)
    ->Name("Handler/RemoveDeletedHits")
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
