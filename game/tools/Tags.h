/*
 * Gives each scene tag one compile-time string, so code that uses these constants does not spell
 * the text itself.
 */
#pragma once

// The object tags the game's scenes use.
struct Tags {
    // These are plain character pointers, so == between two of them compares addresses; compare
    // the text instead.
    static constexpr const char* UNTAGGED = "Untagged";
    static constexpr const char* RESPAWN = "Respawn";
    static constexpr const char* FINISH = "Finish";
    static constexpr const char* EDITOR_ONLY = "EditorOnly";
    static constexpr const char* MAIN_CAMERA = "MainCamera";
    static constexpr const char* PLAYER = "Player";
    static constexpr const char* GAME_CONTROLLER = "GameController";
    static constexpr const char* FX_TEMPORAIRE = "FxTemporaire";
    // The value, not the constant's name, has to match the tag, letter case included: "AICar"
    // here, "FxTemporaire" above.
    static constexpr const char* AICAR = "AICar";
    static constexpr const char* END_OF_LEVEL = "EndOfLevel";
    static constexpr const char* STOP_AREA = "StopArea";
    static constexpr const char* HOOK = "Hook";
    static constexpr const char* JOYSTICK = "Joystick";
    static constexpr const char* RELEASE_BUTTON = "ReleaseButton";
    static constexpr const char* CRANE_UP_BUTTON = "CraneUpButton";
    static constexpr const char* LEVER = "Lever";
    static constexpr const char* SLOW_AREA = "SlowArea";
};
