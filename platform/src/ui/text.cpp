// UI text: lines broken at '\n' and, when wrapping, at spaces; glyph quads placed by the alignment.
#include <algorithm>
#include <cmath>

#include "platform/ui/graphics.h"
#include "ui/utf8.h"

namespace platform::ui {

namespace {

using Line = detail::TextLine;

/// Breaks `text` into lines no wider than `maxWidth` baked pixels (any width when not wrapping).
void BreakLines(FontAsset& font, std::string_view text, bool wrap, float maxWidth, std::vector<Line>& lines) {
    lines.clear();
    // Positions are byte offsets into the UTF-8 text, not character counts.
    size_t lineStart = 0, i = 0;
    float pen = 0;
    int previous = 0;
    size_t lastSpace = std::string_view::npos;
    float widthBeforeSpace = 0;
    while (i < text.size()) {
        const size_t at = i;
        const int cp = utf8::Next(text, i);
        // The newline belongs to neither line, so "a\n" gives two lines, the second one empty.
        if (cp == '\n') {
            lines.push_back({lineStart, at, pen});
            lineStart = i;
            pen = 0;
            previous = 0;
            lastSpace = std::string_view::npos;
            continue;
        }
        // Takes no width but stays inside the line's byte range, which is why PopulateMesh has to
        // skip it again.
        if (cp == '\r')
            continue;
        const FontAsset::Glyph& g = font.GetGlyph(cp == '\t' ? ' ' : cp);
        const float advance = g.advance + (previous ? font.Kerning(previous, g.index) : 0.0f);
        // Requiring pen > 0 lets a line accept its first glyph even when that alone is too wide.
        // Without it, the break between characters would restart at the same byte forever.
        if (wrap && pen > 0 && pen + advance > maxWidth + 1e-3f) {
            if (cp == ' ') {
                // the space the line breaks at belongs to neither line
                lines.push_back({lineStart, at, pen});
                lineStart = i;
                pen = 0;
                previous = 0;
                lastSpace = std::string_view::npos;
                continue;
            }
            // With glyphs 10 wide and a limit of 50, "aaa bbb" overflows at the second b: the line
            // ends at byte 3 with width 30 and measuring resumes at byte 4. A space at the line's
            // very start is no break point, as it would leave an empty line.
            if (lastSpace != std::string_view::npos && lastSpace > lineStart) {
                lines.push_back({lineStart, lastSpace, widthBeforeSpace});
                lineStart = lastSpace + 1;
            } else {
                lines.push_back({lineStart, at, pen});  // one long word: break between characters
                lineStart = at;
            }
            // measure again from the new line's start
            i = lineStart;
            pen = 0;
            previous = 0;
            lastSpace = std::string_view::npos;
            continue;
        }
        if (cp == ' ') {
            lastSpace = at;
            widthBeforeSpace = pen;
        }
        pen += advance;
        previous = g.index;
    }
    // Runs for empty text too, so there is at least one line and lines.size() - 1 cannot wrap
    // around.
    lines.push_back({lineStart, text.size(), pen});
}

}  // namespace

// The default stands in for an unset font, not for one that is set but not ready; that gives null.
FontAsset* Text::UsedFont() const {
    FontAsset* f = font ? font.get() : FontAsset::Default().get();
    return f && f->Ready() ? f : nullptr;
}

// Also stores the new settings, so a second call without a change in between returns false.
bool Text::SettingsChanged() {
    const FontAsset* f = UsedFont();
    if (built_.text == text && built_.font == f && built_.fontSize == fontSize &&
        built_.lineSpacing == lineSpacing && built_.minFontSize == minFontSize &&
        built_.alignment == alignment && built_.wrap == wrap && built_.bestFit == bestFit)
        return false;
    built_.text = text;
    built_.font = f;
    built_.fontSize = fontSize;
    built_.lineSpacing = lineSpacing;
    built_.minFontSize = minFontSize;
    built_.alignment = alignment;
    built_.wrap = wrap;
    built_.bestFit = bestFit;
    return true;
}

// Clears the old results before the early return, so a text without a usable font or size has no
// caret stops and CaretRect gives an empty rectangle.
void Text::PopulateMesh(VertexList& out, const Rect& rect) {
    carets_.clear();
    lineTops_.clear();
    lineCount_ = 0;
    fallbackCount_ = 0;
    textSize_ = {};
    drawnSize_ = 0;
    FontAsset* f = UsedFont();
    if (!f || !std::isfinite(fontSize) || fontSize <= 0)
        return;
    std::vector<Line>& lines = lines_;
    const float baked = f->BakedSize();
    const float spacing = std::isfinite(lineSpacing) && lineSpacing > 0 ? lineSpacing : 1.0f;

    auto layout = [&](float size) {
        // Glyph metrics are in baked pixels and k converts them to canvas units. With a baked size
        // of 32 and a size of 16, k is 0.5 and a rectangle 200 wide allows lines of 400 baked
        // pixels.
        const float k = size / baked;
        BreakLines(*f, text, wrap, rect.width / k, lines);
        const float advance = (baked + f->LineGap()) * k * spacing;
        float widest = 0;
        for (const Line& l : lines) widest = std::max(widest, l.width * k);
        // The last line counts with its size, not its full advance: three lines at size 20 and
        // advance 24 are 68 high.
        return Vector2{widest, advance * static_cast<float>(lines.size() - 1) + size};
    };
    float size = fontSize;
    Vector2 extent = layout(size);
    if (bestFit && (extent.x > rect.width + 1e-3f || extent.y > rect.height + 1e-3f)) {
        // the largest size that fits, found by halving the interval
        float lo = std::min(std::max(1.0f, minFontSize), fontSize), hi = fontSize;
        // Ten halvings narrow the interval to 1/1024 of its width, so 10 to 42 ends within about
        // 0.03.
        for (int step = 0; step < 10; ++step) {
            const float mid = (lo + hi) * 0.5f;
            const Vector2 e = layout(mid);
            if (e.x <= rect.width + 1e-3f && e.y <= rect.height + 1e-3f)
                lo = mid;
            else
                hi = mid;
        }
        // If no tried size fitted, this is still the lower bound, which may overflow. The layout
        // must run again because lines holds the breaks of the last size tried.
        size = lo;
        extent = layout(size);
    }

    const float k = size / baked;
    const float advance = (baked + f->LineGap()) * k * spacing;
    const Vector2 anchor = AnchorFraction(alignment);
    // Y points up. In a rectangle 100 high from 0, a block of 40 aligned to the middle starts at
    // 100 - 60 * 0.5 = 70.
    const float blockTop = rect.YMax() - (rect.height - extent.y) * (1.0f - anchor.y);
    drawnSize_ = size;
    lineHeight_ = size;
    lineCount_ = static_cast<int>(lines.size());
    textSize_ = extent;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        const float top = blockTop - advance * static_cast<float>(li);
        const float baseline = top - f->Ascent() * k;
        float pen = rect.x + (rect.width - line.width * k) * anchor.x;
        lineTops_.push_back(top);
        int previous = 0;
        for (size_t i = line.begin; i < line.end;) {
            const size_t at = i;
            bool valid = true;
            const int cp = utf8::Next(text, i, &valid);
            if (cp == '\r')
                continue;
            const FontAsset::Glyph& g = f->GetGlyph(cp == '\t' ? ' ' : cp);
            if (previous)
                pen += f->Kerning(previous, g.index) * k;
            carets_.push_back({at, pen, static_cast<int>(li)});
            if (g.fallback || !valid)
                ++fallbackCount_;
            // Blank glyphs such as the space add no quad but still move the pen.
            if (g.x1 > g.x0) {
                const float x0 = pen + g.x0 * k, x1 = pen + g.x1 * k;
                const float y1 = baseline - g.y0 * k, y0 = baseline - g.y1 * k;  // the glyph box is y down
                CanvasVertex ll, ul, ur, lr;
                ll.position = {x0, y0, 0};
                ll.uv = {g.u0, g.v1};
                ul.position = {x0, y1, 0};
                ul.uv = {g.u0, g.v0};
                ur.position = {x1, y1, 0};
                ur.uv = {g.u1, g.v0};
                lr.position = {x1, y0, 0};
                lr.uv = {g.u1, g.v1};
                out.AddQuad(ll, ul, ur, lr);
            }
            pen += g.advance * k;
            previous = g.index;
        }
        // The stop after the last glyph; it also gives an empty line a place for the caret.
        carets_.push_back({line.end, pen, static_cast<int>(li)});
    }
}

Rect Text::CaretRect(size_t byteIndex) const {
    if (carets_.empty())
        return {0, 0, 0, 0};
    // the last stop at or before the index: the end of a line wins over the start of the next one,
    // except for the line's own first position
    const CaretStop* best = &carets_.front();
    // Stops are stored in rising byte order, so the last match is the nearest. In "ab\ncd", index
    // 2 gives the end of the first line and index 3 the start of the second.
    for (const CaretStop& c : carets_)
        if (c.byte <= byteIndex)
            best = &c;
    const float top = lineTops_[static_cast<size_t>(best->line)];
    return {best->x, top - lineHeight_, 0, lineHeight_};
}

}  // namespace platform::ui
