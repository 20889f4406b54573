// ShapeObject: an instance of a shape character, drawn by a shape node whose mesh provider reads
// the shape's records, inside a container node. A drawing context, made when a script first asks
// for the shape's graphics, draws above the records; the built-in empty shape (the one scripts
// make) has no records and draws only through it.
#pragma once

#include "ui/player/DisplayObject.h"
#include "ui/player/DrawingContext.h"
#include "ui/player/ShapeDef.h"

namespace Vantorium::Wqo {

class ShapeObject : public DisplayObject {
public:
    ShapeObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id, ShapeDef* def);

    ObjectType GetObjectType() const override { return Type_Shape; }
    CharacterDef* GetCharacterDef() const override { return pDef.Get(); }
    Render::RectF GetBounds(const Render::Matrix2x4& m) const override { return ContentBounds(m, true); }
    Render::RectF GetRectBounds(const Render::Matrix2x4& m) const override { return ContentBounds(m, false); }
    bool PointTestLocal(float x, float y, bool testShape) const override;

    // The drawing-API state, made on first use.
    DrawingContext* GetDrawingContext();
    DrawingContext* PeekDrawingContext() const { return pDrawing.Get(); }

protected:
    Render::TreeNode* CreateRenderNode(Render::ContextImpl* context) override;
    uint64_t RenderNodeBytes() const override;

private:
    bool DrawsByScript() const;
    Render::RectF ContentBounds(const Render::Matrix2x4& m, bool strokes) const;

    Ptr<ShapeDef> pDef;
    Ptr<DrawingContext> pDrawing;
};

} // namespace Vantorium::Wqo
