// A special offer end to end, four runs of `police` on one data folder against the stand-in
// backend serving a fixture offer ("home", from the second boot, shown at most twice) of a
// product for 200 coins to a player gifted 1000: the first run picks the officer and shows no
// offer; the second ends on the offer over the start screen, its picture served by the
// stand-in; the third buys it; the fourth, the product owned, shows none.

#include "PackagedPaths.h"
#include "app/AppTestSupport.h"
#include "app/BackendProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;
using nlohmann::json;

// The offer picture's one colour, and where its middle lands on a 540 x 960 screen.
constexpr Rgb PICTURE{230, 20, 200};
constexpr double PICTURE_X = 0.5;
// The fraction is taken over the 1920-unit canvas height, so on a 960-pixel screen it falls at
// 422.5 pixels.
constexpr double PICTURE_Y = 845.0 / 1920.0;

// A missing or malformed file makes the parse throw, so a broken fixture stops the set-up at once.
json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}
// The temporary stream closes at the end of the statement, so the file is complete before anything
// reads it.
void WriteJson(const fs::path& file, const json& value) {
    std::ofstream(file) << value.dump(2);
}

// A 64 x 48 PNG of the picture's colour, written with the stored (uncompressed) deflate form.
std::string Png() {
    // Each row is one filter byte plus 64 * 3 colour bytes, so `raw` comes to 48 * 193 = 9264
    // bytes.
    constexpr int W = 64, H = 48;
    std::string raw;
    for (int y = 0; y < H; ++y) {
        // Every PNG row starts with its filter type; 0 leaves the row's bytes as they are.
        raw.push_back('\0');
        for (int x = 0; x < W; ++x) {
            raw.push_back(static_cast<char>(PICTURE.r));
            raw.push_back(static_cast<char>(PICTURE.g));
            raw.push_back(static_cast<char>(PICTURE.b));
        }
    }
    // CRC-32 as PNG chunks need it, bit by bit: `0u - (c & 1u)` is all ones when the low bit is
    // set and zero otherwise, so the polynomial is mixed in without a branch.
    auto crc = [](const std::string& bytes) {
        std::uint32_t c = 0xffffffffu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    };
    // PNG and the zlib trailer store numbers high byte first: 64 becomes 00 00 00 40.
    auto be32 = [](std::uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>(v >> (24 - 8 * i));
        return s;
    };
    // The length counts the data alone, while the checksum covers the type and the data.
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc(type + data));
    };
    // Adler-32 over the uncompressed rows, which ends the zlib stream; `a` starts at 1 and both
    // sums stay below 65521.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    std::string z = "\x78\x01";
    // A stored block holds its length in 16 bits, hence at most 65535 bytes each; the 9264 bytes
    // here fit in one.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        // The first byte marks the last block. Then come the length and its complement, low byte
        // first: 9264 is 0x2430, written 30 24 CF DB.
        z.push_back(at + n == raw.size() ? '\x01' : '\x00');
        z.push_back(static_cast<char>(n & 0xff));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xff));
        z.push_back(static_cast<char>((~n >> 8) & 0xff));
        z += raw.substr(at, n);
    }
    z += be32((b << 16) | a);
    // Eight bits a channel, plain RGB, then three zero bytes; the explicit length 5 keeps those
    // zeros, which would otherwise end the string.
    std::string header = be32(W) + be32(H) + std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", z) +
           chunk("IEND", "");
}

// The stand-in's content with the fixture offer in place of the shipped ones.
void PrepareContent(const fs::path& content) {
    fs::create_directories(content.parent_path());
    fs::copy(POLICE_BACKEND_CONTENT_DIR, content, fs::copy_options::recursive);
    // The gift has to cover the offer's price of 200; the 800 left over is what the test looks for
    // at the end.
    json currencies = ReadJson(content / "currencies.json");
    for (json& currency : currencies["currencies"])
        if (currency["code"] == "coins") currency["gifted_at_registration"] = 1000;
    WriteJson(content / "currencies.json", currencies);

    // No boot promotion pop-up over the offer: the boot location goes.
    json promotion = ReadJson(content / "cross-promotion.json");
    json ads = json::array();
    for (const json& ad : promotion["ads"])
        if (ad["location_id"] != "xpromo_location_boot") ads.push_back(ad);
    promotion["ads"] = ads;
    WriteJson(content / "cross-promotion.json", promotion);

    json items = ReadJson(content / "inventory-items.json");
    // Copying a shipped item keeps every field the fixture does not set; only the identifying ones
    // change.
    json item = items["inventory_items"][0];
    item["object_id"] = "item_offer_kit";
    item["client_id"] = "offer_kit";
    item["code"] = "offer_kit";
    item["name"] = "Offer kit";
    items["inventory_items"].push_back(item);
    WriteJson(content / "inventory-items.json", items);

    json products = ReadJson(content / "products.json");
    json product = products["products"][0];
    product["object_id"] = "product_offer_kit";
    product["client_id"] = "offer_kit";
    product["code"] = "product_offer_kit";
    product["name"] = "Offer kit";
    product["show_in_shop"] = false;
    product["consumable"] = false;
    product["costs"] = json::array(
        {{{"value", 200}, {"related_object_type", "currency"}, {"related_code", "coins"}}});
    // `related_code` and `related_object_id` must match the item added above, and that code is the
    // inventory key the test reads.
    product["side_effects"] = json::array({{{"quantity", 1},
                                            {"related_object_type", "inventory_item"},
                                            {"related_code", "offer_kit"},
                                            {"related_object_id", "item_offer_kit"}}});
    products["products"].push_back(product);
    // Assigning the whole array drops the shipped offers, so no other offer can take the place of
    // this one.
    products["product_special_offers"] = json::array({{
        {"object_id", "special_offer_fixture"},
        {"product_code", "product_offer_kit"},
        {"old_product_code", ""},
        {"image_url", "fixture/kit.png"},
        {"title", "Siren kit"},
        {"subtitle", "Today only"},
        {"body", "Every siren of the force in one kit."},
        {"current_pricing_descriptor", "BUY"},
        {"previous_pricing_descriptor", ""},
        {"locations", {"home"}},
        {"triggers", {{{"condition_type", "boot_count"}, {"value", 2}}}},
        {"repeat_count", 1},
        {"cooldown_timer", 0},
        {"cooldown_sessions", 0},
        {"cooldown_boots", 0},
    }});
    WriteJson(content / "products.json", products);
    // The path under `offer-images` repeats the offer's `image_url`; binary mode keeps the PNG's
    // newline bytes unchanged.
    fs::create_directories(content / "offer-images" / "fixture");
    std::ofstream(content / "offer-images" / "fixture" / "kit.png", std::ios::binary) << Png();
}

// Single quotes keep a path with spaces as one argument; the path must not hold a single quote
// itself.
std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

class SpecialOfferRunTest : public ::testing::Test {
protected:
    // The content is in place before the backend is created on the folder above it.
    void SetUp() override {
        PrepareContent(m_root.Path() / "backend" / "content");
        m_backend = std::make_unique<BackendProcess>(m_root.Path() / "backend");
    }

    // Every run uses the same data folder and backend, so boot count, player and purchases carry
    // over to the next. Each gets its own numbered input script, and `extra` goes last on the
    // command line.
    ProcessResult Run(int frames, const std::string& input, const std::string& extra = "") {
        const fs::path script = m_root.Path() / ("input-" + std::to_string(++m_runs) + ".txt");
        std::ofstream(script) << "# run " << m_runs << "\n" << input;
        return RunPolice("--frames " + std::to_string(frames) + " --log --backend " +
                         m_backend->Url() + " --data-dir " + Quoted(m_root.Path() / "data") +
                         " --device country=US --device screenWidth=540 --device screenHeight=960"
                         " --input " +
                         Quoted(script) + " " + extra);
    }
    // Counts log lines, so it relies on the `--log` that `Run` passes.
    static int Shown(const ProcessResult& run) {
        return Count(run.output, "special offer special_offer_fixture shown at home");
    }
    // Finds the id in the stored preferences, dumped one JSON object a line. Lines that do not
    // parse are skipped, and with no such key the result is empty.
    std::string PlayerId() {
        const ProcessResult dump = RunPolice("prefs --data-dir " + Quoted(m_root.Path() / "data"));
        std::istringstream lines(dump.output);
        for (std::string line; std::getline(lines, line);) {
            const json entry = json::parse(line, nullptr, false);
            if (entry.is_object() && entry.value("key", "") == "authPlayerId")
                return entry["value"].get<std::string>();
        }
        return {};
    }
    // The backend's own record of the player, so the purchase is checked apart from what the game
    // displays.
    json AdminView() {
        std::string body;
        EXPECT_EQ(m_backend->Admin("GET", "/_admin/players/" + PlayerId(), {}, &body), 200);
        return json::parse(body, nullptr, false);
    }

    // Declared before the backend so that it is destroyed after it: the folder outlives the
    // process using it.
    TestSupport::TempDir m_root{"police-offer-run"};
    std::unique_ptr<BackendProcess> m_backend;
    int m_runs = 0;
};

// The runs build on each other in order, so a failed exit code ends the test there.
TEST_F(SpecialOfferRunTest, ShowsTheOfferFromTheSecondBootAndSellsItOnce) {
    // The female officer, then CONTINUE (points from the bottom-left corner).
    const ProcessResult first = Run(520,
                                    "330 touch-down 0 400 470\n331 touch-up 0 400 470\n"
                                    "380 touch-down 0 270 130\n381 touch-up 0 270 130\n");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(Shown(first), 0) << first.output;

    const fs::path shot = m_root.Path() / "offer.png";
    const ProcessResult second = Run(480, "", "--screenshot " + Quoted(shot));
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(Shown(second), 1) << second.output;
    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture.has_value());
    // More than 200 colours rules out a blank frame; the next check finds the fixture's own
    // picture, within a tolerance of 24.
    EXPECT_GT(DistinctColours(*picture), 200u);
    EXPECT_TRUE(NearColour(PixelAtFraction(*picture, PICTURE_X, PICTURE_Y), PICTURE, 24));

    // The buy button, low on the pop-up.
    const ProcessResult third = Run(520, "440 touch-down 0 270 265\n441 touch-up 0 270 265\n");
    ASSERT_EQ(third.exitCode, 0) << third.output;
    EXPECT_EQ(Shown(third), 1) << third.output;

    // Same frames and no input, as in the second run, so only the state left by the earlier runs
    // differs.
    const ProcessResult fourth = Run(480, "");
    ASSERT_EQ(fourth.exitCode, 0) << fourth.output;
    EXPECT_EQ(Shown(fourth), 0) << fourth.output;

    // 1000 gifted less 200 is 800, and one kit means a single sale; the default 0 turns a missing
    // entry into a failed check.
    const json admin = AdminView();
    EXPECT_EQ(admin["bank"].value("coins", 0), 800) << admin.dump();
    EXPECT_EQ(admin["inventory"].value("offer_kit", 0), 1) << admin.dump();
}

}  // namespace
