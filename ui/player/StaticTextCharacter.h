// StaticTextCharacter: an instance of a static text character. Each of its records becomes one glyph
// run, placed by the author's offsets and advances, drawn by a text node that sits under the
// object's own node with the text matrix, so the object's matrix stays the one the timeline gave.
#pragma once

#include "ui/player/DisplayObject.h"
#include "ui/player/StaticTextDef.h"
#include "ui/render/text/GlyphRunBuilder.h"
#include "ui/render/text/TextFilter.h"

#include <vector>

namespace Vantorium {
class Log;
}
namespace Vantorium::Render {
class FilterSet;
class Font;
namespace Text {
class TextLayoutWriter;
}
} // namespace Vantorium::Render

namespace Vantorium::Wqo {

class StaticTextCharacter : public DisplayObject {
public:
    StaticTextCharacter(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id,
                        StaticTextDef* def);

    ObjectType GetObjectType() const override { return Type_StaticText; }
    CharacterDef* GetCharacterDef() const override { return pDef.Get(); }
    Render::RectF GetBounds(const Render::Matrix2x4& m) const override;
    Render::RectF GetRectBounds(const Render::Matrix2x4& m) const override;
    bool PointTestLocal(float x, float y, bool testShape) const override;

    // In record coordinates, widened to hold the origin and the runs of fonts with a layout.
    const Render::RectF& GetLayoutBounds() const { return LayoutBounds; }
    // False when a record's font is missing: then nothing is drawn.
    bool HasLayout() const { return LayoutOk; }
    // The record's font; null when its handle names nothing or something else.
    Render::Font* ResolveFont(const StaticTextDef::TextRecord& rec) const;
    // One run per record, relative to the layout bounds' top-left corner; none without a layout.
    const Render::Text::GlyphRunBuilder& GetRuns() const { return Runs; }
    // Writes the runs, with the selection, into the writer; false (writer left empty) without a layout.
    bool BuildLayout(Render::Text::TextLayoutWriter* writer);

    // Static text draws its filters itself: blur, shadow and glow become its text filter.
    void SetFilters(Render::FilterSet* filters);
    void SetTextFilter(const Render::Text::TextFilter& filter);
    const Render::Text::TextFilter& GetTextFilter() const { return Filter; }

    // The snapshot's selection of this character's text, one flag per counted character, drawn as
    // highlights of the selection colour behind the glyphs. Empty until something was selected.
    bool HasHighlighter() const { return !Selected.empty(); }
    bool IsCharSelected(uint64_t index) const { return index < Selected.size() && Selected[index]; }
    void SetCharsSelected(uint64_t start, uint64_t count, bool select, uint64_t total);
    void SetSelectColor(uint32_t color);
    // The counted character under a point in record coordinates (twips), or -1.
    int64_t CharAtPoint(float x, float y) const;
    // Lays the text out again into the render node, when there is one.
    void RebuildLayout();

protected:
    Render::TreeNode* CreateRenderNode(Render::ContextImpl* context) override;

private:
    Log* DefLog() const;
    // Lays the records out as runs; false (no runs) when a font is missing.
    bool BuildRuns();

    Ptr<StaticTextDef> pDef;
    Render::RectF LayoutBounds;
    Render::Text::GlyphRunBuilder Runs;
    Render::Text::TextFilter Filter;
    std::vector<uint8_t> Selected;
    uint32_t SelectColor = 0xFFFFFF00u;
    bool LayoutOk = true;
};

} // namespace Vantorium::Wqo
