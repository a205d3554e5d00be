/*
 * Maps a level number to a palette by wrapping it round the list.
 */
#include "gameplay/widgets/SimplePaletteManager.h"

namespace ZBGameplay {

SimplePaletteManager::Palette SimplePaletteManager::GetPaletteForLevel(int levelIndex) const {
    if (m_palettes.empty()) return nullptr;
    const auto n = static_cast<long long>(m_palettes.size());
    long long index = levelIndex % n;
    // % keeps the sign of levelIndex: with 3 palettes, level -1 gives -1, and adding 3 gives index
    // 2.
    if (index < 0) index += n;
    return m_palettes[static_cast<std::size_t>(index)];
}

}  // namespace ZBGameplay
