#pragma once

#include "game/ui/ITextHolder.h"
#include "platform/engine/Component.h"

#include <string>

// The text renderer's two text kinds as far as the game's text look-ups go:
// one drawn on a canvas, one placed in the world. Each holds its text.
class ScreenSpaceText final : public Engine::Component, public ITextHolder {
public:
    static constexpr const char* TYPE_NAME = "TextRenderer.ScreenSpaceText";
    static void RegisterType();

    const std::string& text() const override { return m_text; }
    void SetText(std::string text) override;

private:
    std::string m_text;
};

class WorldSpaceText final : public Engine::Component, public ITextHolder {
public:
    static constexpr const char* TYPE_NAME = "TextRenderer.WorldSpaceText";
    static void RegisterType();

    const std::string& text() const override { return m_text; }
    void SetText(std::string text) override { m_text = std::move(text); }

private:
    std::string m_text;
};
