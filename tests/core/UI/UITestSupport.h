/*
 * Puts together a core facade around a real canvas object so that pop-up and screen tests can run
 * against it, and writes what happens into one journal. Setting up registers the engine's types,
 * builds the canvas with its delegate, hands the core the fixture's own services and then
 * subscribes to the pop-up events. Analytics notes, both event hubs and the closed callbacks all
 * append to the same list, so a test can check their order relative to one another. Tests move
 * time on by stepping frames until a condition holds.
 */
#pragma once

#include "PackagedPaths.h"
#include "core/Analytics/PlayerPopupSchema.h"
#include "core/Audio/AudioManager.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Services/IAnalytics.h"
#include "core/StartupTestSupport.h"
#include "core/UI/CoreUI.h"
#include "core/UI/PopUpBase.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/anim/AnimTypes.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITypes.h"
#include "support/RecordingAnalytics.h"

#include <memory>
#include <string>
#include <vector>

namespace CoreUITest {

// Hands the core its canvas and the information pop-up's template.
class TestCoreUIDelegate final : public Engine::Component, public ZBCore::CoreUI::IDelegate {
public:
    Engine::TemplateRef info;
    // Stays empty unless a test fills it in; the setup below assigns only info and canvas.
    Engine::TemplateRef forceConnection;
    Engine::Ref<Engine::Component> canvas;

    Engine::TemplateRef GetInfoPopUp() const override { return info; }
    Engine::Ref<Engine::Component> GetCanvas() const override { return canvas; }
    Engine::TemplateRef GetForceConnectionPopUp() const override { return forceConnection; }
    Engine::TemplateRef GetIDFAPopUp() const override { return {}; }
    Engine::TemplateRef GetZembraIDFAPopUp() const override { return {}; }
};

// Every note of the analytics goes in the journal, a pop-up's record shown as its pop-up type.
inline void JournalAnalytics(TestSupport::RecordingAnalytics& analytics,
                             std::vector<std::string>& journal) {
    // The cast tells pop-up records from the rest: those are noted by their pop-up type, and other
    // records by their event name.
    analytics.describe = [](const ZBAnalytics::Analytics::BaseSchema& record) {
        const auto* popup = dynamic_cast<const ZBAnalytics::Analytics::PlayerPopupSchema*>(&record);
        return popup ? popup->PopupType() : record.EventName();
    };
    // Holds the journal by reference, so the list must outlive the analytics object or at least
    // its last note.
    analytics.onNote = [&journal](const std::string& line) { journal.push_back(line); };
}

// The core's facade with a canvas, the information pop-up, save buckets, audio
// and analytics, and a journal of the pop-up events of both hubs.
class UIFixture : public CoreTest::StartupFixture {
protected:
    // The base fixture is set up before any resources or objects are made. The fixtures folder has
    // to be a string literal macro, since it is joined to "/core" at compile time.
    void SetUp() override {
        StartupFixture::SetUp();
        UseResources(POLICE_TEST_FIXTURES_DIR "/core");
    }
    // The pop-up base keeps state outside the fixture, so it is reset here as well as during
    // setup; otherwise one test's pop-ups could show up in the next.
    void TearDown() override {
        StartupFixture::TearDown();
        ZBCore::UI::PopUpBase::Reset();
    }

    // Builds the facade with resources from that root.
    void UseResources(const std::string& root) {
        Platform::Resources::SetRoot(root);
        // The component types are registered before the canvas is built and before a test can ask
        // for a template that uses them.
        Engine::RegisterAnimTypes();
        Engine::UI::RegisterUITypes();
        ZBCore::UI::PopUpBase::Reset();
        m_canvas = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("CoreCanvas");
        m_canvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        auto* canvas = m_canvas->AddComponent<Engine::UI::Canvas>();
        // The delegate sits on the canvas object itself, so it belongs to that object and the
        // fixture keeps just a plain pointer to it.
        m_delegate = m_canvas->AddComponent<TestCoreUIDelegate>();
        m_delegate->canvas = canvas;
        m_delegate->info = {"Prefabs/Popups/TestInfo"};
        // The delegate is in place before the facade receives the core UI, so code reached through
        // the facade finds a canvas and a template.
        m_coreUI.SetDelegate(Engine::Ref<ZBCore::CoreUI::IDelegate>(m_delegate));
        m_saveData.Initialise(nullptr);
        // The facade is given addresses of fixture members and must not be used once the fixture
        // is gone. The services these tests do without are passed as null or empty.
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(&m_saveData, nullptr, {}, nullptr, &m_coreUI,
                                                 nullptr, nullptr, {}, nullptr);
        JournalAnalytics(m_analytics, journal);
        // One recording object fills both analytics roles, so notes made through either end up in
        // the same journal.
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&m_analytics, &m_analytics);
        ZBCore::Ziroduzi::InitialiseAudioZiroduzi(&m_audio);
        using ZBCore::Events::CoreEvents;
        using ZBCore::Events::SubscriberId;
        using ZBCore::Events::UIEvents;
        // The four subscriptions share the fixture as owner and differ by number, 1 to 4; a new
        // one needs a number of its own. A null pop-up is noted as "?" rather than followed.
        CoreEvents::PopupShown.Subscribe(
            SubscriberId::Key(this, 1), [this](ZBCore::UI::PopUpBase* p) {
                journal.push_back("CoreEvents.PopupShown " + (p ? p->name() : std::string("?")));
            });
        CoreEvents::PopupClosed.Subscribe(
            SubscriberId::Key(this, 2), [this](ZBCore::UI::PopUpBase* p) {
                journal.push_back("CoreEvents.PopupClosed " + (p ? p->name() : std::string("?")));
            });
        UIEvents::PopUpShown.Subscribe(SubscriberId::Key(this, 3), [this](int n) {
            journal.push_back("UIEvents.PopUpShown " + std::to_string(n));
        });
        UIEvents::PopUpClosed.Subscribe(SubscriberId::Key(this, 4), [this](int n) {
            journal.push_back("UIEvents.PopUpClosed " + std::to_string(n));
        });
    }

    // A closed callback that notes itself.
    std::function<void()> Callback(const std::string& name) {
        // The name is copied into the callback, so the caller's string may go away, but the
        // fixture itself must still exist when the callback runs.
        return [this, name] { journal.push_back("closed callback " + name); };
    }

    // Frames until `done` holds, at most `max`; the number run.
    int RunUntil(const std::function<bool()>& done, int max = 600) {
        // The condition is tested before the first frame, so one that already holds returns 0, and
        // one that turns true during the third frame returns 3. A return equal to max does not
        // tell a timeout from success on the last frame, so a caller should check the condition
        // itself.
        int n = 0;
        while (!done() && n < max) {
            host.Step();
            ++n;
        }
        return n;
    }

    // The pop-up records, in the order they were opened.
    std::vector<std::shared_ptr<ZBAnalytics::Analytics::PlayerPopupSchema>> PopupRecords() const {
        return m_analytics.KeyedOf<ZBAnalytics::Analytics::PlayerPopupSchema>();
    }

    // Declared before m_analytics on purpose of lifetime: members are destroyed in reverse order,
    // so the list outlives the analytics hook that writes to it.
    std::vector<std::string> journal;
    ZBCore::CoreUI m_coreUI;
    ZBCore::SaveData::SaveDataManager m_saveData;
    ZBAudio::AudioManager m_audio;
    TestSupport::RecordingAnalytics m_analytics;
    // Null until UseResources has run.
    Engine::GameObject* m_canvas = nullptr;
    TestCoreUIDelegate* m_delegate = nullptr;
};

}  // namespace CoreUITest
