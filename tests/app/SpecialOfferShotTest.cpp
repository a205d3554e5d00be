// The packaged special offer as a player sees it at 540 x 960: `police` in-process against the
// stand-in backend in a process of its own, serving its packaged catalogue and the offer's
// picture, for a player in their fifth session, installed an hour ago, who chose an officer
// before (so the offer's triggers hold and the start screen is up). On a phone the store gives
// each store product its price text; there is no store on the desktop, so the test gives them
// when the catalogue arrives, as the store would. The pop-up is the packaged offer with its
// picture, the old price and the price on the buy button; the picture is no blank frame and the
// offer's picture is where the template puts it. POLICE_OFFER_SHOT names a file to keep it in.

#include "app/AppTestSupport.h"
#include "app/BackendProcess.h"
#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "app/ScreenShot.h"
#include "core/Zembra.h"
#include "core/Ziroduzi/MarketAccess.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/render/GLContext.h"
#include "platform/render/RenderSurface.h"
#include "platform/ui/Text.h"
#include "server/Requests/Product.h"
#include "server/Requests/ProductSpecialOffer.h"
#include "services/market/MarketEvents.h"
#include "services/market/SpecialOfferPopup.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

constexpr const char* OFFER_ID = "special_offer_coins_large";
constexpr const char* OLD_PRICE = "$5.99";
constexpr const char* PRICE = "$2.99";

struct Probe {
    const char* what;
    int x, y;  // from the picture's top-left corner
    Rgb colour;
};

// Canvas units halved: the canvas is 1080 x 1920 at this size.
const Probe PROBES[] = {
    {"the offer picture's middle coin stack", 270, 470, {255, 200, 40}},
    {"the offer picture's blue, left of the coins", 140, 460, {30, 60, 150}},
    {"the green buy button, left of its price", 125, 690, {46, 158, 60}},
};

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string TextOf(const Engine::Ref<Engine::UI::Text>& label) {
    const Engine::UI::Text* text = label.Get();
    return text && text->gameObject().activeInHierarchy() ? text->text() : "(hidden)";
}

class SpecialOfferShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInProcessApp();
        ZBMarket::MarketEvents::Reset();
    }
    void TearDown() override {
        ZBMarket::MarketEvents::Reset();
        ResetInProcessApp();
    }

    TestSupport::TempDir m_dir{"police-offer-shot"};
};

TEST_F(SpecialOfferShotTest, ThePackagedOfferWithItsPictureAndPrices) {
    if (!Engine::GLContext::Available()) GTEST_SKIP() << "no OpenGL ES device";
    BackendProcess backend(m_dir.Path() / "backend");
    const fs::path data = m_dir.Path() / "data";
    Platform::Paths::SetDataDir(data);
    Platform::Prefs::SetString("BUCKET_GAMEPLAY", R"({"GENDER": "MALE"})");
    // A bucket keeps its 64-bit values as text.
    Platform::Prefs::SetString("BUCKET_USE_STATS",
                               R"({"stats_boot_count": 4, "stats_session_count": 4,)"
                               R"( "stats_install_time": ")" +
                                   std::to_string(NowMs() - 3600 * 1000) + "\"}");
    Platform::Prefs::Save();
    Platform::Prefs::Reset();
    Platform::Paths::Reset();

    // The store's price texts, given when the catalogue is rebuilt, as a phone's store would. The
    // offer's "Was" shows the old product's price, so the old pack is priced as the deal's anchor.
    ZBMarket::MarketEvents::ProductsFetched.Subscribe(ZBCore::Events::SubscriberId::Key(this), [] {
        auto* market = ZBCore::Ziroduzi::Market();
        if (!market) return;
        if (auto product = market->GetProductWithCode("coins_small"))
            product->localizedPrice = OLD_PRICE;
        if (auto product = market->GetProductWithCode("coins_large"))
            product->localizedPrice = PRICE;
    });

    const fs::path shot = m_dir.Path() / "special-offer.png";
    bool drawn = false;
    std::string offerId, title, buy, oldPrice, oldDescriptor;
    bool pictureGiven = false;
    App::RunOptions options = PictureRun(data);
    options.frames = 300;
    options.backend = backend.Url();
    options.backendHoldScale = 0.01;
    options.afterFrames = [&] {
        // The start screen asks when it starts, which may be before the catalogue and the
        // picture have come: then ask again each frame, as its next start would, for at most
        // ten seconds.
        auto* popup = Engine::GameObject::FindObjectOfType<ZBMarket::SpecialOfferPopup>();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!popup && std::chrono::steady_clock::now() < end) {
            if (!Zembra::TryToShowSpecialOfferAtLocation("home")) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                Engine::Runtime::Frame(1.0 / 60.0);
            }
            popup = Engine::GameObject::FindObjectOfType<ZBMarket::SpecialOfferPopup>();
        }
        ASSERT_NE(popup, nullptr);
        for (int i = 0; i < 60; ++i)
            Engine::Runtime::Frame(1.0 / 60.0);
        popup = Engine::GameObject::FindObjectOfType<ZBMarket::SpecialOfferPopup>();
        ASSERT_NE(popup, nullptr);
        offerId = popup->specialOffer() ? popup->specialOffer()->objectID.value_or("") : "";
        title = TextOf(popup->m_titleText);
        buy = TextOf(popup->m_cbaButtonText);
        oldPrice = TextOf(popup->m_offerText);
        oldDescriptor = TextOf(popup->m_offerDescriptorText);
        const Engine::UI::Image* image = popup->m_mainImage.Get();
        pictureGiven = image && image->sprite() && image->sprite()->path.empty();

        ASSERT_TRUE(DrawScreenTo(shot));
        drawn = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(offerId, OFFER_ID);
    EXPECT_EQ(title, "Patrol bonus");
    EXPECT_EQ(buy, std::string("Now ") + PRICE);
    EXPECT_EQ(oldDescriptor, "Was");
    EXPECT_EQ(oldPrice, OLD_PRICE);
    EXPECT_TRUE(pictureGiven) << "the offer's picture is not on the pop-up";

    if (const char* keep = std::getenv("POLICE_OFFER_SHOT"))
        fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture) << "no readable PNG at " << shot;
    EXPECT_GT(DistinctColours(*picture), 200u) << "a blank picture";
    ASSERT_EQ(picture->width, 540);
    ASSERT_EQ(picture->height, 960);
    for (const Probe& p : PROBES)
        EXPECT_TRUE(NearColour(PixelAt(*picture, p.x, p.y), p.colour, 24)) << p.what;
}

}  // namespace
