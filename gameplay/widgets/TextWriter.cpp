/*
 * Types a message through a routine that appends one piece at a time to the text element, waiting
 * after each. SetText stores the message and starts the routine; StopTyping ends it, both for a
 * new message and for FinishMessage. The routine reads m_message in place, so the two must stay in
 * step.
 */
#include "gameplay/widgets/TextWriter.h"

#include "core/Audio/AudioSoundList.h"
#include "core/Ziroduzi/AudioAccess.h"

#include <cctype>

namespace ZBGameplay {

void TextWriter::OnCreate() {
    if (!m_textComp) m_textComp = GetComponent<Engine::UI::Text>();
    ClearMessage();
}

void TextWriter::StopTyping() {
    if (m_typing) StopRoutine(m_typing);
    m_typing = {};
}

void TextWriter::SetText(const std::string& text, float typeSpeed, std::function<void()> callback) {
    // Stopped before m_message changes: the old routine took its length at the start and would
    // index into the new text.
    StopTyping();
    ClearMessage();
    m_message = text;
    m_typeSpeed = typeSpeed;
    m_typing = StartRoutine(Type(std::move(callback)));
}

void TextWriter::FinishMessage() {
    StopTyping();
    if (Engine::UI::Text* text = m_textComp.Get()) text->SetText(m_message);
}

void TextWriter::ClearMessage() {
    if (Engine::UI::Text* text = m_textComp.Get()) text->SetText(std::string());
}

void TextWriter::Append(std::string_view part) {
    if (Engine::UI::Text* text = m_textComp.Get()) text->SetText(text->text() + std::string(part));
}

std::size_t TextWriter::TagPairEnd(std::size_t i) const {
    const Engine::UI::Text* text = m_textComp.Get();
    // For "<b>hi</b>" at i = 0 the scan finds "</b" at k = 5 and returns 9, one past the closing
    // ">". A real end is greater than i, so 0 is free to mean none.
    const std::size_t n = m_message.size();
    // A "<" among the last two characters has no tag after it: a plain character.
    if (!text || !text->supportRichText() || i + 2 >= n || m_message[i + 2] != '>') return 0;
    const char tag = m_message[i + 1];
    if (!std::isalpha(static_cast<unsigned char>(tag))) return 0;
    for (std::size_t k = i + 3; k + 3 < n; ++k) {
        if (m_message[k] == '<' && m_message[k + 1] == '/' && m_message[k + 2] == tag) return k + 4;
    }
    return 0;
}

Engine::Routine TextWriter::Type(std::function<void()> callback) {
    const std::size_t n = m_message.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (m_message[i] == '<') {
            if (const std::size_t end = TagPairEnd(i); end != 0) {
                Append(std::string_view(m_message).substr(i, end - i));
                // The loop's ++i then lands on end, the first character after the pair.
                i = end - 1;
            } else {
                Append(std::string_view(m_message).substr(i, 1));
            }
        } else {
            Append(std::string_view(m_message).substr(i, 1));
        }
        if (m_sound) {
            if (auto* audio = ZBCore::Ziroduzi::Audio(); audio && audio->AudioSoundList())
                audio->PlaySFX(&audio->AudioSoundList()->Talk, 0, true, false, {},
                               ZBAudio::AudioManager::CHANNEL_SFX, 1.0f);
        }
        m_sound = !m_sound;
        auto wait = Engine::WaitForSeconds{m_typeSpeed};
        co_await wait;
    }
    // Cleared before the callback, which may call SetText: the new routine's handle must not be
    // wiped afterwards. The wait above also follows the last character, so the callback comes one
    // delay after it.
    m_typing = {};
    if (callback) callback();
}

}  // namespace ZBGameplay
