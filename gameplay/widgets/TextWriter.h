#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>

namespace ZBGameplay {

// Types a message into a text element one character every m_typeSpeed
// seconds of game time, with the Talk sound on every other character when
// m_sound is set. With rich text on, a one-letter tag pair ("<b>…</b>")
// appears whole in one step; a tag whose closing part is missing is typed
// character by character.
//
// Life cycle, as Engine::Component, and:
//   OnCreate   takes the text element on its object when none is set, and
//              empties it.
// Main thread only.
class TextWriter final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.TextWriter";
    static constexpr float DEFAULT_TYPE_SPEED = 0.015f;
    static void RegisterType();

    void OnCreate() override;

    // Starts typing `text` over whatever was there; `callback` runs once it is all typed.
    void SetText(const std::string& text, float typeSpeed = DEFAULT_TYPE_SPEED,
                 std::function<void()> callback = {});
    // The whole message at once (the typing callback does not run).
    void FinishMessage();
    void ClearMessage();

private:
    Engine::Routine Type(std::function<void()> callback);
    void StopTyping();
    // The end (exclusive) of a tag pair opening at `i`, or 0 when there is none.
    std::size_t TagPairEnd(std::size_t i) const;
    void Append(std::string_view part);

    Engine::Ref<Engine::UI::Text> m_textComp;
    bool m_sound = false;
    std::string m_message;
    float m_typeSpeed = DEFAULT_TYPE_SPEED;
    Engine::RoutineHandle m_typing;
};

}  // namespace ZBGameplay
