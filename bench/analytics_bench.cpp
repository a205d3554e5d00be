// One upload body of 10,000 mixed typed analytics records: building the records, and encoding
// their exported tables as the body (compact JSON objects back to back) with the services
// layer's writer, against RapidJSON's Writer writing the same values in the same process
// (nlohmann::ordered_json beside it for scale). All three bodies decode to the same records.
//
// Encode/Ratios times every writer inside the same loop and reports other-time / writer-time:
// vs_rapidjson at least 1 / 1.2 is the goal (at most 1.2 times RapidJSON's time).

#include "core/Analytics/AdImpressionSchema.h"
#include "core/Analytics/AdSchema.h"
#include "core/Analytics/CurrencyTransactionSchema.h"
#include "core/Analytics/GameLevelProgressSchema.h"
#include "core/Analytics/GameSettingsReceivedSchema.h"
#include "core/Analytics/GenericEvent.h"
#include "core/Analytics/PlayerPopupSchema.h"
#include "core/json/JsonSerializer.h"

#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ZBAnalytics::Analytics;

constexpr int RECORDS = 10000;

// Builds record i from i alone, so each run works on the same data. The six kinds take turns:
// 10,000 is 6 * 1666 + 4, so cases 0 to 3 get 1667 records each and the last two 1666.
std::shared_ptr<BaseSchema> Make(int i) {
    switch (i % 6) {
        case 0:
            return std::make_shared<GameLevelProgressSchema>(
                i, i % 3, GameLevelProgressSchema::ProgressState::COMPLETE);
        case 1:
            // The amount 1000000000000 + i does not fit in 32 bits.
            return std::make_shared<CurrencyTransactionSchema>(
                CurrencyTransactionSchema::CurrencyType::SOFT, "coins", 25, 1000000000000LL + i,
                "level_reward");
        case 2: {
            auto r = std::make_shared<AdRewardSchema>("max", "lossContinue");
            r->SetInteractionRewarded();
            r->SetBidUSD(0.0125f * static_cast<float>(i % 40));
            return r;
        }
        case 3: {
            AdImpressionData d;
            d.adUnitID = "unit-" + std::to_string(i % 17);
            d.adUnitFormat = "REWARDED";
            // Gives doubles with many digits to print, and an exact zero whenever i is a multiple
            // of 13, as for i = 39.
            d.publisherRevenue = 0.000123456789 * (i % 13);
            d.networkName = "AppLovin";
            d.loadTime = 1200 + i % 300;
            return std::make_shared<AdImpressionStandardSchema>(d);
        }
        case 4: {
            auto r = std::make_shared<GenericEvent>();
            r->SetEventName("level_complete");
            r->SetIntParam(0, i);
            // The quotes inside the text make every writer take its escaping path; i = 4 gives
            // police "scene" 4.
            r->SetStringParam(0, "police \"scene\" " + std::to_string(i % 9));
            r->SetFloatParam(1, 0.1f * static_cast<float>(i % 10));
            r->SetBoolParam(2, i % 2 == 0);
            return r;
        }
        default:
            return std::make_shared<GameSettingsReceivedSchema>(1234.5f + i % 7, i % 50);
    }
}

// The tables are built on the first call and shared by all the encoders, so that each one is timed
// on writing alone and on the same input.
const std::vector<JsonTable>& Tables() {
    static const std::vector<JsonTable> tables = [] {
        std::vector<JsonTable> out;
        out.reserve(RECORDS);
        for (int i = 0; i < RECORDS; ++i)
            out.push_back(Make(i)->GetDataHastable());
        return out;
    }();
    return tables;
}

std::string EncodeCodec(const std::vector<JsonTable>& tables) {
    std::string body;
    // 640 bytes a record make 6,400,000 for the full set, reserved at once so that appending does
    // not regrow the string while the body fits.
    body.reserve(tables.size() * 640);
    for (const JsonTable& table : tables)
        ZBCore::Utils::JsonSerializer::AppendCompact(body, table);
    return body;
}

template <class Writer>
void WriteValue(Writer& writer, const JsonValue& value) {
    switch (value.Kind()) {
        case JsonKind::Null:
            writer.Null();
            break;
        case JsonKind::Bool:
            writer.Bool(value.AsBool());
            break;
        case JsonKind::Int32:
            writer.Int(value.AsInt32());
            break;
        case JsonKind::Int64:
            writer.Int64(value.AsInt64());
            break;
        case JsonKind::Double:
            writer.Double(value.AsDouble());
            break;
        case JsonKind::String: {
            const std::string_view text = value.AsString();
            // The length is passed along because a string_view need not end in a null character.
            writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
            break;
        }
        default:
            writer.Null();  // records are flat
    }
}

std::string EncodeRapidJson(const std::vector<JsonTable>& tables) {
    rapidjson::StringBuffer buffer;
    for (const JsonTable& table : tables) {
        // A RapidJSON writer accepts a single root value, so each record gets a new one. They
        // share the buffer, which puts the objects back to back.
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        for (const auto member : table) {
            writer.Key(member.key.data(), static_cast<rapidjson::SizeType>(member.key.size()));
            WriteValue(writer, member.value);
        }
        writer.EndObject();
    }
    // This copy is part of the measured time, since the encoders all return a std::string.
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Null, and any kind not listed, becomes a JSON null, matching what WriteValue does.
nlohmann::ordered_json ToOrdered(const JsonValue& value) {
    switch (value.Kind()) {
        case JsonKind::Bool:
            return value.AsBool();
        case JsonKind::Int32:
            return value.AsInt32();
        case JsonKind::Int64:
            return value.AsInt64();
        case JsonKind::Double:
            return value.AsDouble();
        case JsonKind::String:
            return std::string(value.AsString());
        default:
            return nullptr;
    }
}

std::string EncodeOrderedJson(const std::vector<JsonTable>& tables) {
    std::string body;
    for (const JsonTable& table : tables) {
        // ordered_json keeps keys in the order they were inserted, so the object is written in
        // table order, as in the RapidJSON encoder. dump() without arguments writes no spaces or
        // line breaks.
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const auto member : table)
            object[std::string(member.key)] = ToOrdered(member.value);
        body += object.dump();
    }
    return body;
}

// The records of a body, read back; floats compared to their 15 significant digits.
std::vector<nlohmann::json> Decode(const std::string& body) {
    std::vector<nlohmann::json> out;
    std::istringstream in(body);
    // Nothing separates the objects, so the stream is read one value at a time: extraction stops
    // after the closing brace and the next round starts there. Skipping whitespace before the peek
    // keeps trailing blanks from looking like another record. Malformed text makes nlohmann throw.
    while (in >> std::ws, in.peek() != EOF) {
        nlohmann::json value;
        in >> value;
        out.push_back(std::move(value));
    }
    return out;
}

bool SameRecords(const std::vector<nlohmann::json>& a, const std::vector<nlohmann::json>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // With equal sizes, finding each key of one record in the other proves that both have the
        // same keys. Key order is not compared.
        if (a[i].size() != b[i].size()) return false;
        for (const auto& [key, value] : a[i].items()) {
            const auto other = b[i].find(key);
            if (other == b[i].end()) return false;
            // One side being a float is enough to compare both as doubles, so a number printed as
            // 2 by one writer and 2.0 by another still matches.
            if (value.is_number_float() || other->is_number_float()) {
                const double x = value.get<double>();
                const double y = other->get<double>();
                // The tolerance grows with values above 1 and stays at 1e-14 below that: 1234.5
                // may differ by about 1.2e-11, while 0.0001 may differ by 1e-14.
                if (std::abs(x - y) > 1e-14 * std::max(1.0, std::abs(x))) return false;
            } else if (value != *other) {
                return false;
            }
        }
    }
    return true;
}

// Called before the timing loop, which also gets the shared tables built outside the measured
// time. After SkipWithError the loop body does not run, so writers that disagree yield no timings.
void CheckBodies(benchmark::State& state) {
    const auto codec = Decode(EncodeCodec(Tables()));
    if (codec.size() != RECORDS || !SameRecords(codec, Decode(EncodeRapidJson(Tables()))) ||
        !SameRecords(codec, Decode(EncodeOrderedJson(Tables())))) {
        state.SkipWithError("the bodies do not decode to the same records");
    }
}

void BM_Build(benchmark::State& state) {
    for (auto _ : state) {
        // The vector lives inside the loop, so freeing the records is timed along with making
        // them. Exporting them to tables is not part of this figure.
        std::vector<std::shared_ptr<BaseSchema>> records;
        records.reserve(RECORDS);
        for (int i = 0; i < RECORDS; ++i)
            records.push_back(Make(i));
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_Build)->Name("Build/TenThousandRecords")->Unit(benchmark::kMillisecond);

// The encoder is a template argument, so each one gets its own instance of the same loop. Freeing
// the returned body counts towards its time.
template <std::string (*Encode)(const std::vector<JsonTable>&)>
void BM_Encode(benchmark::State& state) {
    CheckBodies(state);
    for (auto _ : state) {
        std::string body = Encode(Tables());
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_Encode<EncodeCodec>)->Name("Encode/Codec")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode<EncodeRapidJson>)->Name("Encode/RapidJSON")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode<EncodeOrderedJson>)
    ->Name("Encode/nlohmann_ordered")
    ->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;

// Each writer runs a batch in a row; the best batch of each is compared.
struct BatchTimer {
    static constexpr int BATCH = 4;
    // Larger than any real batch time, so the first batch always replaces it.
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

void BM_EncodeRatios(benchmark::State& state) {
    CheckBodies(state);
    BatchTimer codec, rapid, ordered;
    for (auto _ : state) {
        // The three writers take turns within each iteration, so a slow spell of the machine tends
        // to fall on all of them and not on one alone.
        codec.Run([] { benchmark::DoNotOptimize(EncodeCodec(Tables())); });
        rapid.Run([] { benchmark::DoNotOptimize(EncodeRapidJson(Tables())); });
        ordered.Run([] { benchmark::DoNotOptimize(EncodeOrderedJson(Tables())); });
    }
    // best holds the seconds of a whole batch: 0.040 s for 4 encodes is reported as 10 ms each.
    state.counters["codec_ms"] = codec.best / BatchTimer::BATCH * 1e3;
    // Above 1 means the codec is faster. If RapidJSON's best batch takes 0.040 s and the codec's
    // 0.048 s, this gives 0.83, just at the goal.
    state.counters["vs_rapidjson"] = rapid.best / codec.best;
    state.counters["vs_ordered_json"] = ordered.best / codec.best;
}
// The fixed count gives each writer 5 batches of 4, or 20 encodes, to find its best. The time
// shown for one iteration covers all three writers, 12 encodes, so the counters are the figures to
// read.
BENCHMARK(BM_EncodeRatios)->Name("Encode/Ratios")->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
