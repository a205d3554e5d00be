/*
 * Checks how long an asset lives: the engine holds it after Create, and handles turn false once it
 * is destroyed. Being gone for handles and having its memory freed are separate moments, so the
 * tests read the handle and the count of destructor calls side by side. That count is shared by
 * the whole test program and is zeroed before each test.
 */
#include "EngineTestSupport.h"

#include "platform/engine/Asset.h"
#include "platform/engine/Ref.h"
#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// A stand-in for a texture: counts the ones whose memory was freed.
class Pixels final : public Asset {
public:
    static int& freed() {
        static int n = 0;
        return n;
    }
    ~Pixels() override { ++freed(); }
    int width() const { return m_width; }

private:
    // The constructor is private, so Asset needs friendship to build a Pixels inside Create.
    friend class Asset;
    explicit Pixels(int width) : m_width(width) {}
    int m_width;
};

class AssetTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        // The base setup runs first, so anything it frees is not counted.
        EngineFixture::SetUp();
        Pixels::freed() = 0;
    }
};

TEST_F(AssetTest, CreatedAssetIsHeldByTheEngineAndReadThroughHandles) {
    Pixels* p = Asset::Create<Pixels>(64);
    p->SetName("Icon");
    const Ref<Pixels> ref(p);
    const Ref<Asset> base(p);
    EXPECT_EQ(ref->width(), 64);
    EXPECT_EQ(base->name(), "Icon");
    EXPECT_EQ(Asset::count(), 1u);
    EXPECT_EQ(ref.As<Asset>().Get(), p);
}

TEST_F(AssetTest, DestroyWaitsForTheEndOfTheFrameAndImmediateDoesNot) {
    Pixels* later = Asset::Create<Pixels>(1);
    Pixels* now = Asset::Create<Pixels>(2);
    const Ref<Pixels> laterRef(later), nowRef(now);

    GameObject::Destroy(later);
    EXPECT_TRUE(laterRef) << "read until the end of the frame";
    EXPECT_TRUE(later->IsPendingDestroy());
    {
        // While the scope is open, the destroyed asset is already gone for its handle but its
        // memory remains. Closing the scope frees it.
        detail::World::Scope call;  // as inside a callback
        GameObject::DestroyImmediate(nowRef);
        EXPECT_FALSE(nowRef);
        EXPECT_EQ(Pixels::freed(), 0) << "memory outlives the engine call";
    }
    EXPECT_EQ(Pixels::freed(), 1);
    EXPECT_EQ(Asset::count(), 1u);

    host.Step();
    EXPECT_FALSE(laterRef);
    EXPECT_EQ(Pixels::freed(), 2);
    EXPECT_EQ(Asset::count(), 0u);
    GameObject::Destroy(laterRef);  // a handle to a gone asset is ignored
}

TEST_F(AssetTest, ResetFreesEveryAsset) {
    std::vector<Ref<Pixels>> refs;
    for (int i = 0; i < 3; ++i)
        refs.emplace_back(Asset::Create<Pixels>(i));
    // One asset is already waiting for destruction, so a total of 3 also shows that it is not
    // freed twice.
    GameObject::Destroy(refs[0]);
    HeadlessHost::Reset();
    EXPECT_EQ(Pixels::freed(), 3);
    for (const auto& r : refs)
        EXPECT_FALSE(r);
}

}  // namespace
