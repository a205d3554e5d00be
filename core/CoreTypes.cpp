/*
 * Binds the core's components and data types to the names that scene, prefab and asset data use
 * for them. Each RegisterType pairs string keys with member pointers, and the codecs at the top
 * tell the registry how to read the field types that need special handling. RegisterNow calls the
 * RegisterType functions one by one, and RegisterCoreTypes passes its address to the registry. The
 * strings are the contract with the data: a C++ member can be renamed freely, but a changed key no
 * longer matches data written with the old one.
 */
#include "core/CoreTypes.h"

#include "core/Audio/AudioChannel.h"
#include "core/Audio/AudioInterface.h"
#include "core/Audio/AudioSoundList.h"
#include "core/Bootstrap.h"
#include "core/GameCore/GameCoreInterface.h"
#include "core/GameCore/ZBLoadGameSettings.h"
#include "core/GameCore/ZBLoadScreen.h"
#include "core/Haptics/HapticsManager.h"
#include "core/IDFA/ZBIDFAPopUp.h"
#include "core/Input/ZBInputController.h"
#include "core/Interface/CoreInputInterface.h"
#include "core/Interface/CoreUIInterface.h"
#include "core/UI/LoadingSpinnerWidget.h"
#include "core/UI/NonDrawingGraphic.h"
#include "core/UI/PauseTimeScale.h"
#include "core/UI/PopUpForceConnection.h"
#include "core/UI/PopUpInfo.h"
#include "core/UI/PopUpSettings.h"
#include "core/UI/ScreenManager.h"
#include "core/UI/UIAnimator.h"
#include "core/UI/ZembraCanvas.h"
#include "core/Utils/AppDelegateLoudspeaker.h"
#include "core/Utils/DeviceSettingsManager.h"
#include "platform/audio/AudioFieldCodecs.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/DataAssets.h"
#include "platform/ui/UIFieldCodecs.h"

// The codec specialisations stand ahead of the registrations because C++ needs an explicit
// specialisation declared before the first use that would instantiate the template for that type.
// A codec for another field type belongs up here too.
template <>
struct Engine::FieldCodec<ZBAudio::AudioClipReference>
    : Engine::DataFieldCodec<ZBAudio::AudioClipReference> {};

// The sound list as the path of its data asset ("Audio/AudioSoundList").
template <>
struct Engine::FieldCodec<std::shared_ptr<ZBAudio::AudioSoundList>> {
    // False is kept for data of the wrong kind. Null and an asset that fails to load both count as
    // read and leave the pointer empty, so whoever uses the list must be ready for null.
    static bool Read(const nlohmann::json& in, std::shared_ptr<ZBAudio::AudioSoundList>& out,
                     FieldContext& ctx) {
        // Null means that no list was chosen. The reset matters when the target already held a
        // list, which would otherwise survive the read.
        if (in.is_null()) {
            out.reset();
            return true;
        }
        // A number such as 7 ends here with "expected a sound list's path, found number", and the
        // target keeps what it had.
        if (!in.is_string())
            return ctx.Fail(fmt::format("expected a sound list's path, found {}", in.type_name()));
        auto list = Engine::DataAssets::Load<ZBAudio::AudioSoundList>(in.get<std::string>());
        // A missing or broken asset costs only the sound list: the problem is reported as a
        // warning and the object that holds the field goes on loading.
        if (!list) {
            ctx.Warn(fmt::format("sound list '{}' could not be loaded", in.get<std::string>()));
            out.reset();
            return true;
        }
        // Every successful read builds its own list object. Two fields that name the same path
        // therefore get separate copies, and a change made through one is not seen through the
        // other.
        out = std::make_shared<ZBAudio::AudioSoundList>(std::move(*list));
        return true;
    }
};

template <>
struct Engine::FieldCodec<ZBCore::UI::UIAnimState>
    : Engine::DataFieldCodec<ZBCore::UI::UIAnimState> {};

namespace ZBCore {

// Being a member function lets this take pointers to Bootstrap's private fields. Only the
// editor-set references are bound; the services that start-up builds stay out of the data. Seven
// of the interfaces, from the server to cross-promotion, are bound as plain Engine::Component, so
// the field's type does not say which concrete component is expected there.
void Bootstrap::RegisterType() {
    Engine::ComponentRegistry::Register<Bootstrap>(TYPE_NAME)
        .Field("m_coreUIInterface", &Bootstrap::m_coreUIInterface)
        .Field("m_inputInterface", &Bootstrap::m_inputInterface)
        .Field("m_serverInterface", &Bootstrap::m_serverInterface)
        .Field("m_saveDataInterface", &Bootstrap::m_saveDataInterface)
        .Field("m_adsInterface", &Bootstrap::m_adsInterface)
        .Field("m_audioInterface", &Bootstrap::m_audioInterface)
        .Field("m_gdprInterface", &Bootstrap::m_gdprInterface)
        .Field("m_gameSettingsInterface", &Bootstrap::m_gameSettingsInterface)
        .Field("m_ratingInterface", &Bootstrap::m_ratingInterface)
        .Field("m_marketInterface", &Bootstrap::m_marketInterface)
        .Field("m_crossPromotionInterface", &Bootstrap::m_crossPromotionInterface)
        .Field("m_gameCoreInterface", &Bootstrap::m_gameCoreInterface)
        .Field("m_sceneExecutionOrder", &Bootstrap::m_sceneExecutionOrder);
}

void Interface::CoreUIInterface::RegisterType() {
    Engine::ComponentRegistry::Register<CoreUIInterface>(TYPE_NAME)
        .Field("m_prefabInfoPopUp", &CoreUIInterface::m_prefabInfoPopUp)
        .Field("m_prefabForceConnectionPopUp", &CoreUIInterface::m_prefabForceConnectionPopUp)
        .Field("m_prefabIDFA", &CoreUIInterface::m_prefabIDFA)
        .Field("m_prefabZembraIDFA", &CoreUIInterface::m_prefabZembraIDFA)
        .Field("m_canvas", &CoreUIInterface::m_canvas);
}

void Interface::CoreInputInterface::RegisterType() {
    Engine::ComponentRegistry::Register<CoreInputInterface>(TYPE_NAME)
        .Field("m_maxFingerCount", &CoreInputInterface::m_maxFingerCount)
        .Field("m_stopInputDuringAds", &CoreInputInterface::m_stopInputDuringAds)
        .Field("m_popUpsToStopInput", &CoreInputInterface::m_popUpsToStopInput);
}

// With no fields or methods bound, the type can be created by its name but takes no values from
// the data. The same holds for the other registrations that consist of a bare Register call.
void Utils::AppDelegateLoudspeaker::RegisterType() {
    Engine::ComponentRegistry::Register<AppDelegateLoudspeaker>(TYPE_NAME);
}

void Utils::DeviceSettingsManager::RegisterType() {
    Engine::ComponentRegistry::Register<DeviceSettingsManager>(TYPE_NAME);
}

void ZBInputController::RegisterType() {
    Engine::ComponentRegistry::Register<ZBInputController>(TYPE_NAME);
}

// ---- UI: animator, canvas, pop-ups, screens

void UI::UIAnimator::RegisterType() {
    // UIAnimState is a plain data type and not a component, hence RegisterData with a name written
    // out in place of TYPE_NAME. It is registered ahead of the animator that uses it.
    Engine::ComponentRegistry::RegisterData<UIAnimState>("ZBCore.UI.UIAnimState")
        .Field("animationName", &UIAnimState::animationName)
        .Field("isPositionRelative", &UIAnimState::isPositionRelative)
        .Field("overrideFirstPosition", &UIAnimState::overrideFirstPosition);
    // Field binds a value to be read, while Method binds a function under a name, so that it can
    // be found by that string as well as called from code. Renaming StopAnimator's key would break
    // whatever refers to it by name.
    Engine::ComponentRegistry::Register<UIAnimator>(TYPE_NAME)
        .Field("m_animStates", &UIAnimator::m_animStates)
        .Field("m_animator", &UIAnimator::m_animator)
        .Field("m_useFirstFrameHack", &UIAnimator::m_useFirstFrameHack)
        .Field("m_continueAnimationOnEnable", &UIAnimator::m_continueAnimationOnEnable)
        .Field("m_turnOnAnimatorOnEnable", &UIAnimator::m_turnOnAnimatorOnEnable)
        .Method("StopAnimator", &UIAnimator::StopAnimator);
}

void UI::ZembraCanvas::RegisterType() {
    Engine::ComponentRegistry::Register<ZembraCanvas>(TYPE_NAME)
        .Field("m_canvas", &ZembraCanvas::m_canvas)
        .Field("m_backgroundImage", &ZembraCanvas::m_backgroundImage)
        .Field("m_bgSprite", &ZembraCanvas::m_bgSprite)
        .Field("m_useTopSafeArea", &ZembraCanvas::m_useTopSafeArea)
        .Field("m_useBottomSafeArea", &ZembraCanvas::m_useBottomSafeArea);
}

void UI::LoadingSpinnerWidget::RegisterType() {
    Engine::ComponentRegistry::Register<LoadingSpinnerWidget>(TYPE_NAME)
        .Field("m_turnOnObjects", &LoadingSpinnerWidget::m_turnOnObjects)
        .Method("AddRequest", &LoadingSpinnerWidget::AddRequest)
        .Method("RemoveRequest", &LoadingSpinnerWidget::RemoveRequest)
        .Method("Clear", &LoadingSpinnerWidget::Clear);
}

void UI::PauseTimeScale::RegisterType() {
    Engine::ComponentRegistry::Register<PauseTimeScale>(TYPE_NAME);
}

void UI::NonDrawingGraphic::RegisterType() {
    Engine::ComponentRegistry::Register<NonDrawingGraphic>(TYPE_NAME).Field(
        "m_raycastTarget", &NonDrawingGraphic::m_raycastTarget);
}

// No base class is named in the chain, so each pop-up type lists Close and OnClosedPopUpPressed
// for itself. A new pop-up whose data refers to these names needs the same two lines.
void UI::PopUpInfo::RegisterType() {
    Engine::ComponentRegistry::Register<PopUpInfo>(TYPE_NAME)
        .Field("m_bodyText", &PopUpInfo::m_bodyText)
        .Method("Close", &PopUpInfo::Close)
        .Method("OnClosedPopUpPressed", &PopUpInfo::OnClosedPopUpPressed);
}

void UI::PopUpForceConnection::RegisterType() {
    Engine::ComponentRegistry::Register<PopUpForceConnection>(TYPE_NAME)
        .Method("Close", &PopUpForceConnection::Close)
        .Method("OnClosedPopUpPressed", &PopUpForceConnection::OnClosedPopUpPressed);
}

void ZBIDFAPopUp::RegisterType() {
    Engine::ComponentRegistry::Register<ZBIDFAPopUp>(TYPE_NAME)
        .Field("m_declineButton", &ZBIDFAPopUp::m_declineButton)
        .Field("m_fakeDeclineButton", &ZBIDFAPopUp::m_fakeDeclineButton)
        .Field("m_titleText", &ZBIDFAPopUp::m_titleText)
        .Field("m_descriptionText", &ZBIDFAPopUp::m_descriptionText)
        .Field("m_declineText", &ZBIDFAPopUp::m_declineText)
        .Field("m_declineFakeText", &ZBIDFAPopUp::m_declineFakeText)
        .Field("m_acceptText", &ZBIDFAPopUp::m_acceptText)
        .Method("Close", &ZBIDFAPopUp::Close)
        .Method("OnClosedPopUpPressed", &ZBIDFAPopUp::OnClosedPopUpPressed)
        .Method("OnDeclinePressed", &ZBIDFAPopUp::OnDeclinePressed)
        .Method("OnAcceptPressed", &ZBIDFAPopUp::OnAcceptPressed)
        .Method("SoftPopupClosed", &ZBIDFAPopUp::SoftPopupClosed);
}

// Only the two handlers are bound here; a screen takes no field values through this registration.
void UI::Screen::RegisterType() {
    Engine::ComponentRegistry::Register<Screen>(TYPE_NAME)
        .Method("OnBackPressed", &Screen::OnBackPressed)
        .Method("OnBlackClicked", &Screen::OnBlackClicked);
}

}  // namespace ZBCore

// ZBUserInterface is a top-level namespace, and a member defined by its qualified name must sit in
// a namespace that encloses its class. That is why the ZBCore block is closed before this point
// and opened again after SettingsButton; the ZBGameCore, ZBAudio and ZBHaptics definitions at the
// end stand outside it for the same reason.
void ZBUserInterface::PopUpSettings::RegisterType() {
    Engine::ComponentRegistry::Register<PopUpSettings>(TYPE_NAME)
        .Field("m_soundToggle", &PopUpSettings::m_soundToggle)
        .Field("m_hapticToggle", &PopUpSettings::m_hapticToggle)
        .Field("m_hapticToggleGroup", &PopUpSettings::m_hapticToggleGroup)
        .Field("m_feedbackButton", &PopUpSettings::m_feedbackButton)
        .Field("m_privacyPolicyButton", &PopUpSettings::m_privacyPolicyButton)
        .Method("Close", &PopUpSettings::Close)
        .Method("OnClosedPopUpPressed", &PopUpSettings::OnClosedPopUpPressed)
        .Method("OnSoundTogglePressed", &PopUpSettings::OnSoundTogglePressed)
        .Method("OnHapticTogglePressed", &PopUpSettings::OnHapticTogglePressed)
        .Method("OnClosePressed", &PopUpSettings::OnClosePressed)
        .Method("OnEmailPressed", &PopUpSettings::OnEmailPressed)
        .Method("OnPrivacyPolicyPressed", &PopUpSettings::OnPrivacyPolicyPressed);
}

void ZBUserInterface::SettingsButton::RegisterType() {
    Engine::ComponentRegistry::Register<SettingsButton>(TYPE_NAME).Method("OnPress",
                                                                          &SettingsButton::OnPress);
}

namespace ZBCore {

namespace {

// Defining a RegisterType is not enough: a type reaches the registry by this route only if it has
// a line here. The 23 calls cover the component types, and three data types come along inside
// them, UIAnimState through UIAnimator and the two audio ones through AudioInterface.
void RegisterNow() {
    Bootstrap::RegisterType();
    Interface::CoreUIInterface::RegisterType();
    Interface::CoreInputInterface::RegisterType();
    ZBGameCore::Interface::GameCoreInterface::RegisterType();
    ZBGameCore::ZBLoadScreen::RegisterType();
    ZBGameCore::ZBLoadGameSettings::RegisterType();
    ZBAudio::AudioInterface::RegisterType();
    ZBAudio::AudioChannel::RegisterType();
    Utils::AppDelegateLoudspeaker::RegisterType();
    Utils::DeviceSettingsManager::RegisterType();
    ZBInputController::RegisterType();
    ZBHaptics::HapticsManager::RegisterType();
    UI::UIAnimator::RegisterType();
    UI::ZembraCanvas::RegisterType();
    UI::LoadingSpinnerWidget::RegisterType();
    UI::PauseTimeScale::RegisterType();
    UI::NonDrawingGraphic::RegisterType();
    UI::PopUpInfo::RegisterType();
    UI::PopUpForceConnection::RegisterType();
    ZBIDFAPopUp::RegisterType();
    UI::Screen::RegisterType();
    ZBUserInterface::PopUpSettings::RegisterType();
    ZBUserInterface::SettingsButton::RegisterType();
}

}  // namespace

// Passes the function's address and does not call it, which leaves the moment of running to the
// registry. RegisterNow is local to this source file, so other code gets at it through this
// function.
void RegisterCoreTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);
}

}  // namespace ZBCore

void ZBGameCore::ZBLoadScreen::RegisterType() {
    Engine::ComponentRegistry::Register<ZBLoadScreen>(TYPE_NAME).Field(
        "m_loadingText", &ZBLoadScreen::m_loadingText);
}

void ZBGameCore::ZBLoadGameSettings::RegisterType() {
    Engine::ComponentRegistry::Register<ZBLoadGameSettings>(TYPE_NAME);
}

void ZBGameCore::Interface::GameCoreInterface::RegisterType() {
    Engine::ComponentRegistry::Register<GameCoreInterface>(TYPE_NAME).Field(
        "m_loadingScreenPrefab", &GameCoreInterface::m_loadingScreenPrefab);
}

void ZBAudio::AudioInterface::RegisterType() {
    // The clip reference, a clip with its volume, is registered first, then the sound list, then
    // the component, so that the data types are described ahead of the interface that depends on
    // them.
    Engine::ComponentRegistry::RegisterData<AudioClipReference>("ZBAudio.AudioClipReference")
        .Field("audioClip", &AudioClipReference::audioClip)
        .Field("volume", &AudioClipReference::volume);
    // Each sound is a named member with a key of its own, not an entry in a map. Adding one takes
    // a new member in AudioSoundList and a matching Field line here; without that line the asset's
    // value has nowhere to go.
    Engine::ComponentRegistry::RegisterData<AudioSoundList>("ZBAudio.AudioSoundList")
        .Field("Example", &AudioSoundList::Example)
        .Field("ButtonPositive", &AudioSoundList::ButtonPositive)
        .Field("ButtonNegative", &AudioSoundList::ButtonNegative)
        .Field("AutoButton", &AudioSoundList::AutoButton)
        .Field("UpgradeButton", &AudioSoundList::UpgradeButton)
        .Field("Talk", &AudioSoundList::Talk)
        .Field("NewRecord", &AudioSoundList::NewRecord)
        .Field("PrizeBoxCoins", &AudioSoundList::PrizeBoxCoins)
        .Field("PrizeBoxTopReward", &AudioSoundList::PrizeBoxTopReward)
        .Field("PrizeBoxKeyUnlocked", &AudioSoundList::PrizeBoxKeyUnlocked)
        .Field("ProgressRewardTargetHit", &AudioSoundList::ProgressRewardTargetHit)
        .Field("MusicMain", &AudioSoundList::MusicMain)
        .Field("MusicMenu", &AudioSoundList::MusicMenu);
    // The sound list is the odd one among these fields: the data holds only a path, such as
    // "Audio/AudioSoundList", and the codec near the top loads that asset while the field is being
    // read.
    Engine::ComponentRegistry::Register<AudioInterface>(TYPE_NAME)
        .Field("m_audioMixer", &AudioInterface::m_audioMixer)
        .Field("m_allSnapshot", &AudioInterface::m_allSnapshot)
        .Field("m_noneSnapshot", &AudioInterface::m_noneSnapshot)
        .Field("m_musicSnapshot", &AudioInterface::m_musicSnapshot)
        .Field("m_sfxSnapshot", &AudioInterface::m_sfxSnapshot)
        .Field("m_audioSoundList", &AudioInterface::m_audioSoundList);
}

void ZBAudio::AudioChannel::RegisterType() {
    Engine::ComponentRegistry::Register<AudioChannel>(TYPE_NAME);
}

void ZBHaptics::HapticsManager::RegisterType() {
    Engine::ComponentRegistry::Register<HapticsManager>(TYPE_NAME);
}
