/*
 * Runs the settings pop-up's switches and links. A toggle press reads the current setting from the
 * audio or haptics service, writes the opposite, then animates the switch, plays a sound and sends
 * an analytics event; no copy of the setting is held here. The services may be null, so their use
 * is guarded and falls back to a default. The e-mail button builds a link from localised texts and
 * the player id, with the subject and body escaped.
 */
#include "core/UI/PopUpSettings.h"

#include "core/Audio/AudioSoundList.h"
#include "core/Debugger.h"
#include "core/Localisation/TextManager.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/device/UrlOpener.h"
#include "platform/engine/GameObject.h"

#include <cctype>

namespace ZBUserInterface {

namespace {

using ZBCore::Ziroduzi;

void PlayButton(bool positive) {
    auto* audio = Ziroduzi::Audio();
    if (!audio) return;
    const ZBAudio::AudioSoundList* list = audio->AudioSoundList();
    const ZBAudio::AudioClipReference* clip =
        list ? (positive ? &list->ButtonPositive : &list->ButtonNegative) : nullptr;
    audio->PlaySFX(clip, 0, true, false, {}, ZBAudio::AudioManager::CHANNEL_SFX, 1.0f);
}

void SendEvent(const std::string& name) {
    if (auto* analytics = Ziroduzi::Analytics()) analytics->SendEvent(name);
}

void SendToggled(const std::string& name, bool on) {
    if (auto* analytics = Ziroduzi::Analytics())
        analytics->SendEvent(name, "status", on ? "on" : "off");
}

std::string Localised(const std::string& key) {
    auto* localisation = Ziroduzi::Localisation();
    // Without a localisation service the KEY_NOT_FOUND text is returned and goes on into whatever
    // the caller builds.
    return localisation ? localisation->GetLocalisedString(key)
                        : std::string(ZBLocalisation::TextManager::KEY_NOT_FOUND);
}

std::string Format(std::string text, const std::string& arg) {
    // The search resumes after the inserted text, so an argument that itself holds "{0}" is not
    // replaced again, which would never end.
    for (std::size_t at = text.find("{0}"); at != std::string::npos;
         at = text.find("{0}", at + arg.size())) {
        text.replace(at, 3, arg);
    }
    return text;
}

void OpenURL(const std::string& url) {
    if (!Platform::UrlOpener::Open(url)) {
        ZBCore::Debugger::Warning("PopUpSettings: the device refused the feedback link",
                                  SharedSystems::POPUP_MANAGER);
    }
}

}  // namespace

void PopUpSettings::OnFirstFrame() {
    auto* audio = Ziroduzi::Audio();
    auto* haptics = Ziroduzi::Haptics();
    if (ZBCore::UI::UIAnimator* toggle = m_soundToggle.Get()) {
        // Without an audio service the switch shows on, the same default that OnSoundTogglePressed
        // starts from.
        const bool on = audio ? audio->SFXEnabled() : true;
        toggle->PlayAnimation(on ? ANIM_ON : ANIM_OFF);
    }
    if (Engine::GameObject* group = m_hapticToggleGroup.Get())
        group->SetActive(haptics && haptics->GetSupported());
    // A toggle inside the group switched off above is inactive here, so no animation is asked of
    // it.
    if (ZBCore::UI::UIAnimator* toggle = m_hapticToggle.Get();
        toggle && toggle->gameObject().activeInHierarchy()) {
        toggle->PlayAnimation(haptics && haptics->GetEnabled() ? ANIM_ON : ANIM_OFF);
    }
    SendEvent("settings_pressed");
    PlayButton(true);
}

void PopUpSettings::OnSoundTogglePressed() {
    auto* audio = Ziroduzi::Audio();
    // With audio missing the setting counts as on, so a press gives off; the event, slide and
    // sound all follow that value.
    const bool now = !(audio ? audio->SFXEnabled() : true);
    if (audio) audio->SetSFXEnabled(now);
    SendToggled("sound_toggled", now);
    if (ZBCore::UI::UIAnimator* toggle = m_soundToggle.Get())
        toggle->PlayAnimation(now ? ANIM_SLIDEON : ANIM_SLIDEOFF);
    PlayButton(now);
}

void PopUpSettings::OnHapticTogglePressed() {
    auto* haptics = Ziroduzi::Haptics();
    // Missing haptics count as off, so a press then gives on, the reverse of the sound default.
    const bool now = !(haptics && haptics->GetEnabled());
    if (haptics) haptics->SetEnabled(now);
    if (ZBCore::UI::UIAnimator* toggle = m_hapticToggle.Get())
        toggle->PlayAnimation(now ? ANIM_SLIDEON : ANIM_SLIDEOFF);
    PlayButton(now);
    SendToggled("haptic_toggled", now);
}

void PopUpSettings::OnClosePressed() {
    Close();
    PlayButton(false);
}

void PopUpSettings::OnEmailPressed() {
    auto* core = Ziroduzi::Core();
    // In airplane mode the information pop-up opens instead of the mail link; with no core at all
    // only the negative sound plays.
    const bool reachable = core && !core->IsAirplaneMode();
    if (reachable) {
        OpenURL(BuildEmailLink());
    } else if (core) {
        core->ShowPopUpInfo({}, std::nullopt);
    }
    PlayButton(reachable);
}

void PopUpSettings::OnPrivacyPolicyPressed() {
    // The link is the settings document's gdpr.privacyPolicyLink, whose
    // sections the core cannot read yet.
    ZBCore::Debugger::Log("PopUpSettings: the privacy policy link is not reachable yet",
                          SharedSystems::POPUP_MANAGER);
}

std::string PopUpSettings::MyEscapeURL(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    // Room for the worst case, where each byte becomes the three characters of %XX.
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // A byte above 127 may be negative as a plain char, which isalnum does not accept and
        // which would give a wrong index into HEX.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            // The high four bits come first, then the low four: "&" is 0x26 and becomes %26, so it
            // cannot end the subject or body early.
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0x0F];
        }
    }
    // Mail programs read "+" literally: spaces go as %20.
    std::string spaced;
    spaced.reserve(out.size());
    for (const char ch : out) {
        // A plus in the text itself already became %2B, so each "+" left stands for a space: "a
        // b+c" gives "a+b%2Bc" and then "a%20b%2Bc".
        if (ch == '+') {
            spaced += "%20";
        } else {
            spaced += ch;
        }
    }
    return spaced;
}

std::string PopUpSettings::BuildEmailLink() {
    const std::string recipient = Localised("SettingsScreen.EmailRecipient");
    // The game name is filled in before escaping, which would turn the braces of "{0}" into %7B
    // and %7D and leave nothing to match.
    const std::string subject = MyEscapeURL(
        Format(Localised("SettingsScreen.EmailSubject"), Localised("Generic.GameName")));
    auto* server = Ziroduzi::Server();
    // With no server the id is empty, and "{0}" in the body is simply removed.
    const std::string playerId = server ? server->GetPlayerID() : std::string();
    const std::string body = MyEscapeURL(Format(Localised("SettingsScreen.EmailBody"), playerId));
    return "mailto:" + recipient + "?subject=" + subject + "&body=" + body;
}

void SettingsButton::OnPress() {
    ZBCore::UI::PopUpBase::ShowPopup<PopUpSettings>(PopUpSettings::PREFAB_PATH);
}

}  // namespace ZBUserInterface
