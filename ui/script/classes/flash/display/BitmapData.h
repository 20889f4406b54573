// flash.display.BitmapData: a pixel image owned by script. The object keeps the size, the
// transparency and the fill colour it was made with; the pixels live in a drawable image of the
// movie, made the first time an operation needs it, which every method hands one command. Sizes
// come from scripts: an image is made only within MaxSide pixels a side and MaxPixels in all.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

#include <cstdint>

namespace Vantorium::Render {
class DrawableImage;
class DrawableImageContext;
} // namespace Vantorium::Render

namespace Vantorium::Wqo {

class ImageResource;
class MovieDefImpl;
class Resource;

namespace instance {

class BitmapData : public Object {
public:
    static constexpr int32_t MaxSide = 8191;
    static constexpr int64_t MaxPixels = 16777215;

    BitmapData(ScriptCycleCollector* collector, ScriptTraits* traits);
    ~BitmapData() override;
    // BitmapData(width, height, transparent = true, fillColor = 0xFFFFFFFF).
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    // The drawable image, made on demand (from the source image when there is one, else blank in
    // the fill colour); null when the movie has no drawable-image context or the size is out of
    // bounds.
    Render::DrawableImage* GetDrawableImage();
    // The source image, or a resource made over the drawable image and kept as the source; null
    // when there is no image.
    ImageResource* GetImageResource();
    // Takes a library image and its movie definition as the source (before any pixels exist);
    // false, and nothing taken, when the resource is not an image.
    bool AttachImage(Resource* image, MovieDefImpl* def);
    // The movie definition of an attached library image (null for script pixels).
    MovieDefImpl* GetMovieDef() const { return pMovieDef.Get(); }
    // The width and height the getters report: the image's once it exists.
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    // Drops the drawable image; the width reads 0 afterwards.
    void Dispose();
    // A size a blank image can be made in.
    static bool SizeAllowed(int32_t width, int32_t height)
    {
        return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide && int64_t(width) * height <= MaxPixels;
    }

    int32_t Width = 0;
    int32_t Height = 0;
    bool Transparent = true;
    uint32_t FillColor = 0;

private:
    Render::DrawableImageContext* FindContext() const;
    // A script subclass takes the image its class name is bound to in the movie, or warns.
    void LinkClassImage();

    Ptr<ImageResource> pSource;
    Render::DrawableImage* pImage = nullptr; // counted
    Ptr<MovieDefImpl> pMovieDef;
};

} // namespace instance

struct BitmapDataClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static const ClassTypeDesc* const Interfaces[2];
    static constexpr const char* QualifiedName = "flash.display.BitmapData";
};

} // namespace Vantorium::Wqo
