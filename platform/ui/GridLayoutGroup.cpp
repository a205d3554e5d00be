/*
 * Places a group's children in a table of equal cells and reports how much room that table wants.
 * Arranging turns the child count and the rectangle's size into columns and rows, aligns the whole
 * table inside the padding, then gives each child its cell by index. Measuring uses the same table
 * when a row or column count is fixed, but has its own estimate for a flexible grid, whose height
 * depends on the width the rectangle has at that moment.
 */
#include "platform/ui/GridLayoutGroup.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

namespace {

// Rounds up, for a of at least 0 and b of at least 1: 7 cells in lines of 3 give 9 / 3 = 3 lines.
int CeilDiv(int a, int b) {
    return (a + b - 1) / b;
}

}  // namespace

int GridLayoutGroup::FixedCount() const {
    if (m_constraintCount >= 1) return m_constraintCount;
    // Layout may ask again and again, so the warning is given once per grid.
    if (!m_badCountLogged) {
        m_badCountLogged = true;
        Platform::Log::Warning("ui", "grid '{}': constraint count {} is below 1; using 1",
                               gameObject().name(), m_constraintCount);
    }
    return 1;
}

int GridLayoutGroup::Fits(float length, int axis) const {
    const float pad = static_cast<float>(axis == 0 ? m_padding.left + m_padding.right
                                                   : m_padding.top + m_padding.bottom);
    const float step = m_cellSize[axis] + m_spacing[axis];
    // Written as a negation so that a NaN step also ends here, as well as a zero or negative one.
    if (!(step > 0.0f)) return 1;
    // n cells have only n - 1 gaps, so one spacing is added to the length before dividing: 300
    // inside the padding with cells of 90 and spacing 15 gives 315 / 105 = 3. The small extra
    // keeps rounding from losing a cell that fits exactly.
    const float n = std::floor((length - pad + m_spacing[axis] + 0.001f) / step);
    // A huge rectangle of tiny cells should not overflow the count.
    return std::isfinite(n) ? static_cast<int>(std::clamp(n, 1.0f, 1.0e6f)) : 1;
}

void GridLayoutGroup::TableSize(int children, const Vector2& size, int& columns, int& rows) const {
    const int n = std::max(children, 1);
    switch (m_constraint) {
        case Constraint::FixedColumnCount:
            columns = FixedCount();
            rows = CeilDiv(n, columns);
            break;
        case Constraint::FixedRowCount:
            rows = FixedCount();
            columns = CeilDiv(n, rows);
            break;
        default:
            columns = Fits(size.x, 0);
            rows = Fits(size.y, 1);
            break;
    }
    // Only as many as the cells fill, along the axis filled first.
    if (m_startAxis == Axis::Horizontal) {
        columns = std::clamp(columns, 1, n);
        rows = std::clamp(rows, 1, CeilDiv(n, columns));
    } else {
        // Filling columns first can leave fewer columns than the fixed count: 5 children with 4
        // fixed columns need 2 rows, and 2 rows are filled by 3 columns.
        rows = std::clamp(rows, 1, n);
        columns = std::clamp(columns, 1, CeilDiv(n, rows));
    }
    // With 7 children and room for 3 columns and 1 row, filling rows first, the clamp leaves 1 row
    // and this raises it to 3.
    if (m_constraint == Constraint::Flexible) {
        // The filled axis fits; the other grows with the cells it takes.
        if (m_startAxis == Axis::Horizontal)
            rows = CeilDiv(n, columns);
        else
            columns = CeilDiv(n, rows);
    }
}

void GridLayoutGroup::Arrange(const Vector2& size) {
    const std::vector<RectTransform*> children = LayoutChildren();
    if (children.empty()) return;
    const int n = static_cast<int>(children.size());
    int columns = 1, rows = 1;
    TableSize(n, size, columns, rows);
    const int perLine = m_startAxis == Axis::Horizontal ? columns : rows;
    const Vector2 table{
        static_cast<float>(columns) * m_cellSize.x + static_cast<float>(columns - 1) * m_spacing.x,
        static_cast<float>(rows) * m_cellSize.y + static_cast<float>(rows - 1) * m_spacing.y};
    const float innerX = size.x - static_cast<float>(m_padding.left + m_padding.right);
    const float innerY = size.y - static_cast<float>(m_padding.top + m_padding.bottom);
    // The spare room is shared out by the alignment; it is negative when the table is larger than
    // the padded area, which moves the start back instead.
    const float startX =
        static_cast<float>(m_padding.left) + (innerX - table.x) * AlongX(m_childAlignment);
    const float startY =
        static_cast<float>(m_padding.top) + (innerY - table.y) * AlongY(m_childAlignment);
    // The corner's value holds right in its lowest bit and bottom in the next; offsets count from
    // the top left, so those corners mirror the index below.
    const bool fromRight = static_cast<int>(m_startCorner) % 2 == 1;
    const bool fromBottom = static_cast<int>(m_startCorner) / 2 == 1;
    for (int i = 0; i < n; ++i) {
        // In 3 columns filled by rows, child 5 gets column 2, row 1; from the right its column
        // becomes 0.
        int column = m_startAxis == Axis::Horizontal ? i % perLine : i / perLine;
        int row = m_startAxis == Axis::Horizontal ? i / perLine : i % perLine;
        if (fromRight) column = columns - 1 - column;
        if (fromBottom) row = rows - 1 - row;
        SetChildRect(*children[static_cast<std::size_t>(i)],
                     startX + static_cast<float>(column) * (m_cellSize.x + m_spacing.x),
                     startY + static_cast<float>(row) * (m_cellSize.y + m_spacing.y), m_cellSize);
    }
}

bool GridLayoutGroup::Measure(int axis, LayoutSizes& out) const {
    const int n = static_cast<int>(LayoutChildren().size());
    const Vector2 here = rectTransform() ? rectTransform()->rect().size() : Vector2{};
    int columns = 1, rows = 1;
    if (m_constraint == Constraint::Flexible) {
        // Squarish when free; the rows follow from the width it has.
        columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
        // The width must be settled before the height is measured, since the columns come from the
        // current rectangle.
        if (axis == 1) {
            columns = Fits(here.x, 0);
            rows = CeilDiv(std::max(n, 1), columns);
        }
    } else {
        TableSize(n, here, columns, rows);
    }
    const int count = axis == 0 ? columns : rows;
    const float pad = static_cast<float>(axis == 0 ? m_padding.left + m_padding.right
                                                   : m_padding.top + m_padding.bottom);
    // The table counts at least one cell even without children, so an empty grid is cut back to
    // its padding here.
    const float length = n == 0 ? 0.0f
                                : static_cast<float>(count) * m_cellSize[axis] +
                                      static_cast<float>(count - 1) * m_spacing[axis];
    out.preferred = pad + length;
    // A flexible grid can shrink to one column; 10 children still prefer 4, the square root
    // rounded up.
    out.min = m_constraint == Constraint::Flexible && axis == 0 && n > 0 ? pad + m_cellSize.x
                                                                         : out.preferred;
    out.flexible = 0.0f;
    return true;
}

}  // namespace Engine::UI
