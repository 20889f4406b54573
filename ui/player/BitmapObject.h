// BitmapObject: a display object showing one image at its pixel size (twips from the origin to
// 20 times the image's width and height), as loaded images and scripts' bitmaps are shown. It
// draws a rectangle filled with the image (clipped, smoothed or not) through a drawing context of
// its own and keeps the image and the movie definition it came from. A change of image or
// smoothing redraws at once; without an image it shows nothing and covers no point.
#pragma once

#include "ui/player/DisplayObject.h"
#include "ui/player/ImageResource.h"
#include "ui/player/MovieDefImpl.h"

namespace Vantorium::Wqo {

class DrawingContext;

class BitmapObject : public DisplayObject {
public:
    // The character id of a bitmap made for a loaded image.
    static constexpr uint32_t LoadedImageId = 0x40000;

    BitmapObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id,
                 ImageResource* image = nullptr);
    ~BitmapObject() override;

    ObjectType GetObjectType() const override { return Type_Bitmap; }
    CharacterDef* GetCharacterDef() const override { return nullptr; }
    // The image's size in twips (empty without an image).
    Render::RectF GetBoundsLocal() const;
    Render::RectF GetBounds(const Render::Matrix2x4& m) const override;
    bool PointTestLocal(float x, float y, bool testShape) const override;

    // Shows image (null: nothing), smoothed or not, and keeps imageDef for it.
    void SetImage(ImageResource* image, MovieDefImpl* imageDef, bool smooth);
    ImageResource* GetImage() const { return pImage.Get(); }
    MovieDefImpl* GetImageDef() const { return pImageDef.Get(); }
    // Smoothed sampling (the default) or nearest pixels.
    void SetSmoothing(bool smooth);
    bool IsSmooth() const { return Smooth; }
    // The drawing that shows the image (null before the first render node or image).
    const DrawingContext* GetDrawing() const { return pDrawing.Get(); }

protected:
    Render::TreeNode* CreateRenderNode(Render::ContextImpl* context) override;
    uint64_t RenderNodeBytes() const override;

private:
    void Redraw();

    Ptr<ImageResource> pImage;
    Ptr<MovieDefImpl> pImageDef;
    Ptr<DrawingContext> pDrawing;
    bool Smooth = true;
};

} // namespace Vantorium::Wqo
