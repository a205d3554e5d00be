#pragma once

namespace App {

// Hands each frame's touches to the UI's pointer routing, whoever fed them
// (the window's events, an input script): a finger going down presses at its
// point, one leaving releases where it left (a tap within one frame does
// both). Runs right after the frame's input latch; the UI delivers the
// presses in its update phase.
class InputBridge {
public:
    // For the current engine run; an engine reset removes it.
    static void Install();
};

}  // namespace App
