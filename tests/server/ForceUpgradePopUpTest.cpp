// The force-upgrade pop-up: a 426 from the stand-in shows the host's packaged template once,
// over the core canvas, and the pop-up announces itself to analytics; its upgrade button opens
// the settings' store link only through the URL opener's allow-list.

#include "tests/core/UI/UITestSupport.h"
#include "tests/server/ServerTestSupport.h"

#include "PackagedPaths.h"
#include "core/CoreTypes.h"
#include "core/Events/CoreEvents.h"
#include "core/Events/UIEvents.h"
#include "core/UI/CoreUI.h"
#include "core/UI/PopUpBase.h"
#include "core/Utils/Application.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/anim/AnimTypes.h"
#include "platform/device/UrlOpener.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITypes.h"
#include "server/PopupForceUpgrade.h"
#include "server/ServerInterface.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <ostream>

namespace ServerTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZBServer::PopupForceUpgrade;

// A resource path without an extension, looked up under the root that SetUp sets. The fixture
// hands it to the host, and StoreLinkTest passes the same path straight to Show.
constexpr const char* TEMPLATE = "Prefabs/Popups/PopupForceUpgrade";

// The host's interface object with the force-upgrade template set.
class UpgradeHost : public ZBServer::ServerInterface {
public:
    // The template path is a member inherited from ServerInterface, so this subclass exists to
    // reach it. An empty path stands for a host with no template.
    void SetPopUp(std::string path) { m_prefabForceUpgradePopUp.path = std::move(path); }
};

// The client against the stand-in, with the shipped templates, a core canvas and a record of
// the analytics events.
class ForceUpgradePopUpTest : public BackendClientFixture {
protected:
    // The order matters: the resource root and the component types have to be in place before a
    // test instantiates the template, and the canvas and analytics have to be reachable before the
    // pop-up looks for them. The server comes last because it takes the host that carries the
    // template path.
    void SetUp() override {
        BackendClientFixture::SetUp();
        Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
        Engine::RegisterAnimTypes();
        Engine::UI::RegisterUITypes();
        ZBCore::RegisterCoreTypes();
        Engine::ComponentRegistry::AddStaticRegistration(&PopupForceUpgrade::RegisterType);
        // The count of active pop-ups is static. Clearing it here lets the tests compare
        // NumPopupsActive with exactly 1, whatever ran before.
        ZBCore::UI::PopUpBase::Reset();

        // The first test expects the pop-up to be a direct child of this object.
        m_canvas = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("CoreCanvas");
        m_canvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        auto* canvas = m_canvas->AddComponent<Engine::UI::Canvas>();
        auto* coreDelegate = m_canvas->AddComponent<CoreUITest::TestCoreUIDelegate>();
        coreDelegate->canvas = canvas;
        m_coreUI.SetDelegate(Engine::Ref<ZBCore::CoreUI::IDelegate>(coreDelegate));
        // Of the core services, this fixture supplies just the UI; the other arguments are null or
        // empty.
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(nullptr, nullptr, {}, nullptr, &m_coreUI, nullptr,
                                                 nullptr, {}, nullptr);
        // From here on, events sent to m_analytics end up as text lines in m_journal, which
        // UpgradeEvents counts.
        CoreUITest::JournalAnalytics(m_analytics, m_journal);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&m_analytics, &m_analytics);

        m_upgradeHost = Engine::GameObject::Create("ServerInterface")->AddComponent<UpgradeHost>();
        m_upgradeHost->SetPopUp(TEMPLATE);
        m_server = std::make_unique<Server>();
        // The server reads its time from m_now through this lambda, so a test moves the server's
        // clock by adding to m_now, separately from the frames that RunFor steps.
        m_server->SetClock([this] { return m_now; });
        m_server->Initialise(Engine::Ref<ZBServer::ServerInterface>(m_upgradeHost));
        GivePlayer(*m_server, m_player);
    }

    // The store link source, the URL opener's record and the service registry are static and
    // outlive the fixture. The registry holds the addresses of m_coreUI and m_analytics, so it is
    // reset while those members still exist.
    void TearDown() override {
        PopupForceUpgrade::SetStoreLinkSource({});
        Platform::UrlOpener::Reset();
        ZBCore::Ziroduzi::Reset();
        BackendClientFixture::TearDown();
        ZBCore::UI::PopUpBase::Reset();
        ZBCore::Events::CoreEvents::Reset();
        ZBCore::Events::UIEvents::Reset();
    }

    // Counts journal lines equal to the whole expected text. With application version 1.2.3 that
    // is "event forced_upgrade_popup game_edition_version=1.2.3", so an event with another version
    // or an extra parameter is not counted.
    std::size_t UpgradeEvents() const {
        const std::string expected =
            std::string("event forced_upgrade_popup ") +
            "game_edition_version=" + ZBCore::Utils::Application::GetApplicationVersion();
        return static_cast<std::size_t>(std::count(m_journal.begin(), m_journal.end(), expected));
    }
    static std::vector<PopupForceUpgrade*> PopUps() {
        return Engine::GameObject::FindObjectsOfType<PopupForceUpgrade>();
    }

    // Declared before m_analytics, so it is destroyed after the recorder that writes to it.
    std::vector<std::string> m_journal;
    TestSupport::RecordingAnalytics m_analytics;
    ZBCore::CoreUI m_coreUI;
    Engine::GameObject* m_canvas = nullptr;
    UpgradeHost* m_upgradeHost = nullptr;
};

// Three requests meet the same 426, then a fourth is queued once the client has already given up.
// The pop-up and its event must stay at one throughout.
TEST_F(ForceUpgradePopUpTest, AVersionErrorShowsThePopUpOnceAndSendsItsEvent) {
    // The fault covers whichever endpoint is asked and keeps applying, so the three requests below
    // all get the 426.
    AddFault(R"({"endpoint": "*", "kind": "status", "status": 426, "always": true})");
    // Sent in one tick: the answers after the first arrive while the queue is paused.
    Queue(Get("bank"), "bank");
    Queue(Get("currencies"), "currencies");
    Queue(Get("products"), "products");
    ASSERT_TRUE(RunUntil([&] { return !PopUps().empty(); }));
    // The wait above ends as soon as a pop-up exists. This extra time lets the remaining answers
    // arrive, so a second pop-up or event would show in the counts below.
    RunFor(1.2);

    const std::vector<PopupForceUpgrade*> shown = PopUps();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->gameObject().parent(), m_canvas);
    EXPECT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 1);
    EXPECT_EQ(UpgradeEvents(), 1u);
    EXPECT_TRUE(m_server->IsQueuePaused());
    // Every caller hears the status; none waits for an answer that cannot come.
    EXPECT_THAT(m_callbacks.What(), ::testing::UnorderedElementsAre(
                                        "error:bank", "error:currencies", "error:products"));
    for (const auto& entry : m_callbacks.entries)
        EXPECT_EQ(entry.code, Server::VERSION_ERROR) << entry.what;

    // What is asked later in the run fails at once, with no second pop-up.
    Queue(Get("inventory"), "later");
    // No frame is run between Queue and this check, so the error callback has to come from within
    // the Queue call itself.
    EXPECT_EQ(m_callbacks.entries.back().what, "error:later");
    EXPECT_EQ(m_callbacks.entries.back().code, Server::VERSION_ERROR);
    m_now += 100;
    RunFor(0.6);
    EXPECT_EQ(LogLines(" -> 426"), 3);
    EXPECT_EQ(PopUps().size(), 1u);
    EXPECT_EQ(UpgradeEvents(), 1u);
}

TEST_F(ForceUpgradePopUpTest, WithoutATemplateNothingIsShown) {
    // SetUp has already initialised the server with the full path. Clearing it now works because
    // the path is read from the host when the error arrives.
    m_upgradeHost->SetPopUp("");
    AddFault(R"({"endpoint": "bank", "kind": "status", "status": 426})");
    Queue(Get("bank"), "bank");
    // With no pop-up to wait for, the paused queue is the sign that the 426 was handled.
    ASSERT_TRUE(RunUntil([&] { return m_server->IsQueuePaused(); }));
    RunFor(0.6);
    EXPECT_THAT(PopUps(), IsEmpty());
    EXPECT_EQ(UpgradeEvents(), 0u);
}

struct StoreLinkCase {
    const char* name;
    std::optional<std::string> link;  // what the settings hold; none: no links section
    std::vector<std::string> opened;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages.
void PrintTo(const StoreLinkCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreLinkTest : public ForceUpgradePopUpTest,
                      public ::testing::WithParamInterface<StoreLinkCase> {};

TEST_P(StoreLinkTest, TheUpgradeButtonOpensOnlyAnAllowedLinkAndThePopUpStays) {
    const StoreLinkCase& c = GetParam();
    // The link is copied into the lambda because the source is kept in static state beyond this
    // statement. TearDown replaces it with an empty source.
    PopupForceUpgrade::SetStoreLinkSource([link = c.link] { return link; });
    PopupForceUpgrade* popUp = PopupForceUpgrade::Show(Engine::TemplateRef{TEMPLATE});
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(UpgradeEvents(), 1u);
    // The template's own button, as a player presses it.
    auto* button = popUp->gameObject().GetComponentInChildren<Engine::UI::Button>();
    ASSERT_NE(button, nullptr);
    button->Press();
    // For a refused link the expected list is empty, so the press must leave no trace in the
    // opener's record.
    EXPECT_EQ(Platform::UrlOpener::Opened(), c.opened);
    // The reference turns false once its object is destroyed, and the frames run next give a
    // pending destruction time to take effect.
    const Engine::Ref<PopupForceUpgrade> ref(popUp);
    RunFor(0.5);
    EXPECT_TRUE(ref) << "the pop-up stays open";
    EXPECT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 1);
}

// A missing links section (nullopt) and a link that is present but empty are separate cases. The
// last three have text in the link but a scheme other than https, and none of them may be opened.
INSTANTIATE_TEST_SUITE_P(
    Links, StoreLinkTest,
    ::testing::Values(StoreLinkCase{"StorePage",
                                    "https://example.com/police/android",
                                    {"https://example.com/police/android"}},
                      StoreLinkCase{"NoLinksSection", std::nullopt, {}},
                      StoreLinkCase{"EmptyLink", "", {}},
                      StoreLinkCase{"ScriptLink", "javascript:alert(1)", {}},
                      StoreLinkCase{"FileLink", "file:///data/data/com.example/shared_prefs", {}},
                      StoreLinkCase{"CustomScheme", "intent://details?id=x#Intent;end", {}}),
    [](const ::testing::TestParamInfo<StoreLinkCase>& info) {
        // The name becomes part of the test's name, so GoogleTest requires it to be unique in the
        // suite and made of letters, digits or underscores.
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace ServerTest
