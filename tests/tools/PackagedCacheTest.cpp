// The packaged backend snapshot: the shipped file is what the stand-in backend's content gives,
// and a first start answers the level list from it.

#include "tools/PackagedCache.h"

#include "PackagedPaths.h"
#include "game/flow/Level.h"
#include "game/flow/LevelOrder.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "platform/engine/HeadlessHost.h"
#include "server/CacheSearchCriteria.h"
#include "server/CacheSerializer.h"
#include "server/Requests/Product.h"
#include "server/Requests/ProductCategory.h"
#include "server/Requests/ProductExtensions.h"
#include "server/ServerCache.h"
#include "server/ServerEvents.h"
#include "server/ServerObjectFactory.h"
#include "server/ServerObjectMappings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

using GameRequests::Level;
using GameRequests::LevelOrder;
using ZBServer::CacheSerializer;
using ZBServer::ServerCache;
using ZBServer::Requests::Product;
using ZBServer::Requests::ProductCategory;

// Runs each test against cleared process-wide state. The type registry, event hooks, paths, prefs,
// resources and log are all static, so ResetAll runs both before and after a test: records or
// settings left by one would otherwise be visible to the next.
class PackagedCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        // Must follow ResetAll, which clears the paths again. The directory belongs to this
        // fixture object, so the cache tests don't work in a real data directory.
        Platform::Paths::SetDataDir(m_data.Path());
        // ResetAll has just emptied the object factory. The first-start tests never call Build,
        // which registers the types itself, so without this line they would have no Level or
        // Product type to read records into.
        Tools::PackagedCache::RegisterRecordTypes();
    }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ZBServer::ServerObjectMappings::Reset();
        ZBServer::ServerObjectFactory::Reset();
        ZBServer::ServerEvents::Reset();
        Engine::HeadlessHost::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Resources::Reset();
        Platform::Log::Reset();
    }

    // Each record's id and written-back table.
    static std::vector<std::pair<std::string, JsonValue>> Records(
        const std::vector<std::uint8_t>& file) {
        // Deserialize needs a cache to work with; only the returned snapshot is looked at here.
        ServerCache scratch;
        std::vector<std::pair<std::string, JsonValue>> records;
        auto graph = CacheSerializer::Decompress(file);
        // A failure in either step ends up as an empty optional, and the caller then gets an empty
        // list. A damaged file therefore shows up as a failed comparison and not as a crash.
        auto snapshot = graph ? CacheSerializer::Deserialize(*graph, scratch) : std::nullopt;
        if (!snapshot) return records;
        for (const auto& [id, record] : snapshot->cacheObjects)
            records.emplace_back(id, JsonValue(record->GenerateHashTable()));
        return records;
    }

    TestSupport::TempDir m_data{"police-packaged-cache"};
};

TEST_F(PackagedCacheTest, ShippedSnapshotIsWhatTheBackendContentGives) {
    const std::optional<std::vector<std::uint8_t>> built =
        Tools::PackagedCache::Build(POLICE_BACKEND_CONTENT_DIR);
    ASSERT_TRUE(built);
    // A file that cannot be opened yields no bytes, so shipped is simply empty and the failure
    // surfaces in the last comparison, with its rebuild hint.
    std::ifstream in(fs::path(POLICE_DEFAULT_RESOURCES_DIR) / "Configs" /
                         ServerCache::SAVE_BAKED_CACHE_SERIALIZED,
                     std::ios::binary);
    const std::vector<std::uint8_t> shipped(std::istreambuf_iterator<char>(in), {});
    // Counted by content family: 11 for levels, 2 currencies, 18 for items, 15 for products and 10
    // for promotions, 56 in total. Adding or removing a record in the content directory means
    // changing the number below as well as rebuilding the file.
    const auto records = Records(*built);
    // Ten levels and their order; two currencies; ten items with their group, five categories
    // and two rarities; twelve products, two categories and an offer; six promotion ads and
    // four locations. Nothing of the promotion query, which is never kept on disk.
    EXPECT_EQ(records.size(), 56u);
    for (const auto& [id, record] : records) {
        const JsonValue* type = record.AsTable()->Find("object_type");
        ASSERT_NE(type, nullptr) << id;
        // The prefix is seven characters long. A shorter type name is safe here, since substr from
        // 0 just returns what there is.
        EXPECT_NE(type->GetString().substr(0, 7), "xpromo_") << id;
    }
    // Decoded records are compared, not raw bytes, so a file compressed differently still passes
    // if it holds the same ids and tables in the same order.
    EXPECT_EQ(Records(shipped), records)
        << "resources/Configs/rovik_cache_serialized.bytes is out of date: rebuild it with "
           "`cmake --build <build> --target packaged_cache`";
}

TEST_F(PackagedCacheTest, FirstStartAnswersTheLevelListFromThePackagedSnapshot) {
    ServerCache cache;
    EXPECT_TRUE(cache.InitialiseCache("", false, {"base_inventory", "bank"}));

    ZBServer::Request request;
    request.endpoint = "dunmar/levels";
    request.cacheToDisk = true;
    request.hitCacheSearch = ZBServer::CacheSearchCriteria::For<Level>();
    request.helperCacheSearch = {ZBServer::CacheSearchCriteria::For<LevelOrder>()};
    // No reply has been fed to this cache, and Build drops stored answers, so the handler has to
    // be put together from loaded records by the two searches above: levels as hits, their order
    // as a helper.
    auto answer = cache.GetCachedObjectHandler("levels", request);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetNumHits(), 10);
    // Older than anything the backend sends, so the request still goes out.
    EXPECT_EQ(answer->GetCreationTime(), Tools::PackagedCache::CONTENT_TIME);
    auto order = answer->GetHelperObject<LevelOrder>();
    ASSERT_NE(order, nullptr);
    ASSERT_TRUE(order->orderedLevelIDs);
    // Has to be an ASSERT: front() on an empty list below would be undefined.
    ASSERT_EQ(order->orderedLevelIDs->size(), 10u);
    // Ties the two record types together: an id taken from the order record must find a level
    // among the hits.
    auto first = answer->GetHit<Level>(order->orderedLevelIDs->front());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->clientID, "level_1");
}

TEST_F(PackagedCacheTest, FirstStartAnswersTheCatalogueFromThePackagedSnapshot) {
    ServerCache cache;
    EXPECT_TRUE(cache.InitialiseCache("", false, {"base_inventory", "bank"}));

    ZBServer::Request request;
    request.endpoint = "products";
    request.cacheToDisk = true;
    request.hitCacheSearch = ZBServer::CacheSearchCriteria::For<Product>();
    request.helperCacheSearch = {ZBServer::CacheSearchCriteria::For<ProductCategory>()};
    auto answer = cache.GetCachedObjectHandler("products", request);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetNumHits(), 12);
    EXPECT_EQ(answer->GetHelperObjects<ProductCategory>().size(), 2u);
    // One product is followed through to its cost, currency and description, which shows that
    // nested data survives the trip through the file and not just the record count.
    auto wheels = answer->GetHit<Product>("product_wheels_1");
    ASSERT_NE(wheels, nullptr);
    EXPECT_EQ(ZBServer::Requests::ProductExtensions::GetCost(wheels.get()), 250);
    EXPECT_EQ(ZBServer::Requests::ProductExtensions::GetCostCurrency(wheels.get()), "coins");
    ASSERT_NE(wheels->descriptions, nullptr);
    EXPECT_EQ(wheels->descriptions->description1, "Wheels 1");
}

}  // namespace
