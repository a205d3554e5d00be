/*
 * Turns the events a host queues into per-frame input state. QueueEvent checks an event and stores
 * it; at frame start InputSystem calls Latch, which clears the last frame's presses and releases,
 * applies the queue in order, rebuilds the touch list and then runs the frame listeners. The
 * getters only read the result, from one State object shared by everything here. Apply indexes its
 * arrays without bounds checks, so an event must pass Valid before it enters the queue.
 */
#include "platform/input/Input.h"

#include "platform/device/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/RuntimeSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

namespace Engine {

// Latches the queue at the start of every frame, before scene loads and
// components. Registered on first use and kept across engine resets.
class InputSystem final : public RuntimeSystem {
public:
    // Both statics live outside State, so Input::Reset leaves the registration alone and the
    // system is added to the runtime only once.
    static void Install() {
        static InputSystem system;
        static bool installed = false;
        if (installed) return;
        installed = true;
        Runtime::AddSystem(system, SystemPriority::INPUT);
    }

    // Latch is private to Input and reached through its friend declaration. That names
    // Engine::InputSystem, so moving this class into the unnamed namespace would break the access.
    void OnFrameStart() override { Input::Latch(); }
    void OnReset() override { Input::Reset(); }
};

namespace {

// Large enough for either source of a button: max(10, 5) = 10, so indices 5 to 9 can only come
// from fingers.
constexpr int BUTTONS = std::max(Input::MAX_TOUCHES, Input::MOUSE_BUTTONS);

// down and position carry over from frame to frame; Latch clears the three flags. More than one
// flag can be set at once: a tap that starts and ends between two latches leaves both began and
// ended true.
struct Finger {
    bool down = false;
    Vector2 position;
    Vector2 frameStart;  // where it was when the frame started
    bool began = false;  // went down this frame
    bool moved = false;
    bool ended = false;  // came up this frame
};

// The held arrays and the fingers persist until an event changes them, while the Down and Up
// arrays describe one frame and are cleared by each Latch.
struct State {
    std::vector<InputEvent> queue;

    std::array<Finger, Input::MAX_TOUCHES> fingers{};
    // Kept apart from the fingers so that releasing one source does not release a button the other
    // still holds.
    std::array<bool, Input::MOUSE_BUTTONS> mouseHeld{};
    std::array<bool, BUTTONS> buttonDown{};  // this frame
    std::array<bool, BUTTONS> buttonUp{};
    std::array<bool, KEY_CODE_COUNT> keyHeld{};
    std::array<bool, KEY_CODE_COUNT> keyDown{};
    std::array<bool, KEY_CODE_COUNT> keyUp{};
    // ResetInputAxes ran this frame: nothing reads as held.
    bool suppressed = false;
    Vector2 mousePosition;
    std::vector<Touch> touches;

    std::vector<std::pair<const void*, std::function<void()>>> listeners;
    bool cursorVisible = true;
};

// Built on the first call, so it is ready whenever the first caller arrives. Reset assigns to this
// same object, so a State reference stays valid across it.
State& S() {
    static State state;
    return state;
}

// The button must not be negative: only the upper bounds are checked here, once for each source,
// as the two arrays differ in length.
bool ButtonHeldNow(const State& s, int button) {
    const bool mouse =
        button < Input::MOUSE_BUTTONS && s.mouseHeld[static_cast<std::size_t>(button)];
    const bool finger =
        button < Input::MAX_TOUCHES && s.fingers[static_cast<std::size_t>(button)].down;
    return mouse || finger;
}

bool InRange(int i, int n) {
    return i >= 0 && i < n;
}

// An index outside the array reads as false, so game code may pass any button or key number to the
// getters.
template <std::size_t N>
bool Flag(const std::array<bool, N>& flags, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < N && flags[static_cast<std::size_t>(i)];
}

// Applies one event; returns false when it was refused.
bool Apply(State& s, const InputEvent& e) {
    using Kind = InputEvent::Kind;
    // Runs the change and records a press or release only if the combined state of mouse button
    // and finger flipped. With mouse button 0 held, finger 0 going down gives true before and
    // after, so no second press; the release comes when the last of the two lets go.
    auto button = [&s](int index, auto&& change) {
        const bool before = ButtonHeldNow(s, index);
        change();
        const bool after = ButtonHeldNow(s, index);
        if (!before && after) s.buttonDown[static_cast<std::size_t>(index)] = true;
        if (before && !after) s.buttonUp[static_cast<std::size_t>(index)] = true;
    };
    switch (e.kind) {
        case Kind::TouchDown:
        case Kind::TouchMove:
        case Kind::TouchUp: {
            Finger& f = s.fingers[static_cast<std::size_t>(e.index)];
            if (e.index == 0) s.mousePosition = e.position;
            if (e.kind == Kind::TouchDown) {
                // A second down for the same finger only updates its position. began and
                // frameStart stay as they are, so no new press is seen and the delta still covers
                // the whole frame.
                if (f.down) {
                    f.moved = f.moved || f.position != e.position;
                    f.position = e.position;
                    return true;
                }
                button(e.index, [&] { f.down = true; });
                f.began = true;
                f.position = e.position;
                f.frameStart = e.position;
                return true;
            }
            if (!f.down) return false;
            if (e.kind == Kind::TouchMove) {
                // Sticky within the frame: a finger that goes from (10, 10) to (20, 10) and back
                // still counts as moved, though its delta is zero.
                f.moved = f.moved || f.position != e.position;
                f.position = e.position;
                return true;
            }
            button(e.index, [&] { f.down = false; });
            f.ended = true;
            f.position = e.position;
            return true;
        }
        case Kind::MouseDown:
        case Kind::MouseUp:
            s.mousePosition = e.position;
            // A repeated press, or a release of a button not held, leaves the combined state alone
            // and so records nothing.
            button(e.index, [&] {
                s.mouseHeld[static_cast<std::size_t>(e.index)] = e.kind == Kind::MouseDown;
            });
            return true;
        case Kind::MouseMove:
            s.mousePosition = e.position;
            return true;
        case Kind::KeyDown:
        case Kind::KeyUp: {
            const auto k = static_cast<std::size_t>(e.key);
            const bool down = e.kind == Kind::KeyDown;
            if (s.keyHeld[k] == down) return true;  // a repeat, or a release of a key not held
            s.keyHeld[k] = down;
            (down ? s.keyDown : s.keyUp)[k] = true;
            return true;
        }
    }
    return false;
}

bool Valid(const InputEvent& e, std::string& why) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case Kind::TouchDown:
        case Kind::TouchMove:
        case Kind::TouchUp:
            if (!InRange(e.index, Input::MAX_TOUCHES)) {
                why = fmt::format("finger {} is outside 0..{}", e.index, Input::MAX_TOUCHES - 1);
                return false;
            }
            break;
        case Kind::MouseDown:
        case Kind::MouseUp:
            if (!InRange(e.index, Input::MOUSE_BUTTONS)) {
                why = fmt::format("mouse button {} is outside 0..{}", e.index,
                                  Input::MOUSE_BUTTONS - 1);
                return false;
            }
            break;
        // The index is not checked because Apply does not use it for a mouse move.
        case Kind::MouseMove:
            break;
        case Kind::KeyDown:
        case Kind::KeyUp:
            // Refusing None keeps its slot in the key arrays false, and the range check also turns
            // away KeyCode::Count.
            if (e.key == KeyCode::None || !InRange(static_cast<int>(e.key), KEY_CODE_COUNT)) {
                why = "no such key";
                return false;
            }
            // Returns ahead of the position check, since Apply ignores the position of a key
            // event.
            return true;
        default:
            why = "unknown kind";
            return false;
    }
    if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) {
        why = "position is not finite";
        return false;
    }
    return true;
}

}  // namespace

// InputScript matches the event names in a script against these strings, so changing one changes
// the script format.
const char* ToString(InputEvent::Kind kind) {
    using Kind = InputEvent::Kind;
    switch (kind) {
        case Kind::TouchDown:
            return "touch-down";
        case Kind::TouchMove:
            return "touch-move";
        case Kind::TouchUp:
            return "touch-up";
        case Kind::MouseDown:
            return "mouse-down";
        case Kind::MouseMove:
            return "mouse-move";
        case Kind::MouseUp:
            return "mouse-up";
        case Kind::KeyDown:
            return "key-down";
        case Kind::KeyUp:
            return "key-up";
    }
    return "?";
}

// Writes the fields in the order ParseEvent reads them, which lets InputScript::ToText put a frame
// number in front and get a valid line. A mouse move has no index there, so none is written.
std::string ToString(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case Kind::KeyDown:
        case Kind::KeyUp:
            return fmt::format("{} {}", ToString(e.kind), KeyCodeName(e.key));
        case Kind::MouseMove:
            return fmt::format("{} {} {}", ToString(e.kind), e.position.x, e.position.y);
        default:
            return fmt::format("{} {} {} {}", ToString(e.kind), e.index, e.position.x,
                               e.position.y);
    }
}

void Input::QueueEvent(const InputEvent& event) {
    InputSystem::Install();
    std::string why;
    if (!Valid(event, why)) {
        Platform::Log::Warning("input", "event '{}' dropped: {}", ToString(event), why);
        return;
    }
    S().queue.push_back(event);
}

void Input::Latch() {
    State& s = S();
    s.suppressed = false;
    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    for (Finger& f : s.fingers) {
        // Taken before the new events are applied, so the delta measures from where the last frame
        // left the finger.
        f.frameStart = f.position;
        f.began = f.moved = f.ended = false;
    }

    // The queue is emptied before anything is applied, so an event that a listener queues below
    // waits for the next frame.
    std::vector<InputEvent> events = std::exchange(s.queue, {});
    for (const InputEvent& e : events) {
        if (!Apply(s, e))
            Platform::Log::Warning("input", "event '{}' dropped: that finger is not down",
                                   ToString(e));
    }

    s.touches.clear();
    for (int i = 0; i < MAX_TOUCHES; ++i) {
        const Finger& f = s.fingers[static_cast<std::size_t>(i)];
        // A finger released in this frame stays in the list once more so that its Ended phase can
        // be seen; the next Latch clears ended and drops it.
        if (!f.down && !f.ended) continue;
        Touch t;
        t.fingerId = i;
        t.position = f.position;
        // A finger at (100, 200) that moves to (110, 200) and then (130, 200) in one frame gets
        // (30, 0). One that went down this frame gets zero, even if it has moved since.
        t.deltaPosition = f.began ? Vector2::zero() : f.position - f.frameStart;
        // The order decides when several flags are set: a tap pressed and released in one frame is
        // Ended, and a finger that went down and then moved is Began.
        t.phase = !f.down   ? TouchPhase::Ended
                  : f.began ? TouchPhase::Began
                  : f.moved ? TouchPhase::Moved
                            : TouchPhase::Stationary;
        s.touches.push_back(t);
    }

    // Copied: a listener may add or remove listeners.
    const auto listeners = s.listeners;
    for (const auto& [owner, listener] : listeners) {
        // Looked up afresh for each listener, because one that ran earlier may have removed this
        // owner or called Reset. A listener added during the loop first runs in the next frame.
        const auto& current = S().listeners;
        if (std::none_of(current.begin(), current.end(),
                         [o = owner](const auto& entry) { return entry.first == o; }))
            continue;
        // A listener that throws is logged, and those after it still run.
        try {
            listener();
        } catch (const std::exception& e) {
            Platform::Log::Error("input", "a frame listener threw: {}", e.what());
        } catch (...) {
            Platform::Log::Error("input", "a frame listener threw a non-standard exception");
        }
    }
}

bool Input::GetMouseButtonDown(int button) {
    const State& s = S();
    return !s.suppressed && Flag(s.buttonDown, button);
}

bool Input::GetMouseButton(int button) {
    const State& s = S();
    // The range check must come first, as ButtonHeldNow would index with a negative button.
    return !s.suppressed && InRange(button, BUTTONS) && ButtonHeldNow(s, button);
}

bool Input::GetMouseButtonUp(int button) {
    const State& s = S();
    return !s.suppressed && Flag(s.buttonUp, button);
}

Vector3 Input::mousePosition() {
    return static_cast<Vector3>(S().mousePosition);
}

int Input::touchCount() {
    return static_cast<int>(S().touches.size());
}

Touch Input::GetTouch(int index) {
    const auto& touches = S().touches;
    return InRange(index, static_cast<int>(touches.size()))
               ? touches[static_cast<std::size_t>(index)]
               : Touch{};
}

// The vector is cleared and refilled by each Latch, so copy a touch that must outlive the frame.
const std::vector<Touch>& Input::touches() {
    return S().touches;
}

bool Input::GetKeyDown(KeyCode key) {
    const State& s = S();
    return !s.suppressed && Flag(s.keyDown, static_cast<int>(key));
}

bool Input::GetKey(KeyCode key) {
    const State& s = S();
    return !s.suppressed && Flag(s.keyHeld, static_cast<int>(key));
}

bool Input::GetKeyUp(KeyCode key) {
    const State& s = S();
    return !s.suppressed && Flag(s.keyUp, static_cast<int>(key));
}

// Looks at keys only; mouse buttons and fingers do not count.
bool Input::anyKeyDown() {
    const State& s = S();
    return !s.suppressed && std::find(s.keyDown.begin(), s.keyDown.end(), true) != s.keyDown.end();
}

// The held arrays are left untouched and merely masked by suppressed. The next Latch lifts the
// mask, and since the key or button never changed state, no press is recorded.
void Input::ResetInputAxes() {
    State& s = S();
    s.suppressed = true;
    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
}

// Removing first keeps one entry per owner and moves a replaced listener to the end of the calling
// order. An empty function just removes the old one.
void Input::AddFrameListener(const void* owner, std::function<void()> listener) {
    InputSystem::Install();
    RemoveFrameListener(owner);
    if (listener) S().listeners.emplace_back(owner, std::move(listener));
}

void Input::RemoveFrameListener(const void* owner) {
    std::erase_if(S().listeners, [owner](const auto& entry) { return entry.first == owner; });
}

bool Input::cursorVisible() {
    return S().cursorVisible;
}

void Input::SetCursorVisible(bool visible) {
    S().cursorVisible = visible;
}

// Also discards events still waiting in the queue and shows the cursor again.
void Input::Reset() {
    S() = State{};
}

}  // namespace Engine
