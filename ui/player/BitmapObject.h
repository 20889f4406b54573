// BitmapObject: a display object showing one image at its pixel size (twips from the origin to
// 20 times the image's width and height), as loaded images and scripts' bitmaps are shown. Its
// render node is a shape with one clipped bitmap fill, built when the node is first asked for;
// without an image it shows nothing and covers no point.
#pragma once

#include "ui/player/DisplayObject.h"
#include "ui/player/DrawingContext.h"
#include "ui/player/ImageResource.h"

namespace Vantorium::Wqo {

class BitmapObject : public DisplayObject {
public:
    // The character id of a bitmap made for a loaded image.
    static constexpr uint32_t LoadedImageId = 0x40000;

    BitmapObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id, ImageResource* image);
    ~BitmapObject() override;

    ObjectType GetObjectType() const override { return Type_Bitmap; }
    CharacterDef* GetCharacterDef() const override { return nullptr; }
    ImageResource* GetImageResource() const { return pImage.Get(); }
    // The image's size in twips (empty without an image).
    Render::RectF GetBoundsLocal() const;
    Render::RectF GetBounds(const Render::Matrix2x4& m) const override;
    bool PointTestLocal(float x, float y, bool testShape) const override;
    // Smoothed sampling (the default) or nearest pixels; a node already built keeps its fill.
    void SetSmoothing(bool smooth) { Smoothing = smooth; }
    bool GetSmoothing() const { return Smoothing; }
    // The drawing behind the render node, once built.
    const DrawingContext* GetDrawing() const { return pDrawing.Get(); }

protected:
    Render::TreeNode* CreateRenderNode(Render::ContextImpl* context) override;

private:
    // Fills the drawing with the image's rectangle; false when the image cannot be drawn (logged).
    bool PrepareBitmapShape();

    Ptr<ImageResource> pImage;
    Ptr<DrawingContext> pDrawing;
    bool Smoothing = true;
};

} // namespace Vantorium::Wqo
