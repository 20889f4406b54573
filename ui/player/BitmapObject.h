// BitmapObject: the display object of a script Bitmap. It shows an image as a rectangle of the
// image's size filled with it (clipped, smoothed or not), drawn through a drawing context of its
// own, and keeps the image and the movie definition the image came from. A change of image or
// smoothing rebuilds the shape at once; without an image nothing is drawn.
#pragma once

#include "ui/player/DisplayObject.h"
#include "ui/player/ImageResource.h"
#include "ui/player/MovieDefImpl.h"

namespace Vantorium::Wqo {

class DrawingContext;

class BitmapObject : public DisplayObject {
public:
    BitmapObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id);
    ~BitmapObject() override;

    ObjectType GetObjectType() const override { return Type_Bitmap; }
    Render::RectF GetBounds(const Render::Matrix2x4& m) const override;
    bool PointTestLocal(float x, float y, bool testShape) const override;

    // Shows image (null: nothing), smoothed or not, and keeps imageDef for it.
    void SetImage(ImageResource* image, MovieDefImpl* imageDef, bool smooth);
    ImageResource* GetImage() const { return pImage.Get(); }
    MovieDefImpl* GetImageDef() const { return pImageDef.Get(); }
    bool IsSmooth() const { return Smooth; }
    // The drawing that shows the image (null before the first render node or image).
    const DrawingContext* GetDrawing() const { return pDrawing.Get(); }

protected:
    Render::TreeNode* CreateRenderNode(Render::ContextImpl* context) override;

private:
    void Redraw();

    Ptr<ImageResource> pImage;
    Ptr<MovieDefImpl> pImageDef;
    Ptr<DrawingContext> pDrawing;
    bool Smooth = true;
};

} // namespace Vantorium::Wqo
