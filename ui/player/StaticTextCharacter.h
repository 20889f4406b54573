// StaticTextCharacter: an instance of a static text character. Its records become one glyph layout,
// drawn by a text node that sits under the object's own node with the text matrix, so the object's
// matrix stays the one the timeline gave.
#pragma once

#include "ui/player/DisplayObject.h"
#include "ui/player/StaticTextDef.h"

namespace Vantorium {
class Log;
}
namespace Vantorium::Render {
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

    // In record coordinates, widened to hold the origin.
    const Render::RectF& GetLayoutBounds() const { return LayoutBounds; }
    // False when a record's font is missing: then nothing is drawn.
    bool HasLayout() const { return LayoutOk; }
    // The record's font; null when its handle names nothing or something else.
    Render::Font* ResolveFont(const StaticTextDef::TextRecord& rec) const;
    // Fills the writer with the records' glyphs; false (writer left empty) when a font is missing.
    bool BuildLayout(Render::Text::TextLayoutWriter* writer) const;

protected:
    Render::TreeNode* CreateRenderNode(Render::ContextImpl* context) override;

private:
    Log* DefLog() const;

    Ptr<StaticTextDef> pDef;
    Render::RectF LayoutBounds;
    bool LayoutOk = true;
};

} // namespace Vantorium::Wqo
