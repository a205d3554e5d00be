#include "gameplay/flow/ILevelData.h"

#include <algorithm>

namespace ZBGameplay {

int LoopedLevel(int levelIndex, int count, int buffer) {
    if (count <= 0) return -1;
    if (levelIndex < count) return levelIndex;
    buffer = std::clamp(buffer, 1, count);
    // 64-bit: an index near the int limit must not overflow the difference.
    const long long past = static_cast<long long>(levelIndex) - count;
    return count - buffer + static_cast<int>(past % buffer);
}

}  // namespace ZBGameplay
