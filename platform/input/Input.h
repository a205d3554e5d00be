#pragma once

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/input/InputEvent.h"
#include "platform/input/KeyCode.h"

#include <functional>
#include <vector>

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// A finger on the screen during this frame.
struct Touch {
    int fingerId = 0;
    Vector2 position;       // where it is now (where it left the screen, once Ended)
    Vector2 deltaPosition;  // moved since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// The frame's touches, mouse buttons and keys, as game code reads them.
//
// The seam: a host hands every event it gets to QueueEvent (the window host
// from the window's events, the headless host from an input script through
// InputScript), and at the start of the next frame (the INPUT system phase,
// before any component runs) the queue is latched in order into this
// frame's state, which then holds still until the next frame starts.
//
// Buttons: finger i counts as mouse button i, as the phone's engine reports
// touches to code that asks for mouse buttons, so GetMouseButton(i) is true
// while mouse button i or finger i is down. GetMouseButtonDown(i) is true in
// the frame that button went down, GetMouseButtonUp(i) in the frame it came
// up; a press and release latched in one frame give both, and held false.
// Keys work the same way. mousePosition is the last position the mouse or
// finger 0 reported.
//
// Main thread only.
class Input {
public:
    // Fingers tracked at once, and mouse buttons.
    static constexpr int MAX_TOUCHES = 10;
    static constexpr int MOUSE_BUTTONS = 5;

    // For the next frame. An event with a finger or button out of range, or
    // a position that is not finite, is logged and dropped; a finger that
    // goes down while down is a move, and a move or release of a finger
    // that is not down is dropped.
    static void QueueEvent(const InputEvent& event);

    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();

    // Touches down this frame or released in it, by finger.
    static int touchCount();
    // Index in [0, touchCount()); a default touch outside it.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKeyDown();

    // Everything this frame reads as released, with no presses or releases;
    // buttons and keys still physically held read as held again from the
    // next frame on, without a new press.
    static void ResetInputAxes();

    // Called right after each frame's latch, in the order added: code that
    // samples input once a frame before any update runs. One per owner;
    // adding again replaces it.
    static void AddFrameListener(const void* owner, std::function<void()> listener);
    static void RemoveFrameListener(const void* owner);

    // Whether the window shows the mouse pointer (shown at start). The window
    // host applies it each frame; headless it is only kept.
    static bool cursorVisible();
    static void SetCursorVisible(bool visible);

    // Queue, state and listeners back to their start (also done by each engine reset).
    static void Reset();

private:
    friend class InputSystem;
    static void Latch();
};

}  // namespace Engine
