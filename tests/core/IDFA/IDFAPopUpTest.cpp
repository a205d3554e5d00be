/*
 * Shows the pop-up from its packaged templates and checks what the player sees and what analytics
 * notes when it closes. Show puts the wanted settings in place, opens the template of the current
 * case and runs one frame; the tests then look up children by path or call the button handlers
 * directly. The fixture's popup records and its journal of callbacks tell how each pop-up ended.
 */
#include "core/IDFA/ZBIDFAPopUp.h"

#include "../RecordingServices.h"
#include "../UI/UITestSupport.h"
#include "PackagedPaths.h"
#include "core/Localisation/TextManager.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Text.h"

#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace {

using ZBCore::ZBIDFAPopUp;
using ZBCore::Ziroduzi;
using ZBCore::Services::CoreSettingsView;

struct IDFACase {
    const char* templatePath;
    std::optional<bool> softForceAccept;  // none: no idfaSettings section
};

void PrintTo(const IDFACase& c, std::ostream* os) {
    *os << c.templatePath << " softForceAccept "
        << (c.softForceAccept ? (*c.softForceAccept ? "true" : "false") : "absent");
}

// The packaged templates over the core canvas, with localisation, settings and analytics.
class IDFAPopUpTest : public CoreUITest::UIFixture, public ::testing::WithParamInterface<IDFACase> {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Points resource loading at the packaged files, so the texts and the templates are the
        // real ones. It comes before the text manager is initialised and before a template is
        // loaded.
        Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
        m_text.Initialise();
        Ziroduzi::InitialiseLocalisationZiroduzi(&m_text);
        Ziroduzi::InitialiseGameSettingsZiroduzi(&m_settings);
    }

    ZBIDFAPopUp* Show() {
        // A new settings object for each call. The section is left empty when the case has no
        // value, so "absent" and "false" are really two different inputs.
        auto view = std::make_shared<CoreSettingsView>();
        if (GetParam().softForceAccept)
            view->idfaSettings = CoreSettingsView::IDFA{*GetParam().softForceAccept};
        // Must be in place before the pop-up is shown, because its first frame already has to show
        // the right decline button.
        m_settings.coreSettings = view;
        ZBIDFAPopUp* popup = ZBCore::UI::PopUpBase::ShowPopup<ZBIDFAPopUp>(GetParam().templatePath,
                                                                           Callback("idfa"));
        if (popup) host.Step();  // its first frame
        return popup;
    }
    static bool Active(ZBIDFAPopUp& popup, const char* path) {
        Engine::Transform* found = popup.transform().Find(path);
        // Looks at the object's own flag, not at its parents. A path that is not found counts as
        // inactive.
        return found && found->gameObject().activeSelf();
    }
    static std::string TextOf(ZBIDFAPopUp& popup, const char* path) {
        Engine::Transform* found = popup.transform().Find(path);
        auto* text = found ? found->gameObject().GetComponent<Engine::UI::Text>() : nullptr;
        // A visible marker in place of an empty string, so a missing label cannot pass as an empty
        // translation.
        return text ? text->text() : "<no text>";
    }
    static std::string Localised(const char* key) {
        return Ziroduzi::Localisation()->GetLocalisedString(key);
    }

    ZBLocalisation::TextManager m_text;
    TestSupport::HeldSettings m_settings;
};

TEST_P(IDFAPopUpTest, ItShowsOneDeclineButtonAndTheLocalisedTexts) {
    ZBIDFAPopUp* popup = Show();
    ASSERT_NE(popup, nullptr);
    // A missing section has to behave like false: the real decline button shows and the fake one
    // stays hidden.
    const bool fake = GetParam().softForceAccept.value_or(false);
    EXPECT_EQ(Active(*popup, "Panel/DeclineButton"), !fake);
    EXPECT_EQ(Active(*popup, "Panel/FakeDeclineButton"), fake);
    EXPECT_EQ(TextOf(*popup, "Panel/Title"), Localised("IDFA.Title"));
    EXPECT_EQ(TextOf(*popup, "Panel/Description"), Localised("IDFA.Description"));
    EXPECT_EQ(TextOf(*popup, "Panel/DeclineButton/Label"), Localised("IDFA.DontAllowButton"));
    // The hidden button's label is checked as well, so both carry the same text whichever of them
    // is shown.
    EXPECT_EQ(TextOf(*popup, "Panel/FakeDeclineButton/Label"), Localised("IDFA.DontAllowButton"));
    EXPECT_EQ(TextOf(*popup, "Panel/AcceptButton/Label"), Localised("IDFA.Accept"));
    ASSERT_EQ(PopupRecords().size(), 1u);
    EXPECT_EQ(PopupRecords()[0]->PopupType(), "ZBCore.ZBIDFAPopUp");
}

TEST_P(IDFAPopUpTest, ItsButtonsCloseItAndNoteHow) {
    ZBIDFAPopUp* popup = Show();
    ASSERT_NE(popup, nullptr);
    // Init writes into the record that already exists, as the same index is read after both calls:
    // false gives the value 1 and true gives 0.
    popup->Init(false);
    EXPECT_EQ(PopupRecords().at(0)->Value(), 1);
    popup->Init(true);
    EXPECT_EQ(PopupRecords().at(0)->Value(), 0);
    popup->OnDeclinePressed();
    EXPECT_EQ(PopupRecords().at(0)->CloseType(), "reject");
    // Closing may take some frames, so the test runs on until no pop-up is active and only then
    // counts the closed callback.
    RunUntil([] { return ZBCore::UI::PopUpBase::NumPopupsActive() == 0; });
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "closed callback idfa"), 1);

    popup = Show();
    ASSERT_NE(popup, nullptr);
    popup->OnAcceptPressed();
    // Every Show adds a record, so the second pop-up is at index 1 and the third at index 2.
    EXPECT_EQ(PopupRecords().at(1)->CloseType(), "accept");
    RunUntil([] { return ZBCore::UI::PopUpBase::NumPopupsActive() == 0; });

    popup = Show();
    ASSERT_NE(popup, nullptr);
    popup->SoftPopupClosed();
    // Closing this way names no choice, so the close type stays empty, yet the closed callback
    // still comes: three pop-ups, three callbacks.
    EXPECT_EQ(PopupRecords().at(2)->CloseType(), "");
    RunUntil([] { return ZBCore::UI::PopUpBase::NumPopupsActive() == 0; });
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "closed callback idfa"), 3);
}

// The tests use the same child paths for both templates, so renaming an object such as
// Panel/DeclineButton in either of them breaks these cases.
INSTANTIATE_TEST_SUITE_P(Templates, IDFAPopUpTest,
                         ::testing::Values(IDFACase{"Prefabs/Popups/ZBIDFAPopUp", std::nullopt},
                                           IDFACase{"Prefabs/Popups/ZBIDFAPopUp", true},
                                           IDFACase{"Prefabs/Popups/ZBIDFAPopUp", false},
                                           IDFACase{"Prefabs/Popups/ZembraIDFAPopUp", std::nullopt},
                                           IDFACase{"Prefabs/Popups/ZembraIDFAPopUp", true}));

}  // namespace
