/*
 * Counts touches in a grid laid over the screen and encodes the counts as Base64. Presses arrive
 * from OnUpdate() for native stages and through UpdateCounter() for pages; both are scaled to a
 * cell and end in Count(), which adds one to a row-by-row byte array. The text is rebuilt from the
 * whole array each time, so it has to be encoded again after a count.
 */
#include "services/promotion/TouchCounterRecorder.h"

#include "core/Utils/Base64.h"
#include "platform/device/Screen.h"
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace ZBXPromo::UI {

// The previous Base64 text stays until the next encoding; ResetHeatMap() clears it at once.
void TouchCounterRecorder::StartHeatMap(bool isHTML) {
    m_isHTML = isHTML;
    m_gridCounterData.assign(static_cast<std::size_t>(m_columns) * m_rows, 0);
    m_startedHeatMap = true;
}

void TouchCounterRecorder::ResetHeatMap() {
    m_gridCounterData.assign(static_cast<std::size_t>(m_columns) * m_rows, 0);
    m_startedHeatMap = true;
    m_base64.clear();
}

void TouchCounterRecorder::SetRecordGridSize(int columns, int rows) {
    m_columns = std::max(1, columns);
    m_rows = std::max(1, rows);
    m_gridCounterData.assign(static_cast<std::size_t>(m_columns) * m_rows, 0);
}

void TouchCounterRecorder::Count(long long column, long long row) {
    const long long cell = column + static_cast<long long>(m_columns) * row;
    // Only the cell index is checked, as the report's readers expect: a column past the
    // right edge lands in the next row.
    if (cell < 0 || cell >= static_cast<long long>(m_gridCounterData.size())) return;
    ++m_gridCounterData[static_cast<std::size_t>(cell)];
}

// Flips y, since row 0 is at the top: on a 1000 by 2000 screen with 5 by 10 cells, (500, 1500)
// gives column 2, row 2, cell 12.
void TouchCounterRecorder::RecordMousePress(float x, float y) {
    // At least 1, so a screen size of 0 cannot divide by zero.
    const double width = std::max(1, Platform::Screen::width());
    const double height = std::max(1, Platform::Screen::height());
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const auto column = static_cast<long long>(std::floor(x * m_columns / width));
    const auto row = static_cast<long long>(std::floor((height - y) * m_rows / height));
    Count(column, row);
}

void TouchCounterRecorder::UpdateCounter(float x, float y) {
    const double width = std::max(1, Platform::Screen::width());
    const double height = std::max(1, Platform::Screen::height());
    if (std::isfinite(x) && std::isfinite(y)) {
        const auto column = static_cast<long long>(std::floor(x * m_columns / width));
        // No flip here, as page y already runs from the top: (500, 1500) on that screen gives row
        // 7, cell 37.
        const auto row = static_cast<long long>(std::floor(y * m_rows / height));
        Count(column, row);
    }
    Encode();
}

void TouchCounterRecorder::Encode() {
    m_base64 = ZBCore::Utils::Base64::Encode(
        std::span<const std::uint8_t>(m_gridCounterData.data(), m_gridCounterData.size()));
}

const std::string& TouchCounterRecorder::GetBase64() {
    Encode();
    return m_base64;
}

void TouchCounterRecorder::OnUpdate() {
    // Page stages are left out, as their touches come through UpdateCounter() and could be counted
    // twice.
    if (!m_startedHeatMap || m_isHTML || !Engine::Input::GetMouseButtonDown(0)) return;
    const auto position = Engine::Input::mousePosition();
    RecordMousePress(position.x, position.y);
    Encode();
}

}  // namespace ZBXPromo::UI
