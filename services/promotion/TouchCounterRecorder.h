#pragma once

#include "platform/engine/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZBXPromo::UI {

// Where the player touched a promotion stage, as a coarse grid of counts (row 0 at the top
// of the screen), reported as Base64 with each stage record. Device touches are counted by
// the recorder itself; a page stage (page mode) feeds it the page's own coordinates. A
// count wraps from 255 to 0; a touch outside the grid is not counted.
class TouchCounterRecorder final : public Engine::Component {
public:
    static constexpr int DEFAULT_COLUMNS = 5;
    static constexpr int DEFAULT_ROWS = 10;

    // Zeroed counts, recording; `isHTML`: touches come from the page.
    void StartHeatMap(bool isHTML);
    // Zeroed counts, recording, no text.
    void ResetHeatMap();
    void StopHeatMap() { m_startedHeatMap = false; }
    // Screen pixels, y from the bottom.
    void RecordMousePress(float mousePositionX, float mousePositionY);
    // Page coordinates, y from the top; the text follows even when the touch is not counted.
    void UpdateCounter(float mousePositionX, float mousePositionY);
    const std::string& GetBase64();
    // Sides below 1 count as 1; the counts start over.
    void SetRecordGridSize(int columns, int rows);

    bool started() const { return m_startedHeatMap; }
    bool isHTML() const { return m_isHTML; }
    const std::vector<std::uint8_t>& counts() const { return m_gridCounterData; }
    const std::string& base64() const { return m_base64; }

    void OnUpdate() override;

private:
    void Count(long long column, long long row);
    void Encode();

    int m_columns = DEFAULT_COLUMNS;
    int m_rows = DEFAULT_ROWS;
    std::string m_base64;
    std::vector<std::uint8_t> m_gridCounterData =
        std::vector<std::uint8_t>(DEFAULT_COLUMNS * DEFAULT_ROWS, 0);
    bool m_startedHeatMap = false;
    bool m_isHTML = false;
};

}  // namespace ZBXPromo::UI
