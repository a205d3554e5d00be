/*
 * Keeps a per-finger copy of the engine's touch state and answers queries from it. The frame
 * listener fills three parallel arrays, and a routine clears the press and release entries at the
 * end of each frame. Ad and pop-up events maintain two blockers, an ad flag and a list of open
 * pop-ups, which are applied only when a query is answered. Sampling therefore goes on while input
 * is blocked, and a finger still held when the block ends reads as held.
 */
#include "core/Input/ZBInputController.h"

#include "core/Debugger.h"
#include "core/Events/AdEvents.h"
#include "core/Events/CoreEvents.h"
#include "core/UI/PopUpBase.h"
#include "platform/engine/Templates.h"
#include "platform/input/Input.h"

#include <fmt/format.h>

#include <algorithm>
#include <typeinfo>

namespace ZBCore {

void ZBInputController::Initialise(Engine::Ref<Interface::CoreInputInterface> inputInterface) {
    // Without an interface the members keep their defaults: one finger, input stopped during ads,
    // and no blocking pop-ups.
    if (const Interface::CoreInputInterface* in = inputInterface.Get()) {
        // The count becomes an unsigned array size below, where a negative number would turn into
        // a huge one.
        m_maxFingerCount = std::max(0, in->GetMaxFingerCount());
        m_stopInputDuringAds = in->GetStopInputDuringAds();
        m_popUpsToStopInput = in->GetPopUpsToStopInput();
    }
    if (m_maxFingerCount > Engine::Input::MAX_TOUCHES) {
        Debugger::Warning(fmt::format("ZBInputController: {} fingers asked for, {} tracked",
                                      m_maxFingerCount, Engine::Input::MAX_TOUCHES),
                          SharedSystems::CORE);
        m_maxFingerCount = Engine::Input::MAX_TOUCHES;
    }
    m_showingPopUps.clear();
    const auto count = static_cast<std::size_t>(m_maxFingerCount);
    // All three arrays get the same length, which Sample relies on when it walks them with one
    // index. A repeated call starts again with every finger up.
    m_mouseDown.assign(count, false);
    m_mouseDownThisFrame.assign(count, false);
    m_mouseUpThisFrame.assign(count, false);
    // The flag keeps a repeated Initialise from adding a second set of handlers, and tells
    // OnDestroy whether there is anything to remove.
    if (!m_subscribed) {
        ZBAds::AdEvents::AdStartedShow.Subscribe(this, &ZBInputController::AdsEvents_AdStartedShow);
        ZBAds::AdEvents::AdShown.Subscribe(this, &ZBInputController::AdsEvents_AdShown);
        ZBAds::AdEvents::AdFailedShow.Subscribe(this, &ZBInputController::AdsEvents_AdFailedShow);
        Events::CoreEvents::PopupShown.Subscribe(this, &ZBInputController::CoreEvents_PopupShown);
        Events::CoreEvents::PopupClosed.Subscribe(this, &ZBInputController::CoreEvents_PopupClosed);
        m_subscribed = true;
    }
}

void ZBInputController::OnEnable() {
    Engine::Input::AddFrameListener(this, [this] { Sample(); });
    m_clearRoutine = StartRoutine(ClearAtEndOfFrames());
}

void ZBInputController::OnDisable() {
    Engine::Input::RemoveFrameListener(this);
}

void ZBInputController::OnDestroy() {
    Engine::Input::RemoveFrameListener(this);
    if (!m_subscribed) return;
    // Mirrors the subscriptions in Initialise. An event added there needs its counterpart here, or
    // it would still refer to this object after its destruction.
    ZBAds::AdEvents::AdStartedShow.Unsubscribe(this, &ZBInputController::AdsEvents_AdStartedShow);
    ZBAds::AdEvents::AdShown.Unsubscribe(this, &ZBInputController::AdsEvents_AdShown);
    ZBAds::AdEvents::AdFailedShow.Unsubscribe(this, &ZBInputController::AdsEvents_AdFailedShow);
    Events::CoreEvents::PopupShown.Unsubscribe(this, &ZBInputController::CoreEvents_PopupShown);
    Events::CoreEvents::PopupClosed.Unsubscribe(this, &ZBInputController::CoreEvents_PopupClosed);
    m_subscribed = false;
}

void ZBInputController::Sample() {
    // Before Initialise the arrays are empty, so the listener set in OnEnable samples nothing.
    for (int i = 0; i < static_cast<int>(m_mouseDown.size()); ++i) {
        const auto at = static_cast<std::size_t>(i);
        m_mouseDownThisFrame[at] = Engine::Input::GetMouseButtonDown(i);
        m_mouseDown[at] = Engine::Input::GetMouseButton(i);
        m_mouseUpThisFrame[at] = Engine::Input::GetMouseButtonUp(i);
    }
}

void ZBInputController::ClearFrameEdges() {
    std::fill(m_mouseDownThisFrame.begin(), m_mouseDownThisFrame.end(), false);
    std::fill(m_mouseUpThisFrame.begin(), m_mouseUpThisFrame.end(), false);
}

// Never finishes by itself. Waiting for the end of the frame leaves the edges readable during all
// of that frame's updates.
Engine::Routine ZBInputController::ClearAtEndOfFrames() {
    for (;;) {
        auto endOfFrame = Engine::WaitForEndOfFrame{};
        co_await endOfFrame;
        ClearFrameEdges();
    }
}

bool ZBInputController::Query(const std::vector<bool>& states, int fingerIndex, bool blocked) {
    // With two fingers the arrays hold entries 0 and 1, so finger 2 and finger -1 both answer
    // false without touching an array.
    if (fingerIndex < 0 || fingerIndex >= static_cast<int>(states.size())) return false;
    if (!states[static_cast<std::size_t>(fingerIndex)]) return false;
    return !blocked;
}

bool ZBInputController::GetMouseButtonDown(int fingerIndex) const {
    return Query(m_mouseDownThisFrame, fingerIndex, Blocked());
}

bool ZBInputController::GetMouseButton(int fingerIndex) const {
    return Query(m_mouseDown, fingerIndex, Blocked());
}

bool ZBInputController::GetMouseButtonUp(int fingerIndex) const {
    return Query(m_mouseUpThisFrame, fingerIndex, Blocked());
}

// ---- blockers

void ZBInputController::AdsEvents_AdStartedShow() {
    if (m_stopInputDuringAds) m_interstitialShowing = true;
}

void ZBInputController::AdsEvents_AdShown(const std::string&) {
    Engine::Input::ResetInputAxes();
    m_interstitialShowing = false;
}

void ZBInputController::AdsEvents_AdFailedShow() {
    m_interstitialShowing = false;
}

bool ZBInputController::BlocksInput(const UI::PopUpBase& popUp) const {
    // On a reference to a polymorphic object typeid gives the dynamic type. The match is exact: a
    // pop-up derived from a listed template's class does not block, while another instance of the
    // same class does.
    const std::type_info& shown = typeid(popUp);
    for (const Engine::TemplateRef& ref : m_popUpsToStopInput) {
        if (ref.empty()) continue;
        const UI::PopUpBase* model = Engine::Templates::Model<UI::PopUpBase>(ref.path);
        if (model && typeid(*model) == shown) return true;
    }
    return false;
}

void ZBInputController::CoreEvents_PopupShown(UI::PopUpBase* popUp) {
    if (!popUp || !BlocksInput(*popUp)) return;
    // A pop-up announced twice is listed once, so showingPopUpCount counts distinct pop-ups.
    if (std::find(m_showingPopUps.begin(), m_showingPopUps.end(), popUp) == m_showingPopUps.end())
        m_showingPopUps.push_back(popUp);
}

void ZBInputController::CoreEvents_PopupClosed(UI::PopUpBase* popUp) {
    // Only compares pointers, and does nothing for a pop-up that was never listed.
    std::erase(m_showingPopUps, popUp);
    m_interstitialShowing = false;
}

}  // namespace ZBCore
