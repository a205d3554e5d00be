// Special offers: which offer may show where and when, their pictures from the offer picture
// host, and the pop-up that shows one and sells its product.

#include "core/UI/PopUpInfo.h"
#include "tests/services/market/OfferTestSupport.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gmock/gmock.h>

#include <ostream>

namespace MarketTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bucket = ZBCore::SaveData::BucketSpecialOffer;
using Market = ZBCore::Services::IMarketManager;
using ZBMarket::SpecialOfferManager;

// In milliseconds, the unit of the test clock and of the offers' time values: 24 * 60 * 60 * 1000.
// The last validity case writes the same number out in its trigger.
constexpr std::int64_t DAY = 86'400'000;

// "N" is not consumable and grants item N; "O" is consumable and grants item O; "K" costs
// 200 coins and grants item K.
std::vector<std::shared_ptr<R::Product>> Catalogue() {
    // Has no "consumable" key, which counts as not consumable. The ownership cases rest on this
    // difference between N and O.
    auto n = Record<R::Product>(R"({"object_id":"pn","object_type":"product","code":"N",
        "costs":[{"value":10,"related_code":"coins"}],
        "side_effects":[{"quantity":1,"related_object_type":"inventory_item","related_code":"N"}]})");
    auto o = Record<R::Product>(R"({"object_id":"po","object_type":"product","code":"O",
        "consumable":true,
        "side_effects":[{"quantity":1,"related_object_type":"inventory_item","related_code":"O"}]})");
    auto k = Record<R::Product>(R"({"object_id":"pk","object_type":"product","code":"K",
        "name":"Siren kit","costs":[{"value":200,"related_code":"coins"}],
        "side_effects":[{"quantity":1,"related_object_type":"inventory_item","related_code":"K"}]})");
    // Set by hand because the records above carry no localized price, and the pop-up builds its
    // price texts from these strings.
    o->localizedPrice = "500 coins";
    k->localizedPrice = "200 coins";
    return {n, o, k};
}

// An offer of `product`, shown without limit anywhere from the first boot, unless `fields`
// says otherwise (its keys come last and win).
std::shared_ptr<R::ProductSpecialOffer> Offer(const std::string& id, const std::string& product,
                                              const std::string& fields = "") {
    // With "repeat_count":0 in the fields the object holds that key twice, first -1 and then 0,
    // and the parser keeps the later one. The comma is added only when there are fields, since a
    // trailing one would break the JSON.
    return Record<R::ProductSpecialOffer>(
        R"({"object_id":")" + id + R"(","object_type":"product_special_offer","product_code":")" +
        product + R"(","repeat_count":-1,"triggers":[{"condition_type":"boot_count","value":1}])" +
        (fields.empty() ? "" : "," + fields) + "}");
}

// Shared steps of the offer tests: Load serves the catalogue and the offers in one answer, Own
// gives an item, and Ask tries a location and reports what opened. Load has to come first, because
// an offer needs its product from the catalogue to show.
class SpecialOfferTest : public OfferFixture {
protected:
    void Load(const std::vector<ZBServer::ResponseObjectHandler::DocumentPtr>& offers) {
        AnswerProducts(Catalogue(), offers);
    }
    // Asks at the location; the offered product code of the pop-up it opened, or "".
    std::string Ask(const std::string& location) {
        // What opened is read from the analytics event, so the number of events is taken before
        // asking and just the new one is looked at.
        const std::size_t before = m_analytics.Events().size();
        // Passing true lets an offer open over one that is still on screen, so a test can ask
        // several times without closing anything.
        if (!m_market->TryToShowSpecialOfferAtLocation(location, true)) return "";
        const std::vector<std::string> events = m_analytics.Events();
        // Opening must log exactly one event. With none, several or a different one the result is
        // "?", which no test expects, so the mistake shows up as a failed comparison.
        if (events.size() != before + 1) return "?";
        const std::string& line = events.back();
        const std::string prefix = "special_offer_popup product_id=";
        return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "?";
    }
    // Goes through the journal like a real grant, so the offer rules see the item in the same
    // place as a bought one.
    void Own(const std::string& item) {
        m_market->GetMutationHistoryManager()->DoInventoryTransaction(item, 1);
    }
};

// ---- which offer shows

struct Step {
    // Most steps ask here, so a case names the location only when it matters.
    std::string location = "home";
    std::string shows;  // the offered product code, "" for none
    // Added to the clock right before the ask, and the steps add up. With a cooldown of 600,000
    // ms, K is refused after 0 and after 599,999 ms, and one more millisecond brings it back: the
    // limit itself counts as passed.
    std::int64_t laterMs = 0;
    // Each one is a further boot. With "cooldown_boots":2 an offer shown on boot 1 is hidden on
    // boot 2, one boot later, and shows on boot 3. A boot_count trigger of 3 is likewise met after
    // two restarts.
    int restarts = 0;  // runs of the game before the ask
};
// A short play session: the offers on the server, the items the player has, and a row of asks. The
// steps share one history, so what an earlier step showed counts against the later ones.
struct ValidityCase {
    const char* name;
    // The order matters, because the first offer that passes its rules is shown. An offer that
    // fails does not block the one after it.
    std::vector<std::pair<std::string, std::string>> offers;  // product, extra fields
    // An owned product that is not consumable hides its offer. If the offer names an old product,
    // that one is judged instead: N shows to an owner of N when its old product is the consumable
    // O, while K is hidden from an owner of its old product N.
    std::vector<std::string> owned;
    std::vector<Step> steps;
};
void PrintTo(const ValidityCase& c, std::ostream* os) {
    *os << c.name;
}

class ValidityTest : public SpecialOfferTest, public ::testing::WithParamInterface<ValidityCase> {
protected:
    // Numbers the offers o1, o2 and so on in the order of the case. A later run gets the same ids,
    // which is how the saved showings find their offer again.
    void Prepare() {
        std::vector<ZBServer::ResponseObjectHandler::DocumentPtr> offers;
        int i = 0;
        for (const auto& [product, fields] : GetParam().offers)
            offers.push_back(Offer("o" + std::to_string(++i), product, fields));
        Load(offers);
        for (const auto& item : GetParam().owned)
            Own(item);
    }
};

TEST_P(ValidityTest, ShowsTheFirstOfferWhoseRulesHold) {
    Prepare();
    int stepNo = 0;
    for (const Step& step : GetParam().steps) {
        ++stepNo;
        for (int i = 0; i < step.restarts; ++i) {
            // The new run has no products until they are answered again, so the offers are served
            // anew after every restart, before the ask.
            Restart();
            Prepare();
        }
        m_now += step.laterMs;
        EXPECT_EQ(Ask(step.location), step.shows) << "step " << stepNo;
    }
}

// Two triggers, of which the first alone decides here: K shows on the third boot although "other"
// is a type that never lets an offer show by itself.
const std::string BOOT_3_THEN_OTHER =
    R"("triggers":[{"condition_type":"boot_count","value":3},{"condition_type":"other","value":9}])";

// repeat_count counts the showings after the first: 0 gives one, 2 gives three, and -1 sets no
// limit. An empty list of locations means anywhere, but an empty list of triggers means never. The
// time trigger is met at once by a player who has seen no offer, then fails right after the
// showing and holds again a full day later.
INSTANTIATE_TEST_SUITE_P(
    Offers, ValidityTest,
    ::testing::Values(
        ValidityCase{"RepeatZeroShowsOnce",
                     {{"K", R"("repeat_count":0)"}},
                     {},
                     {{.shows = "K"}, {.shows = ""}, {.shows = "", .laterMs = DAY}}},
        ValidityCase{"RepeatTwoShowsThreeTimes",
                     {{"K", R"("repeat_count":2)"}},
                     {},
                     {{.shows = "K"}, {.shows = "K"}, {.shows = "K"}, {.shows = ""}}},
        ValidityCase{
            "RepeatWithoutLimit",
            {{"K", ""}},
            {},
            {{.shows = "K"}, {.shows = "K"}, {.shows = "K"}, {.shows = "K"}, {.shows = "K"}}},
        ValidityCase{"OwnedConsumableOldProductShows",
                     {{"N", R"("old_product_code":"O")"}},
                     {"N", "O"},
                     {{.shows = "N"}}},
        ValidityCase{"OwnedProductThatIsNotConsumableHides", {{"N", ""}}, {"N"}, {{.shows = ""}}},
        ValidityCase{"OwnedOldProductThatIsNotConsumableHides",
                     {{"K", R"("old_product_code":"N")"}},
                     {"N"},
                     {{.shows = ""}}},
        ValidityCase{"ProductNotInTheCatalogue", {{"Z", ""}}, {}, {{.shows = ""}}},
        ValidityCase{
            "HomeOnly",
            {{"K", R"("locations":["home"])"}},
            {},
            {{.location = "level_complete", .shows = ""}, {.location = "home", .shows = "K"}}},
        ValidityCase{"NoLocationsAnywhere",
                     {{"K", R"("locations":[])"}},
                     {},
                     {{.location = "game_over", .shows = "K"},
                      {.location = "level_complete", .shows = "K"}}},
        ValidityCase{"BootCountThenAnotherType",
                     {{"K", BOOT_3_THEN_OTHER}},
                     {},
                     {{.shows = ""}, {.shows = "", .restarts = 1}, {.shows = "K", .restarts = 1}}},
        ValidityCase{"AnotherTypeAloneNever",
                     {{"K", R"("triggers":[{"condition_type":"other","value":0}])"}},
                     {},
                     {{.shows = ""}, {.shows = "", .restarts = 3}}},
        ValidityCase{"NoTriggersNever", {{"K", R"("triggers":[])"}}, {}, {{.shows = ""}}},
        ValidityCase{"FirstOfTwoValid", {{"K", ""}, {"O", ""}}, {}, {{.shows = "K"}}},
        ValidityCase{"SecondWhenTheFirstFails",
                     {{"K", R"("locations":["game_over"])"}, {"O", ""}},
                     {},
                     {{.shows = "O"}}},
        ValidityCase{"CooldownTimer",
                     {{"K", R"("cooldown_timer":600000)"}},
                     {},
                     {{.shows = "K"},
                      {.shows = ""},
                      {.shows = "", .laterMs = 599'999},
                      {.shows = "K", .laterMs = 1}}},
        ValidityCase{"CooldownBoots",
                     {{"K", R"("cooldown_boots":2)"}},
                     {},
                     {{.shows = "K"}, {.shows = "", .restarts = 1}, {.shows = "K", .restarts = 1}}},
        ValidityCase{
            "TimeSinceLastOfferOfADayForANewPlayer",
            {{"K", R"("triggers":[{"condition_type":"time_since_last_offer","value":86400000}])"}},
            {},
            {{.shows = "K"}, {.shows = ""}, {.shows = "K", .laterMs = DAY}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The same loaded offer shows as soon as the connection is back, so being offline is checked at
// the ask and does not drop the offer.
TEST_F(SpecialOfferTest, OfflineNoneShows) {
    Load({Offer("o1", "K")});
    SetOnline(false);
    EXPECT_EQ(Ask("home"), "");
    SetOnline(true);
    EXPECT_EQ(Ask("home"), "K");
}

// The offer must not open with a hole where its picture belongs. The download runs over several
// frames, hence the wait for the texture. A single request is expected in the end, so asking while
// the picture is on its way does not fetch it again.
TEST_F(SpecialOfferTest, APictureNotYetDownloadedBlocksTheOffer) {
    Load({Offer("o1", "K", R"("image_url":"16x8/offers/a.png")")});
    EXPECT_EQ(Ask("home"), "");
    ASSERT_TRUE(StepUntil([this] { return Offers().GetTexture("o1") != nullptr; }));
    EXPECT_EQ(Ask("home"), "K");
    EXPECT_THAT(Hits(), ElementsAre("/img/16x8/offers/a.png"));
}

TEST_F(SpecialOfferTest, NoTemplateOrAnotherPopupWhenNotAllowedShowsNothing) {
    Load({Offer("o1", "K")});
    // The call on the left runs first, and the count is read only if it says that something was
    // shown. A call that showed nothing passes here and is caught by the next check, which stops
    // the test.
    EXPECT_FALSE(m_market->TryToShowSpecialOfferAtLocation("home", false) &&
                 ZBCore::UI::PopUpBase::NumPopupsActive() != 1);
    ASSERT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 1);
    // One pop-up is open now, so the flag decides: false is refused and true opens another on top.
    EXPECT_FALSE(m_market->TryToShowSpecialOfferAtLocation("home", false));
    EXPECT_TRUE(m_market->TryToShowSpecialOfferAtLocation("home", true));
    // Without the template there is nothing to build the pop-up from. The ask has to answer false
    // even though the offer is valid and other pop-ups are allowed.
    m_interface->m_prefabSpecialOffer = {};
    EXPECT_FALSE(m_market->TryToShowSpecialOfferAtLocation("home", true));
}

// ---- picture paths

struct PathCase {
    const char* name;
    const char* path;
    // Expected both from the path check itself and from what reaches the picture host.
    bool fetched;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class PicturePathTest : public SpecialOfferTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PicturePathTest, OnlyAPathUnderTheHostIsFetched) {
    // The rule is checked directly first; the rest of the test shows that the download obeys it.
    EXPECT_EQ(SpecialOfferManager::IsRelativeImagePath(GetParam().path), GetParam().fetched);
    // Started before the offers are loaded, so that a refusal logged during loading is caught.
    Platform::LogCapture log;
    // A good picture beside it: once that one is in, the other has had every chance.
    Load({Offer("o1", "K", std::string(R"("image_url":")") + GetParam().path + R"(")"),
          Offer("o2", "O", R"("image_url":"8x8/barrier.png")")});
    ASSERT_TRUE(StepUntil([this] { return Offers().GetTexture("o2") != nullptr; }));
    if (GetParam().fetched) {
        ASSERT_TRUE(StepUntil([this] { return Offers().GetTexture("o1") != nullptr; }));
        EXPECT_EQ(Ask("home"), "K");
    } else {
        std::vector<std::string> expected = {"/img/8x8/barrier.png"};
        // Compares the whole list of requests, so a refused path that reached the host in some
        // altered form would fail as well.
        EXPECT_EQ(Hits(), expected);
        EXPECT_EQ(Offers().GetTexture("o1"), nullptr);
        // The offer stays unshowable; the next one shows instead.
        EXPECT_EQ(Ask("home"), "O");
        EXPECT_TRUE(log.Contains("picture path refused"));
    }
}

// Every refused path holds at least one of these: a colon, a leading slash, "..", "@", a
// backslash, "?", "#" or a control character. "offers/../../a" starts like a good path but climbs
// out further on, so looking at the beginning alone is not enough. A size folder in front, as in
// "8x8/offers/b.png", is fine.
INSTANTIATE_TEST_SUITE_P(Paths, PicturePathTest,
                         ::testing::Values(PathCase{"Relative", "offers/a.png", true},
                                           PathCase{"SizedRelative", "8x8/offers/b.png", true},
                                           PathCase{"Scheme", "https://x/a.png", false},
                                           PathCase{"SchemeRelative", "//x/a", false},
                                           PathCase{"ParentFolder", "../a", false},
                                           PathCase{"InnerParentFolder", "offers/../../a", false},
                                           PathCase{"UserInfo", "a@b", false},
                                           PathCase{"Backslash", "a\\b", false},
                                           PathCase{"Query", "a.png?x=1", false},
                                           PathCase{"Fragment", "a.png#x", false},
                                           PathCase{"ControlCharacter", "a\nb.png", false},
                                           PathCase{"Absolute", "/a.png", false},
                                           PathCase{"HostColon", "x:80/a.png", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpecialOfferTest, WithoutAHostNoPictureIsFetched) {
    // Has to come before the load, which is when the pictures are asked for.
    SpecialOfferManager::SetOfferImageBaseURL("");
    Load({Offer("o1", "K", R"("image_url":"offers/a.png")")});
    // Nothing is expected to happen, so there is no condition to wait for; the frames give an
    // unwanted request time to show up. The offer stays hidden, since it names a picture that does
    // not arrive.
    Frames(30);
    EXPECT_THAT(Hits(), IsEmpty());
    EXPECT_EQ(Ask("home"), "");
}

// ---- memory

TEST_F(SpecialOfferTest, OnlyTheCurrentOffersPicturesAreHeld) {
    // Makes two offers with ids and pictures of their own, such as "r3-0" with "64x64/r3-0.png".
    // No two rounds share a picture, so every new list makes both earlier ones useless.
    auto listOf = [](int round) {
        std::vector<ZBServer::ResponseObjectHandler::DocumentPtr> offers;
        for (int j = 0; j < 2; ++j) {
            const std::string id = "r" + std::to_string(round) + "-" + std::to_string(j);
            offers.push_back(Offer(id, "K", R"("image_url":"64x64/)" + id + R"(.png")"));
        }
        return offers;
    };
    // True once each current offer has its texture. Measuring before that would count fewer bytes
    // than the round needs.
    auto loaded = [this] {
        for (const auto& offer : Offers().GetSpecialOffers())
            if (!Offers().GetTexture(*offer->objectID)) return false;
        return true;
    };
    for (int round = 0; round < 20; ++round) {
        Load(listOf(round));
        ASSERT_TRUE(StepUntil(loaded)) << "round " << round;
    }
    const std::size_t afterTwenty = Offers().PictureBytes();

    // A fresh run that loads just the last list gives the yardstick: the same two pictures with no
    // earlier rounds behind them.
    Kill();
    Load(listOf(19));
    ASSERT_TRUE(StepUntil(loaded));
    const std::size_t once = Offers().PictureBytes();
    // With nothing loaded both sums would be 0 and the comparison below would pass without proving
    // anything.
    ASSERT_GT(once, 0u);
    // Holding on to all 20 rounds would mean 40 pictures against 2, twenty times as much. The
    // margin of a tenth leaves room for small differences but not for one round kept too long,
    // which would double the sum.
    EXPECT_LE(static_cast<double>(afterTwenty), 1.1 * static_cast<double>(once));
}

// ---- the pop-up

TEST_F(SpecialOfferTest, OpeningCountsTheShowingOnDiskAtOnce) {
    // Moves the clock off its starting value, so that a saved start time cannot be mistaken for
    // the time of the showing.
    m_now += 5000;
    Load({Offer("o1", "K")});
    ASSERT_EQ(Ask("home"), "K");
    const std::int64_t shownAt = m_now;
    // Read before the kill, because the next run counts as a boot of its own and the record must
    // hold the numbers of the run that showed the offer.
    const int boots = m_useStats->GetNumberOfBoots();
    const int sessions = m_useStats->GetNumberOfSessions();
    EXPECT_THAT(m_analytics.Events(), ElementsAre("special_offer_popup product_id=K"));
    // Killed with the offer on screen: the next run still knows it was shown.
    Kill();
    auto* core = ZBCore::Ziroduzi::Core();
    // The time of the last offer is kept once for all offers. The values below are stored under
    // the offer's id, so each offer has its own count and cooldown.
    EXPECT_EQ(core->GetLong(Bucket::LAST_OFFER_TIME, 0), shownAt);
    EXPECT_EQ(core->GetInt(Bucket::REPEAT_SHOWN_COUNT, 0, "o1"), 1);
    EXPECT_EQ(core->GetLong(Bucket::REPEAT_COOLDOWN_LAST_SHOWN_TIME, 0, "o1"), shownAt);
    EXPECT_EQ(core->GetInt(Bucket::REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN, 0, "o1"), boots);
    EXPECT_EQ(core->GetInt(Bucket::REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN, 0, "o1"), sessions);
}

// The second run gets the same offer with the same id. One showing is all that a repeat_count of 0
// allows, and the saved count has to use it up even though the first run had no orderly end.
TEST_F(SpecialOfferTest, TheRepeatLimitHoldsAcrossAKill) {
    Load({Offer("o1", "K", R"("repeat_count":0)")});
    ASSERT_EQ(Ask("home"), "K");
    Kill();
    Load({Offer("o1", "K", R"("repeat_count":0)")});
    EXPECT_EQ(Ask("home"), "");
}

struct TextCase {
    const char* name;
    // Begins with its own comma when not empty, because it is appended straight after the shared
    // text fields. The fields passed to Offer have no such comma.
    const char* fields;
    // Covers the old price and its descriptor together; one must not be visible without the other.
    bool oldPriceShown;
    const char* oldPrice;
    const char* oldDescriptor;
};
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class PopupTextTest : public SpecialOfferTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(PopupTextTest, ShowsTheOffersTexts) {
    Load({Offer(
        "o1", "K",
        std::string(R"("title":"Siren kit","subtitle":"Today only","body":"Louder.",)"
                    R"("current_pricing_descriptor":"Now","previous_pricing_descriptor":"Was")") +
            GetParam().fields)});
    ASSERT_EQ(Ask("home"), "K");
    auto* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_titleText->text(), "Siren kit");
    EXPECT_EQ(popup->m_subtitleText->text(), "Today only");
    EXPECT_EQ(popup->m_bodyText->text(), "Louder.");
    // The button joins the descriptor and the localized price of the offered product with a space:
    // "Now" and "200 coins".
    EXPECT_EQ(popup->m_cbaButtonText->text(), "Now 200 coins");
    EXPECT_EQ(popup->m_offerText->gameObject().activeSelf(), GetParam().oldPriceShown);
    EXPECT_EQ(popup->m_offerDescriptorText->gameObject().activeSelf(), GetParam().oldPriceShown);
    // Hidden labels are not read, so whatever text they still hold does not matter.
    if (GetParam().oldPriceShown) {
        EXPECT_EQ(popup->m_offerText->text(), GetParam().oldPrice);
        EXPECT_EQ(popup->m_offerDescriptorText->text(), GetParam().oldDescriptor);
    }
}

// An old product that the catalogue lacks, such as "Q", hides the old price but leaves the offer
// on screen. A missing offered product is stricter and keeps the whole offer from showing.
INSTANTIATE_TEST_SUITE_P(Texts, PopupTextTest,
                         ::testing::Values(TextCase{"WithOldProduct", R"(,"old_product_code":"O")",
                                                    true, "500 coins", "Was"},
                                           TextCase{"WithoutOldProduct", "", false, "", ""},
                                           TextCase{"OldProductNotInTheCatalogue",
                                                    R"(,"old_product_code":"Q")", false, "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pop-up has to use the texture the offer manager holds for this offer. The wait comes first
// because an offer whose picture is not in yet would not open.
TEST_F(SpecialOfferTest, ThePictureIsShownInTheMainImage) {
    Load({Offer("o1", "K", R"("image_url":"16x8/a.png")")});
    ASSERT_TRUE(StepUntil([this] { return Offers().GetTexture("o1") != nullptr; }));
    ASSERT_EQ(Ask("home"), "K");
    EXPECT_EQ(Popup()->m_mainImage->sprite(), Offers().GetTexture("o1"));
}

TEST_F(SpecialOfferTest, BuyingOfflineShowsTheInformationPopupAndKeepsTheOffer) {
    // More than the 200 coins K costs, so the refusal can only come from the missing connection.
    GiveCoins(1000);
    Load({Offer("o1", "K")});
    ASSERT_EQ(Ask("home"), "K");
    // Cut after the pop-up has opened, since no offer shows while offline.
    SetOnline(false);
    Popup()->OnCTAPressed();
    Frames(2);
    auto* canvas = Engine::GameObject::Find("CoreCanvas");
    EXPECT_NE(canvas->GetComponentInChildren<ZBCore::UI::PopUpInfo>(), nullptr);
    // Stops the test if the offer is gone, because the next line reads from it. It has to stay
    // open and unpurchased so that the player can try again.
    ASSERT_NE(Popup(), nullptr);
    EXPECT_FALSE(Popup()->purchased());
    EXPECT_EQ(m_market->GetBalanceForCurrency("coins"), 1000);
}

TEST_F(SpecialOfferTest, TheOfferClosesOnlyAfterASuccessfulPurchaseAndBuysOnce) {
    GiveCoins(150);
    Load({Offer("o1", "K")});
    ASSERT_EQ(Ask("home"), "K");
    auto* popup = Popup();
    popup->OnCTAPressed();  // 150 of 200 coins: refused, the offer stays
    // Far more frames than a check needs: a close that had wrongly begun would have time to
    // finish, and the pointer comparison would fail.
    Frames(120);
    ASSERT_EQ(Popup(), popup);
    EXPECT_FALSE(popup->purchased());
    EXPECT_EQ(m_market->GetBalanceForCurrency("coins"), 150);

    // Sets the balance and does not add to it: the 800 checked below is 1000 - 200, where adding
    // would have left 950.
    GiveCoins(1000);
    popup->OnCTAPressed();
    EXPECT_TRUE(popup->purchased());
    // The pop-up still exists because no frame has run since the purchase. A second sale would
    // leave 600 coins and two of item K, so the balance and the item count both guard against it.
    popup->OnCTAPressed();  // pressed again while it closes
    EXPECT_EQ(m_market->GetBalanceForCurrency("coins"), 800);
    EXPECT_EQ(m_market->GetMutationHistoryManager()->GetInventoryItemBalance("K"), 1);
    ASSERT_TRUE(StepUntil([this] { return Popup() == nullptr; }));
    // One close in total, and with the purchase as its reason: the refused press earlier must not
    // have logged any.
    EXPECT_THAT(m_analytics.CloseTypes(), ElementsAre("Purchase"));
}

}  // namespace
}  // namespace MarketTest
