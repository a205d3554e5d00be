#pragma once

#include "core/Utils/MonoSingleton.h"

#include <memory>
#include <vector>

namespace ZBGameplay {

// The base of a game's palette data (colours, materials): the toolkit only
// picks one per level.
struct SimplePaletteScriptable {
    virtual ~SimplePaletteScriptable() = default;
};

// Picks the palette of a level: the list is walked round, so level n uses
// palette n mod (number of palettes); a negative level counts back from the
// end. With no palettes there is none.
//
// Life cycle: a scene singleton (MonoSingleton); Init does nothing. Main
// thread only.
class SimplePaletteManager : public ZBCore::Utils::MonoSingleton<SimplePaletteManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.SimplePaletteManager";
    static void RegisterType();

    using Palette = std::shared_ptr<const SimplePaletteScriptable>;

    void SetPalettes(std::vector<Palette> palettes) { m_palettes = std::move(palettes); }
    const std::vector<Palette>& palettes() const { return m_palettes; }

    // Null when there are no palettes.
    virtual Palette GetPaletteForLevel(int levelIndex) const;

protected:
    void Init() override {}

private:
    std::vector<Palette> m_palettes;
};

}  // namespace ZBGameplay
