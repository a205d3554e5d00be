#pragma once

#include "platform/engine/Component.h"

// Components the game's scenes may hold that do nothing of their own.

class GravityController final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "GravityController";
};

class ScreenFade final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ScreenFade";
};

class ProjectDebugPageCreator final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ProjectDebugPageCreator";
};

// A desktop-only marker: it removes itself before its first frame.
class DesktopApp final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "DesktopApp";
    void OnFirstFrame() override;
};

// Registers the four above.
void RegisterSmallGameComponents();
