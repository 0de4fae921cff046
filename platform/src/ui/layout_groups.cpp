// Horizontal, vertical and grid layout groups: where the children of a UI object go.
#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"

namespace platform::ui {

namespace {

/// Puts `child` so that its rectangle has its upper-left corner at `topLeft` (parent's own space) and
/// the given size, anchored at the parent's upper-left corner.
void Place(RectLayout& child, const Rect& parent, Vector2 topLeft, Vector2 size) {
    // Both anchors meet in one point, so sizeDelta is the child's full size and not an offset from
    // the parent's size.
    child.anchorMin = {0, 1};
    child.anchorMax = {0, 1};
    child.sizeDelta = size;
    // Positions are given for the pivot, with y pointing up. A 40x20 child at upper-left (10, 90)
    // with a central pivot has it at (30, 80); in a parent whose upper-left corner is (0, 100),
    // the anchored position becomes (30, -20).
    const Vector2 pivotAt{topLeft.x + child.pivot.x * size.x, topLeft.y - size.y + child.pivot.y * size.y};
    child.anchoredPosition = pivotAt - Vector2{parent.x, parent.YMax()};
}

}  // namespace

// Serves rows and columns with the same arithmetic: `along` is the direction in which the children
// follow each other, `across` the other one. It first sums the slots to find the free space, then
// places each child within its slot.
void LinearLayoutGroup::ArrangeLine(const Rect& rect, std::vector<RectLayout*>& children, bool horizontal) {
    const size_t n = children.size();
    if (n == 0)
        return;
    const float x0 = rect.x + padding.left, x1 = rect.XMax() - padding.right;
    const float top = rect.YMax() - padding.top, bottom = rect.y + padding.bottom;
    const float along = std::max(0.0f, horizontal ? x1 - x0 : top - bottom);
    const float across = std::max(0.0f, horizontal ? top - bottom : x1 - x0);
    const bool controlAlong = horizontal ? controlChildWidth : controlChildHeight;
    const bool expandAlong = horizontal ? forceExpandWidth : forceExpandHeight;
    const bool controlAcross = horizontal ? controlChildHeight : controlChildWidth;
    const float gap = spacing * static_cast<float>(n - 1);
    // Three children with spacing 10 in a length of 320 get (320 - 20) / 3 = 100 each. Gaps larger
    // than the space give 0, not a negative length.
    const float share = std::max(0.0f, (along - gap) / static_cast<float>(n));
    auto own = [&](const RectLayout& c) { return horizontal ? c.sizeDelta.x : c.sizeDelta.y; };
    auto ownAcross = [&](const RectLayout& c) { return horizontal ? c.sizeDelta.y : c.sizeDelta.x; };
    auto slot = [&](const RectLayout& c) {
        // A controlled, expanding child gets exactly the equal share, even if it is larger itself.
        // Expanding without control only widens the slot, so the child keeps its own size; without
        // expanding, the slot is the child's own size.
        if (controlAlong && expandAlong)
            return share;
        return expandAlong ? std::max(own(c), share) : own(c);
    };

    float total = gap;
    for (const RectLayout* c : children) total += slot(*c);
    const Vector2 f = AnchorFraction(childAlignment);
    // Negative when the children do not fit. The alignment then spreads the overflow: centred
    // children stick out equally at both ends.
    const float free = along - total;
    // the run starts at the left / top, shifted by the alignment's share of the free space
    float pos = horizontal ? x0 + free * f.x : top - free * (1.0f - f.y);
    for (RectLayout* c : children) {
        const float s = slot(*c);
        const float length = controlAlong ? s : own(*c);
        const float thickness = controlAcross ? across : ownAcross(*c);
        if (horizontal) {
            // A child shorter than its slot is aligned inside it by the same fraction that aligns
            // the whole run.
            const float x = pos + (s - length) * f.x;
            const float y = top - (across - thickness) * (1.0f - f.y);
            Place(*c, rect, {x, y}, {length, thickness});
            pos += s + spacing;
        } else {
            const float y = pos - (s - length) * (1.0f - f.y);
            const float x = x0 + (across - thickness) * f.x;
            Place(*c, rect, {x, y}, {thickness, length});
            // Columns run downwards, while y grows upwards.
            pos -= s + spacing;
        }
    }
}

void GridLayoutGroup::Arrange(const Rect& rect, std::vector<RectLayout*>& children) {
    const int n = static_cast<int>(children.size());
    if (n == 0)
        return;
    const float x0 = rect.x + padding.left, x1 = rect.XMax() - padding.right;
    const float top = rect.YMax() - padding.top, bottom = rect.y + padding.bottom;
    const float width = std::max(0.0f, x1 - x0), height = std::max(0.0f, top - bottom);
    const Vector2 cell{std::max(0.0f, cellSize.x), std::max(0.0f, cellSize.y)};
    // At least 1, since the fixed row case divides by it.
    const int count = std::max(1, constraintCount);
    int columns;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            columns = count;
            break;
        case Constraint::FixedRowCount:
            // Rounds up, so 10 children in 3 rows need 4 columns. Cells are still filled row by
            // row, so the count is an upper limit: 7 children with 5 rows give 2 columns and only
            // 4 rows.
            columns = (n + count - 1) / count;
            break;
        default: {
            const float step = cell.x + spacing.x;
            // n columns have only n - 1 gaps, so one spacing is added to the width before
            // dividing: (320 + 10) / (100 + 10) = 3. The small addition keeps rounding from losing
            // a column that fits exactly; a step of zero or less puts all children in one row.
            columns = step > 0 ? static_cast<int>(std::floor((width + spacing.x) / step + 1e-4f)) : n;
            columns = std::max(1, columns);
            break;
        }
    }
    // Columns without children would widen the block and pull the alignment off centre, so two
    // children in five fixed columns are aligned as two.
    columns = std::clamp(columns, 1, n);
    const int rows = (n + columns - 1) / columns;
    const float blockWidth =
        static_cast<float>(columns) * cell.x + static_cast<float>(columns - 1) * spacing.x;
    const float blockHeight = static_cast<float>(rows) * cell.y + static_cast<float>(rows - 1) * spacing.y;
    const Vector2 f = AnchorFraction(childAlignment);
    const float left = x0 + (width - blockWidth) * f.x;
    // The block is aligned as a whole, so an incomplete last row starts at the same left edge as
    // the others.
    const float upper = top - (height - blockHeight) * (1.0f - f.y);
    for (int i = 0; i < n; ++i) {
        const int col = i % columns, row = i / columns;
        Place(*children[static_cast<size_t>(i)], rect,
              {left + static_cast<float>(col) * (cell.x + spacing.x),
               upper - static_cast<float>(row) * (cell.y + spacing.y)},
              cell);
    }
}

}  // namespace platform::ui
