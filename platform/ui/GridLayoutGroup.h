#pragma once

#include "platform/engine/Vector2.h"
#include "platform/ui/LayoutGroup.h"

namespace Engine::UI {

// Lays its children out in a table of equal cells (cellSize, with spacing
// between them) inside its padding: from the start corner, filling rows
// first (startAxis Horizontal) or columns first (Vertical). The constraint
// fixes the number of columns or rows (constraintCount); Flexible fits as
// many cells along the rows as the width holds (columns: the height). The
// table as a whole sits in the rectangle by the child alignment. Every
// child takes the cell's size.
class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Corner : int { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis : int { Horizontal = 0, Vertical = 1 };
    enum class Constraint : int { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    static void RegisterType();

    const Vector2& cellSize() const { return m_cellSize; }
    void SetCellSize(const Vector2& s) { m_cellSize = s; }
    const Vector2& spacing() const { return m_spacing; }
    void SetSpacing(const Vector2& s) { m_spacing = s; }
    Corner startCorner() const { return m_startCorner; }
    void SetStartCorner(Corner c) { m_startCorner = c; }
    Axis startAxis() const { return m_startAxis; }
    void SetStartAxis(Axis a) { m_startAxis = a; }
    Constraint constraint() const { return m_constraint; }
    void SetConstraint(Constraint c) { m_constraint = c; }
    int constraintCount() const { return m_constraintCount; }
    void SetConstraintCount(int n) { m_constraintCount = n; }

    // Columns and rows the table uses for `children` cells in a rectangle
    // of this size (its own units); at least one of each.
    void TableSize(int children, const Vector2& size, int& columns, int& rows) const;

    void Arrange(const Vector2& size) override;
    bool Measure(int axis, LayoutSizes& out) const override;

private:
    // The fixed count in use: below 1 it is logged once and taken as 1.
    int FixedCount() const;
    // How many cells fit along an axis of that length (at least 1).
    int Fits(float length, int axis) const;

    Vector2 m_cellSize{100.0f, 100.0f};
    Vector2 m_spacing;
    Corner m_startCorner = Corner::UpperLeft;
    Axis m_startAxis = Axis::Horizontal;
    Constraint m_constraint = Constraint::Flexible;
    int m_constraintCount = 2;
    mutable bool m_badCountLogged = false;
};

}  // namespace Engine::UI
