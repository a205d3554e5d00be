/*
 * Shows pop-ups from templates and takes them through closing to destruction. Show copies the
 * template, finds the pop-up component in the copy and hands it to InitialiseBase, which counts it
 * and subscribes it to the back key. Close plays the outro when there is one and leads to
 * FinishClose, which runs the callback and destroys the object; OnBehaviourDestroy then takes back
 * the count and the subscription. Events and callbacks may destroy the pop-up, so the code holds
 * an Engine::Ref and tests it again after calling out.
 */
#include "core/UI/PopUpBase.h"

#include "core/Audio/AudioSoundList.h"
#include "core/Debugger.h"
#include "core/Events/CoreEvents.h"
#include "core/Events/UIEvents.h"
#include "core/Utils/CoroutineHelper.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Templates.h"
#include "platform/engine/TypeName.h"

#include <fmt/format.h>

namespace ZBCore::UI {

namespace {

void PlayButtonNegative() {
    auto* audio = Ziroduzi::Audio();
    if (!audio) return;
    const ZBAudio::AudioSoundList* list = audio->AudioSoundList();
    // Without a sound list the call still goes out, with a null clip.
    audio->PlaySFX(list ? &list->ButtonNegative : nullptr, 0, true, false, {},
                   ZBAudio::AudioManager::CHANNEL_SFX, 1.0f);
}

// Waits in real time: a stopped game (time scale 0) must not hold a pop-up open.
Engine::Routine CloseLater(Engine::Ref<PopUpBase> popup, float seconds,
                           std::function<void(PopUpBase&)> finish) {
    auto wait = Engine::WaitForSecondsRealtime{seconds};
    co_await wait;
    // The pop-up may have been destroyed during the wait; the reference then gives null and
    // nothing is finished.
    if (PopUpBase* p = popup.Get()) finish(*p);
}

}  // namespace

const Engine::GameObject* PopUpBase::FindTemplate(std::string_view templatePath) {
    const Engine::GameObject* model = Engine::Templates::Model(templatePath);
    if (!model) {
        Debugger::Error(
            fmt::format("PopUpBase: no pop-up template at '{}'; nothing shown", templatePath),
            SharedSystems::POPUP_MANAGER);
    }
    return model;
}

PopUpBase* PopUpBase::Show(const Engine::GameObject* templateObject,
                           PopUpBase* (*find)(Engine::GameObject&), const std::type_info& type,
                           std::function<void()> closedCallback) {
    // A failed path lookup was already logged by FindTemplate, so null returns without a second
    // message.
    if (!templateObject) return nullptr;
    auto* core = Ziroduzi::Core();
    Engine::Component* canvas = core ? core->GetCanvas().Get() : nullptr;
    if (!canvas) {
        Debugger::Warning(
            fmt::format("PopUpBase: no core canvas; '{}' not shown", templateObject->name()),
            SharedSystems::POPUP_MANAGER);
        return nullptr;
    }
    const Engine::Ref<Engine::GameObject> instance(
        Engine::GameObject::Instantiate(*templateObject, &canvas->gameObject(), false));
    if (!instance) return nullptr;
    instance->transform().SetAsLastSibling();
    PopUpBase* popup = find(*instance);
    if (!popup) {
        Debugger::Error(fmt::format("PopUpBase: template '{}' has no {}; not shown",
                                    templateObject->name(), Engine::TypeFullName(type)),
                        SharedSystems::POPUP_MANAGER);
        // Shown to no one and counted by no one: it goes again.
        Engine::GameObject::Destroy(instance);
        return nullptr;
    }
    // A subscriber to the shown event may destroy the pop-up, so it is checked before
    // InitialiseBase; one that is gone is never counted.
    const Engine::Ref<PopUpBase> alive(popup);
    Events::CoreEvents::SendPopupShownEvent(popup);
    if (!alive) return nullptr;
    popup->InitialiseBase(std::move(closedCallback));
    // InitialiseBase sends an event too, so the caller gets null if the pop-up went during it.
    return alive.Get();
}

void PopUpBase::InitialiseBase(std::function<void()> closedCallback) {
    m_closedcallback = std::move(closedCallback);
    // Raised before the event so that subscribers receive a count that includes this pop-up: the
    // first one shown sends 1.
    ++s_popupsActive;
    m_initialised = true;
    m_uiAnimator = GetComponent<UIAnimator>();
    Events::UIEvents::SendPopUpShownEvent(s_popupsActive);
    Events::CoreEvents::SystemBackPressed.Subscribe(this, &PopUpBase::HandleBackPressed);
}

void PopUpBase::Close() {
    {
        // The closing's own sound, whatever pressed what.
        const Engine::AudioSystem::StartedBy by("close " +
                                                Engine::AudioSystem::ObjectPath(gameObject()));
        PlayButtonNegative();
    }
    // The closed callback can run inside this call and may destroy the pop-up; the reference tells
    // afterwards whether its members can still be used.
    const Engine::Ref<PopUpBase> self(this);
    UIAnimator* animator = m_uiAnimator.Get();
    if (animator && animator->HasAnimationStateWithName(ANIM_OUTRO)) {
        const bool played = animator->PlayAnimation(
            ANIM_OUTRO,
            [self] {
                // The lambda holds the reference rather than "this", since the outro may end after
                // the pop-up is gone.
                if (PopUpBase* p = self.Get()) p->FinishClose();
            },
            0.0f, false, 0.0f, 0);
        if (!played) {
            // An outro that cannot play (its animator off, the pop-up
            // inactive) or that the animator does not have: the pop-up still
            // closes, after the outro's length when there is one.
            const float length = animator->StateLength(ANIM_OUTRO);
            // An outro of 0.5 seconds is waited out for that long; a length of 0, or no coroutine
            // helper, finishes at once.
            if (length > 0.0f && Utils::CoroutineHelper::Instance()) {
                Utils::CoroutineHelper::Instance()->Run(
                    CloseLater(self, length, [](PopUpBase& p) { p.FinishClose(); }));
            } else {
                FinishClose();
            }
        }
    } else {
        FinishClose();
    }
    if (!self) return;
    // GetSchema gives null when no record was opened, so pop-ups that never called CreateSchema
    // skip this.
    if (GetSchema()) {
        if (auto* analytics = Ziroduzi::Analytics())
            analytics->CloseEventWithKey<ZBAnalytics::Analytics::PlayerPopupSchema>(
                m_analyticSchemaKey);
    }
}

void PopUpBase::FinishClose() {
    // Close can be called again while the outro plays, so a second arrival here must neither call
    // back nor destroy again.
    if (m_closed) return;
    m_closed = true;
    // Moved to a local so that the function stays alive while it runs, even if it destroys this
    // pop-up.
    auto callback = std::move(m_closedcallback);
    m_closedcallback = nullptr;
    const Engine::Ref<PopUpBase> self(this);
    if (callback) callback();
    if (self) Engine::GameObject::Destroy(&gameObject());
}

void PopUpBase::OnClosedPopUpPressed() {
    if (auto schema = GetSchema(); schema && !schema->HasSetCloseType())
        schema->SetCloseType("Close");
    Close();
}

void PopUpBase::HandleBackPressed() {
    // With two pop-ups open a press closes neither, since each handler sees a count of 2.
    if (s_popupsActive == 1 && AllowHardBackButtonPress()) Close();
}

void PopUpBase::OnBehaviourDestroy() {
    // False for copies that Show rejected or that were destroyed before InitialiseBase: they have
    // no count or subscription to give back.
    if (!m_initialised) return;
    m_initialised = false;
    // The count and the back key's subscription must follow the object even
    // when a subscriber throws: a stale subscription would reach freed memory.
    struct Leave {
        PopUpBase* popup;
        // Set once the normal path has lowered the count. If a PopupClosed subscriber throws
        // before that, the destructor lowers it instead, so it drops exactly once.
        bool counted = false;
        ~Leave() {
            if (!counted) --s_popupsActive;
            Events::CoreEvents::SystemBackPressed.Unsubscribe(popup, &PopUpBase::HandleBackPressed);
        }
    } leave{this};
    // This event goes out while the pop-up is still counted; the later one carries the lowered
    // count, so closing one of two sends 1.
    Events::CoreEvents::SendPopupClosedEvent(this);
    --s_popupsActive;
    leave.counted = true;
    Events::UIEvents::SendPopUpClosedEvent(s_popupsActive);
}

void PopUpBase::CreateSchema() {
    // The key starts at -1, and a key from 0 up means a record was already added, so repeated
    // calls add nothing.
    if (m_analyticSchemaKey >= 0) return;
    if (auto* analytics = Ziroduzi::Analytics()) {
        m_analyticSchemaKey =
            analytics->AddEventWithKey(std::make_shared<ZBAnalytics::Analytics::PlayerPopupSchema>(
                Engine::TypeFullName(*this)));
    }
}

std::shared_ptr<ZBAnalytics::Analytics::PlayerPopupSchema> PopUpBase::GetSchema() {
    if (m_analyticSchemaKey < 0) return nullptr;
    auto* analytics = Ziroduzi::Analytics();
    if (!analytics) return nullptr;
    auto schema = analytics->GetOrJoinEventWithKey<ZBAnalytics::Analytics::PlayerPopupSchema>(
        m_analyticSchemaKey);
    if (schema) schema->SetPopupType(Engine::TypeFullName(*this));
    return schema;
}

}  // namespace ZBCore::UI
