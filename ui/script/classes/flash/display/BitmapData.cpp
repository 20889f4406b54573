#include "ui/script/classes/flash/display/BitmapData.h"

#include "ui/player/DisplayObjectBase.h"
#include "ui/player/ImageResource.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/core/TreeNodeData.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/DrawableImageContext.h"
#include "ui/render/image/TextureManager.h"
#include "ui/script/ScriptEventHost.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/ScriptWorkMeter.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/__AS3__/vec/VectorObject.h"
#include "ui/script/classes/flash/display/Bitmap.h"
#include "ui/script/classes/flash/display/DisplayObject.h"
#include "ui/script/classes/flash/display/DrawingClasses.h"
#include "ui/script/classes/flash/display/DrawingSupport.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/filters/BitmapFilter.h"
#include "ui/script/classes/flash/geom/ColorTransform.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"
#include "ui/script/classes/flash/geom/Matrix.h"
#include "ui/script/classes/flash/geom/Point.h"
#include "ui/script/classes/flash/geom/Rectangle.h"
#include "ui/script/classes/flash/utils/ByteArray.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace Vantorium::Wqo {

namespace {

// Scripts see a bitmap's pixels as the player keeps them, premultiplied by their alpha, while the
// drawable image keeps straight colours: a fully transparent pixel of a transparent image holds no
// colour. Every colour crossing between script and image passes here.
uint32_t ScriptPixel(bool transparent, uint32_t argb) { return transparent && !(argb >> 24) ? 0 : argb; }

} // namespace

namespace instance {

BitmapData::BitmapData(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}

BitmapData::~BitmapData()
{
    pMovieDef = nullptr;
    if (pImage) pImage->Release();
    pSource = nullptr;
}

void BitmapData::InitInstance(unsigned argc, const ScriptValue* argv)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    LinkClassImage();
    if (argc < 2) return vm.ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, vm));
    int32_t w = 0, h = 0;
    if (!argv[0].ToInt32(w)) return;
    Width = w;
    if (!argv[1].ToInt32(h)) return;
    Height = h;
    // A library image brings its own size; a blank image is refused as it is asked for.
    if (!pSource && !SizeAllowed(w, h)) return RaiseArgumentError(vm, 2015);
    Transparent = argc > 2 ? argv[2].ToBoolean() : true;
    uint32_t fill = 0xFFFFFFFFu;
    if (argc > 3 && !argv[3].ToUInt32(fill)) return;
    FillColor = fill;
}

Render::DrawableImageContext* BitmapData::FindContext() const
{
    ScriptVM* vm = GetCollector()->GetVM();
    ScriptEventHost* host = vm ? vm->GetEventHost() : nullptr;
    MovieImpl* movie = host ? host->GetMovie() : nullptr;
    return movie ? movie->GetDrawableImageContext() : nullptr;
}

Render::DrawableImage* BitmapData::GetDrawableImage()
{
    if (pImage && pImage->GetImageKind() == Render::ImageKind_Drawable) return pImage;
    Render::DrawableImageContext* context = FindContext();
    if (!context) return nullptr;
    Render::TextureManager* textures = context->GetInterfaces().pTextureManager;
    Render::Image* from = pSource ? pSource->GetImage() : nullptr;
    if (!from && (!textures || !SizeAllowed(Width, Height))) return nullptr;
    const Render::ImageSize size = from ? from->GetDimensions() : Render::ImageSize{uint32_t(Width), uint32_t(Height)};
    // The pixels count against the movie's memory budget before they exist.
    ScriptVM* vm = GetCollector()->GetVM();
    ScriptMovieRoot* root = vm ? vm->GetMovieRoot() : nullptr;
    MovieHeapContext* heap = root ? root->GetMovieHeapContext() : nullptr;
    const uint64_t bytes = uint64_t(size.Width) * size.Height * 4;
    if (heap && !heap->ChargeOutsideHeap(bytes)) return nullptr;
    Render::DrawableImage* made = nullptr;
    if (from) {
        made = new Render::DrawableImage(Transparent, from, context);
    } else {
        uint32_t fill = ScriptPixel(Transparent, FillColor);
        made = new Render::DrawableImage(textures->GetDrawableFormat(), size, Transparent, &fill, context);
    }
    HeldBytes* account = heap ? heap->GetLimitHandler().GetOutside() : nullptr;
    if (!made) {
        if (account) account->GiveBack(bytes);
        return nullptr;
    }
    made->HoldCharge(account, bytes);
    if (pImage) pImage->Release();
    pImage = made;
    return pImage;
}

ImageResource* BitmapData::GetImageResource()
{
    if (pSource) return pSource.Get();
    Render::DrawableImage* image = GetDrawableImage();
    if (!image) return nullptr;
    pSource = Ptr<ImageResource>::Adopt(new ImageResource(image, ImageResource::Use_Bitmap));
    return pSource.Get();
}

bool BitmapData::AttachImage(Resource* image, MovieDefImpl* def)
{
    if (!image || !Resource::IsImageType(image->GetResourceTypeCode())) return false;
    pSource = static_cast<ImageResource*>(image);
    pMovieDef = def;
    return true;
}

void BitmapData::LinkClassImage()
{
    const ScriptTraits* traits = GetTraits();
    if (pSource || !traits || !(traits->GetFlags() & ScriptTraits::Flag_ScriptDefined)) return;
    ScriptVM& vm = *GetCollector()->GetVM();
    ClassResource bound;
    if (FindClassResource(vm, traits, false, bound) && AttachImage(bound.pResource.Get(), bound.pDef)) return;
    ScriptMovieRoot* root = vm.GetMovieRoot();
    if (!root) return;
    ASString name(vm.GetStringManager());
    traits->GetQualifiedName(name, true);
    char line[320];
    std::snprintf(line, sizeof(line), "Attaching a bitmap with class '%s' failed", name.ToCStr());
    root->LogById(ScriptMovieRoot::Log_Warning, line);
}

int32_t BitmapData::GetWidth() const { return pImage ? int32_t(pImage->Width) : Width; }
int32_t BitmapData::GetHeight() const { return pImage ? int32_t(pImage->Height) : Height; }

void BitmapData::Dispose()
{
    if (pImage) pImage->Release();
    pImage = nullptr;
    Width = 0;
}

} // namespace instance

namespace BitmapDataMembers {

using instance::BitmapData;
using Render::DIPoint;
using Render::DIRect;
using Render::DrawableImage;

// A pixel coordinate: the Number truncated toward zero and held to 32 bits (NaN gives 0).
int32_t PixelCoordinate(double v)
{
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    return v <= -2147483648.0 ? INT32_MIN : (v >= 2147483647.0 ? INT32_MAX : int32_t(v));
}
DIRect PixelRect(const instance::Rectangle& r)
{
    return {PixelCoordinate(r.X), PixelCoordinate(r.Y), PixelCoordinate(r.X + r.Width), PixelCoordinate(r.Y + r.Height)};
}
DIPoint PixelPoint(const instance::Point& p) { return {PixelCoordinate(p.X), PixelCoordinate(p.Y)}; }

#define ORV_BD_THIS                                                                                                    \
    BitmapData* bd = NativeThis<BitmapData>(vm, thisValue);                                                            \
    if (!bd) return

// The receiver's image; ArgumentError 2015 when it has none.
DrawableImage* ImageOf(ScriptVM& vm, BitmapData* bd)
{
    DrawableImage* image = bd ? bd->GetDrawableImage() : nullptr;
    if (!image) RaiseArgumentError(vm, 2015);
    return image;
}

// An operation over an image's pixels (making them included) takes time with its size: once it
// is done the script time limit may end the call, as it ends a loop, with Error 1502 pending.
void Worked(ScriptVM& vm, const DrawableImage* image)
{
    ScriptWorkMeter meter(vm);
    meter.Step(uint32_t(std::min<uint64_t>(uint64_t(image->Width) * image->Height, UINT32_MAX)));
}

// Draw and ApplyFilter run only on the graphics device: an image whose movie has none (pixels
// kept on the CPU alone) is left as it is, and the log says so.
bool HasDevice(ScriptVM& vm, DrawableImage* image, const char* method)
{
    if (image->GetInterfaces().pHAL) return true;
    char line[128];
    std::snprintf(line, sizeof line, "BitmapData::%s needs the graphics device: the image is left unchanged\n", method);
    vm.Output(ScriptOutputInterface::Kind_Warning, line);
    return false;
}

// Required class-typed arguments: a value of another class raises TypeError 1034, null (or a
// missing value) the given error number.
template <class T> bool Required(ScriptVM& vm, unsigned argc, const ScriptValue* argv, unsigned i, T*& out, int32_t error)
{
    if (!OptionalArgument(vm, argc, argv, i, out)) return false;
    if (!out) RaiseArgumentError(vm, error);
    return out != nullptr;
}

bool Int(unsigned argc, const ScriptValue* argv, unsigned i, int32_t& out)
{
    return i >= argc || argv[i].ToInt32(out);
}
bool UInt(unsigned argc, const ScriptValue* argv, unsigned i, uint32_t& out)
{
    return i >= argc || argv[i].ToUInt32(out);
}

void MakeRectangle(ScriptVM& vm, double x, double y, double w, double h, ScriptValue& result)
{
    ConstructWithNumbers(vm, RectangleClass::QualifiedName, {x, y, w, h}, result);
}

// A BitmapData of the receiver's class with its size, transparency and fill, without pixels and
// without running a constructor.
BitmapData* MakeLike(ScriptVM& vm, BitmapData* bd, ScriptValue& result)
{
    ScriptValue made;
    if (auto* traits = dynamic_cast<ScriptNamedTraits*>(bd->GetTraits())) traits->MakeObject(made);
    auto* copy = made.IsObjectKind() && made.GetObject()
                     ? dynamic_cast<BitmapData*>(static_cast<ScriptObject*>(made.GetObject()))
                     : nullptr;
    if (!copy) {
        vm.ThrowError(ScriptError(ScriptError::OutOfMemory, vm));
        return nullptr;
    }
    copy->Width = bd->GetWidth();
    copy->Height = bd->GetHeight();
    copy->Transparent = bd->Transparent;
    copy->FillColor = bd->FillColor;
    result = made;
    return copy;
}

void WidthGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_BD_THIS;
    result.SetInt32(bd->GetWidth());
}
void HeightGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_BD_THIS;
    result.SetInt32(bd->GetHeight());
}
void RectGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_BD_THIS;
    MakeRectangle(vm, 0, 0, bd->Width, bd->Height, result);
}
void TransparentGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_BD_THIS;
    if (DrawableImage* image = ImageOf(vm, bd)) result.SetBool(image->IsTransparent());
}
void Dispose(ORV_EVENT_THUNK_ARGS)
{
    ORV_BD_THIS;
    bd->Dispose();
}
void Lock(ORV_EVENT_THUNK_ARGS)
{
    ORV_BD_THIS;
    ReportNotImplemented(vm, "BitmapData::lock");
}
void Unlock(ORV_EVENT_THUNK_ARGS)
{
    instance::Rectangle* rect = nullptr;
    if (!OptionalArgument(vm, argc, argv, 0, rect)) return;
    ORV_BD_THIS;
    ReportNotImplemented(vm, "BitmapData::unlock");
}
// A clone is a copy: besides the size and fill it takes this image's pixels, so an image that
// cannot be made (a disposed one) raises 2015, as does a copy whose own image cannot be made
// while this one's can (the movie's memory budget refuses it).
void Clone(ORV_EVENT_THUNK_ARGS)
{
    ORV_BD_THIS;
    DrawableImage* source = ImageOf(vm, bd);
    BitmapData* copy = source ? MakeLike(vm, bd, result) : nullptr;
    DrawableImage* image = source ? ImageOf(vm, copy) : nullptr;
    if (!image) return;
    const DIPoint origin{};
    image->SubmitCopyPixels(source, DIRect{0, 0, copy->GetWidth(), copy->GetHeight()}, origin, nullptr, nullptr, false);
    Worked(vm, image);
}

void GetPixel32(ORV_EVENT_THUNK_ARGS)
{
    int32_t x = 0, y = 0;
    if (!Int(argc, argv, 0, x) || !Int(argc, argv, 1, y)) return;
    ORV_BD_THIS;
    if (DrawableImage* image = ImageOf(vm, bd))
        result.SetUInt32(ScriptPixel(image->IsTransparent(), image->SubmitGetPixel32(x, y)));
}
void GetPixel(ORV_EVENT_THUNK_ARGS)
{
    int32_t x = 0, y = 0;
    if (!Int(argc, argv, 0, x) || !Int(argc, argv, 1, y)) return;
    ORV_BD_THIS;
    if (DrawableImage* image = ImageOf(vm, bd))
        result.SetUInt32(ScriptPixel(image->IsTransparent(), image->SubmitGetPixel32(x, y)) & 0x00FFFFFFu);
}
void SetPixel32(ORV_EVENT_THUNK_ARGS)
{
    int32_t x = 0, y = 0;
    uint32_t color = 0;
    if (!Int(argc, argv, 0, x) || !Int(argc, argv, 1, y) || !UInt(argc, argv, 2, color)) return;
    ORV_BD_THIS;
    if (DrawableImage* image = ImageOf(vm, bd))
        image->SubmitSetPixel32(x, y, ScriptPixel(image->IsTransparent(), color));
}
void SetPixel(ORV_EVENT_THUNK_ARGS)
{
    int32_t x = 0, y = 0;
    uint32_t color = 0;
    if (!Int(argc, argv, 0, x) || !Int(argc, argv, 1, y) || !UInt(argc, argv, 2, color)) return;
    ORV_BD_THIS;
    if (DrawableImage* image = ImageOf(vm, bd)) image->SubmitSetPixel(x, y, color);
}
void FillRect(ORV_EVENT_THUNK_ARGS)
{
    instance::Rectangle* rect = nullptr;
    uint32_t color = 0;
    if (!OptionalArgument(vm, argc, argv, 0, rect) || !UInt(argc, argv, 1, color)) return;
    ORV_BD_THIS;
    if (!rect) return RaiseArgumentError(vm, 2007);
    if (DrawableImage* image = ImageOf(vm, bd)) {
        image->SubmitFillRect(PixelRect(*rect), ScriptPixel(image->IsTransparent(), color));
        Worked(vm, image);
    }
}
void FloodFill(ORV_EVENT_THUNK_ARGS)
{
    int32_t x = 0, y = 0;
    uint32_t color = 0;
    if (!Int(argc, argv, 0, x) || !Int(argc, argv, 1, y) || !UInt(argc, argv, 2, color)) return;
    ORV_BD_THIS;
    if (DrawableImage* image = ImageOf(vm, bd)) {
        image->SubmitFloodFill({x, y}, ScriptPixel(image->IsTransparent(), color));
        Worked(vm, image);
    }
}
void Scroll(ORV_EVENT_THUNK_ARGS)
{
    int32_t x = 0, y = 0;
    if (!Int(argc, argv, 0, x) || !Int(argc, argv, 1, y)) return;
    ORV_BD_THIS;
    if (DrawableImage* image = ImageOf(vm, bd)) {
        image->SubmitScroll(x, y);
        Worked(vm, image);
    }
}
void Noise(ORV_EVENT_THUNK_ARGS)
{
    int32_t seed = 0;
    uint32_t low = 0, high = 255, channels = 7;
    if (!Int(argc, argv, 0, seed) || !UInt(argc, argv, 1, low) || !UInt(argc, argv, 2, high) ||
        !UInt(argc, argv, 3, channels))
        return;
    const bool grey = argc > 4 && argv[4].ToBoolean();
    ORV_BD_THIS;
    if (DrawableImage* image = ImageOf(vm, bd)) {
        image->SubmitNoise(seed, low, high, channels, grey);
        Worked(vm, image);
    }
}

// The source, rectangle and point the copying methods start with: null ones raise 2007.
struct SourceArgs {
    BitmapData* Source = nullptr;
    instance::Rectangle* Rect = nullptr;
    instance::Point* Point = nullptr;
};
bool ReadSourceArgs(ScriptVM& vm, unsigned argc, const ScriptValue* argv, SourceArgs& out, int32_t nullError = 2007)
{
    if (!OptionalArgument(vm, argc, argv, 0, out.Source) || !OptionalArgument(vm, argc, argv, 1, out.Rect) ||
        !OptionalArgument(vm, argc, argv, 2, out.Point))
        return false;
    return true;
}
bool SourceArgsPresent(ScriptVM& vm, const SourceArgs& a)
{
    if (a.Source && a.Rect && a.Point) return true;
    RaiseArgumentError(vm, 2007);
    return false;
}
// This image and the source's; 2015 when either cannot be made.
bool Images(ScriptVM& vm, BitmapData* bd, BitmapData* source, DrawableImage*& image, DrawableImage*& sourceImage)
{
    image = ImageOf(vm, bd);
    if (!image) return false;
    sourceImage = ImageOf(vm, source);
    return sourceImage != nullptr;
}

void CopyPixels(ORV_EVENT_THUNK_ARGS)
{
    SourceArgs a;
    BitmapData* alpha = nullptr;
    instance::Point* alphaPoint = nullptr;
    if (!ReadSourceArgs(vm, argc, argv, a) || !OptionalArgument(vm, argc, argv, 3, alpha) ||
        !OptionalArgument(vm, argc, argv, 4, alphaPoint))
        return;
    const bool merge = argc > 5 && argv[5].ToBoolean();
    ORV_BD_THIS;
    DrawableImage *image = nullptr, *source = nullptr, *alphaImage = nullptr;
    if (!SourceArgsPresent(vm, a) || !Images(vm, bd, a.Source, image, source)) return;
    if (alpha && !(alphaImage = ImageOf(vm, alpha))) return;
    const DIPoint ap = alphaPoint ? PixelPoint(*alphaPoint) : DIPoint{};
    image->SubmitCopyPixels(source, PixelRect(*a.Rect), PixelPoint(*a.Point), alphaImage, &ap, merge);
    Worked(vm, image);
}

void CopyChannel(ORV_EVENT_THUNK_ARGS)
{
    SourceArgs a;
    uint32_t from = 0, to = 0;
    if (!ReadSourceArgs(vm, argc, argv, a) || !UInt(argc, argv, 3, from) || !UInt(argc, argv, 4, to)) return;
    ORV_BD_THIS;
    DrawableImage *image = nullptr, *source = nullptr;
    if (!SourceArgsPresent(vm, a) || !Images(vm, bd, a.Source, image, source)) return;
    image->SubmitCopyChannel(source, PixelRect(*a.Rect), PixelPoint(*a.Point), from, to);
    Worked(vm, image);
}

void ColorTransform(ORV_EVENT_THUNK_ARGS)
{
    instance::Rectangle* rect = nullptr;
    instance::ColorTransform* ct = nullptr;
    if (!OptionalArgument(vm, argc, argv, 0, rect) || !OptionalArgument(vm, argc, argv, 1, ct)) return;
    ORV_BD_THIS;
    if (!rect || !ct) return RaiseArgumentError(vm, 2077);
    if (DrawableImage* image = ImageOf(vm, bd)) {
        image->SubmitColorTransform(PixelRect(*rect), ct->GetCxform());
        Worked(vm, image);
    }
}

void PixelDissolve(ORV_EVENT_THUNK_ARGS)
{
    SourceArgs a;
    int32_t seed = 0, count = 0;
    uint32_t fill = 0;
    if (!ReadSourceArgs(vm, argc, argv, a) || !Int(argc, argv, 3, seed) || !Int(argc, argv, 4, count) ||
        !UInt(argc, argv, 5, fill))
        return;
    ORV_BD_THIS;
    if (!SourceArgsPresent(vm, a)) return;
    if (count < 0) return RaiseArgumentError(vm, 2027);
    DrawableImage *image = nullptr, *source = nullptr;
    if (!Images(vm, bd, a.Source, image, source)) return;
    fill = ScriptPixel(image->IsTransparent(), fill);
    result.SetInt32(
        image->SubmitPixelDissolve(source, PixelRect(*a.Rect), PixelPoint(*a.Point), seed, uint32_t(count), &fill));
    Worked(vm, image);
}

void Merge(ORV_EVENT_THUNK_ARGS)
{
    if (argc != 7) return;
    SourceArgs a;
    uint32_t m[4] = {0, 0, 0, 0};
    if (!ReadSourceArgs(vm, argc, argv, a)) return;
    for (unsigned i = 0; i < 4; ++i)
        if (!UInt(argc, argv, 3 + i, m[i])) return;
    ORV_BD_THIS;
    DrawableImage *image = nullptr, *source = nullptr;
    if (!SourceArgsPresent(vm, a) || !Images(vm, bd, a.Source, image, source)) return;
    image->SubmitMerge(source, PixelRect(*a.Rect), PixelPoint(*a.Point), m[0], m[1], m[2], m[3]);
    Worked(vm, image);
}

void PaletteMap(ORV_EVENT_THUNK_ARGS)
{
    if (argc < 3) return;
    SourceArgs a;
    if (!ReadSourceArgs(vm, argc, argv, a)) return;
    ORV_BD_THIS;
    if (!SourceArgsPresent(vm, a)) return;
    uint32_t tables[4][256];
    const uint32_t* given[4] = {nullptr, nullptr, nullptr, nullptr};
    for (unsigned t = 0; t < 4; ++t) {
        const unsigned i = 3 + t;
        if (i >= argc || !argv[i].IsObjectKind() || argv[i].IsNull()) continue;
        auto* array = dynamic_cast<instance::Array*>(static_cast<ScriptObject*>(argv[i].GetObject()));
        if (!array) continue;
        for (uint32_t j = 0; j < 256; ++j) {
            const ScriptValue v = array->At(j);
            if (!v.ToUInt32(tables[t][j])) return;
        }
        given[t] = tables[t];
    }
    DrawableImage *image = nullptr, *source = nullptr;
    if (!Images(vm, bd, a.Source, image, source)) return;
    image->SubmitPaletteMap(source, PixelRect(*a.Rect), PixelPoint(*a.Point), given);
    Worked(vm, image);
}

void Threshold(ORV_EVENT_THUNK_ARGS)
{
    if (argc < 5) return;
    SourceArgs a;
    if (!ReadSourceArgs(vm, argc, argv, a)) return;
    ORV_BD_THIS;
    if (!SourceArgsPresent(vm, a)) return;
    static const char* const operations[] = {"<", "<=", ">", ">=", "==", "!="};
    uint32_t operation = 6;
    if (argv[3].GetKind() == ScriptValue::Kind_String && argv[3].GetStringNode()) {
        const ASStringNode* text = argv[3].GetStringNode();
        for (uint32_t i = 0; i < 6; ++i)
            if (text->Size == std::strlen(operations[i]) && std::memcmp(text->pData, operations[i], text->Size) == 0)
                operation = i;
    }
    if (operation == 6) return RaiseArgumentError(vm, 1508);
    uint32_t threshold = 0, color = 0, mask = 0xFFFFFFFFu;
    if (!UInt(argc, argv, 4, threshold) || !UInt(argc, argv, 5, color) || !UInt(argc, argv, 6, mask)) return;
    // Without copySource the pixels that fail keep the target's.
    const bool copySource = argc > 7 && argv[7].ToBoolean();
    DrawableImage *image = nullptr, *source = nullptr;
    if (!Images(vm, bd, a.Source, image, source)) return;
    result.SetUInt32(image->SubmitThreshold(source, PixelRect(*a.Rect), PixelPoint(*a.Point), operation, threshold,
                                            ScriptPixel(image->IsTransparent(), color), mask, copySource));
    Worked(vm, image);
}

void PerlinNoise(ORV_EVENT_THUNK_ARGS)
{
    if (argc <= 5) return vm.ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, vm));
    double baseX = 0, baseY = 0;
    uint32_t octaves = 0, seed = 0, channels = 7;
    if (!argv[0].ToNumber(baseX) || !argv[1].ToNumber(baseY) || !argv[2].ToUInt32(octaves) ||
        !argv[3].ToUInt32(seed))
        return;
    const bool stitch = argv[4].ToBoolean(), fractal = argv[5].ToBoolean();
    if (!UInt(argc, argv, 6, channels)) return;
    const bool grey = argc > 7 && argv[7].ToBoolean();
    constexpr uint32_t MaxOffsets = 128;
    float offsets[MaxOffsets * 2];
    uint32_t offsetCount = 0;
    if (argc > 8 && !argv[8].IsNull() && !argv[8].IsUndefined()) {
        auto* array = argv[8].IsObjectKind()
                          ? dynamic_cast<instance::Array*>(static_cast<ScriptObject*>(argv[8].GetObject()))
                          : nullptr;
        if (!array) return;
        offsetCount = std::min<uint32_t>(array->GetLength(), MaxOffsets);
        for (uint32_t i = 0; i < offsetCount; ++i) {
            const ScriptValue& v = array->At(i);
            auto* p = v.IsObjectKind() && v.GetObject()
                          ? dynamic_cast<instance::Point*>(static_cast<ScriptObject*>(v.GetObject()))
                          : nullptr;
            offsets[2 * i] = p ? float(p->X) : 0.0f;
            offsets[2 * i + 1] = p ? float(p->Y) : 0.0f;
        }
    }
    ORV_BD_THIS;
    if (DrawableImage* image = ImageOf(vm, bd)) {
        image->SubmitPerlinNoise(float(baseX), float(baseY), octaves, int32_t(seed), stitch, fractal, channels, grey,
                                 offsetCount ? offsets : nullptr, offsetCount);
        Worked(vm, image);
    }
}

void GetColorBoundsRect(ORV_EVENT_THUNK_ARGS)
{
    uint32_t mask = 0, color = 0;
    if (!UInt(argc, argv, 0, mask) || !UInt(argc, argv, 1, color)) return;
    const bool find = argc > 2 ? argv[2].ToBoolean() : true;
    ORV_BD_THIS;
    DrawableImage* image = ImageOf(vm, bd);
    if (!image) return;
    DIRect r;
    image->SubmitGetColorBoundsRect(&r, mask, color, find);
    Worked(vm, image);
    if (vm.IsExceptionPending()) return;
    MakeRectangle(vm, r.x1, r.y1, double(r.x2) - r.x1, double(r.y2) - r.y1, result);
}

void Histogram(ORV_EVENT_THUNK_ARGS)
{
    instance::Rectangle* rect = nullptr;
    if (!OptionalArgument(vm, argc, argv, 0, rect)) return;
    ORV_BD_THIS;
    DrawableImage* image = ImageOf(vm, bd);
    if (!image) return;
    uint32_t counts[1024];
    const DIRect r = rect ? PixelRect(*rect) : DIRect{};
    image->SubmitHistogram(rect ? &r : nullptr, counts);
    Worked(vm, image);
    if (vm.IsExceptionPending()) return;
    static const char outerName[] = "Vector.<Vector.<Number>>";
    ScriptClass* outerClass = vm.GetClassByName(outerName, sizeof(outerName) - 1, nullptr);
    ScriptValue four;
    four.SetInt32(4);
    ScriptPtr<ScriptObject> outer;
    if (!outerClass || !vm.ConstructInstance(outer, outerClass, 1, &four) || !outer.Get()) return;
    for (uint32_t c = 0; c < 4; ++c) {
        ScriptPtr<ScriptObject> channel;
        if (!vm.ConstructInstance(channel, vm.GetBuiltinClass(ScriptVM::Builtin::VectorDouble), 0, nullptr) ||
            !channel.Get())
            return;
        ScriptValue values[256];
        for (uint32_t j = 0; j < 256; ++j) values[j].SetNumber(counts[c * 256 + j]);
        if (!static_cast<instance::VectorObject*>(channel.Get())->GetStorage().Push(256, values)) return;
        if (!static_cast<instance::VectorObject*>(outer.Get())->GetStorage().WriteElement(c, ScriptValue(channel.Get())))
            return;
    }
    result = ScriptValue(outer.Get());
}

// Pixels written into byte-array storage as unsigned ints in the array's byte order.
class BytesWriter : public Render::DIPixelWriter {
public:
    BytesWriter(uint8_t* bytes, uint64_t size, bool little, bool transparent)
        : pBytes(bytes), Size(size), Little(little), Transparent(transparent)
    {
    }
    void Write(uint32_t c) override
    {
        if (Pos + 4 > Size) return;
        c = ScriptPixel(Transparent, c);
        for (int i = 0; i < 4; ++i) pBytes[Pos + i] = uint8_t(c >> (Little ? 8 * i : 24 - 8 * i));
        Pos += 4;
    }
    uint64_t GetWritten() const { return Pos; }

private:
    uint8_t* pBytes;
    uint64_t Size, Pos = 0;
    bool Little, Transparent;
};
// Pixels read as unsigned ints from the byte array's cursor on; whole 4-byte units only.
class BytesReader : public Render::DIPixelReader {
public:
    BytesReader(instance::ByteArray& bytes, bool transparent) : Bytes(bytes), Transparent(transparent) {}
    uint64_t GetTotal() const override { return Bytes.GetAvailable() / 4; }
    uint32_t ReadNext() override
    {
        if (Bytes.GetAvailable() < 4) return 0;
        const uint8_t* p = Bytes.GetBytes() + Bytes.GetPosition();
        uint32_t c = 0;
        for (int i = 0; i < 4; ++i) c |= uint32_t(p[i]) << (Bytes.IsLittleEndian() ? 8 * i : 24 - 8 * i);
        Bytes.SetPosition(Bytes.GetPosition() + 4);
        return ScriptPixel(Transparent, c);
    }

private:
    instance::ByteArray& Bytes;
    bool Transparent;
};
class VectorWriter : public Render::DIPixelWriter {
public:
    VectorWriter(VectorStorageBase& v, bool transparent) : Storage(v), Transparent(transparent) {}
    void Write(uint32_t c) override
    {
        ScriptValue v;
        v.SetUInt32(ScriptPixel(Transparent, c));
        if (Index < Storage.GetLength()) Storage.WriteElement(Index, v);
        ++Index;
    }

private:
    VectorStorageBase& Storage;
    uint32_t Index = 0;
    bool Transparent;
};
class VectorReader : public Render::DIPixelReader {
public:
    VectorReader(VectorStorageBase& v, bool transparent) : Storage(v), Transparent(transparent) {}
    uint64_t GetTotal() const override { return Storage.GetLength(); }
    uint32_t ReadNext() override
    {
        ScriptValue v;
        uint32_t c = 0;
        if (Index < Storage.GetLength()) {
            Storage.GetValue(Index, v);
            v.ToUInt32(c);
        }
        ++Index;
        return ScriptPixel(Transparent, c);
    }

private:
    VectorStorageBase& Storage;
    uint32_t Index = 0;
    bool Transparent;
};

// The pixel count of a rectangle read out (64-bit); 0 for an empty or inverted one.
uint64_t PixelCount(const DIRect& r)
{
    if (r.x2 <= r.x1 || r.y2 <= r.y1) return 0;
    return uint64_t(int64_t(r.x2) - r.x1) * uint64_t(int64_t(r.y2) - r.y1);
}
// The pixel count of the part of a rectangle inside the image.
uint64_t PixelCountInside(const DIRect& r, const DrawableImage* image)
{
    return PixelCount({std::max(r.x1, 0), std::max(r.y1, 0), int32_t(std::min<int64_t>(r.x2, image->Width)),
                       int32_t(std::min<int64_t>(r.y2, image->Height))});
}

void GetPixels(ORV_EVENT_THUNK_ARGS)
{
    instance::Rectangle* rect = nullptr;
    if (!OptionalArgument(vm, argc, argv, 0, rect)) return;
    ORV_BD_THIS;
    if (!rect) return RaiseArgumentError(vm, 2007);
    DrawableImage* image = ImageOf(vm, bd);
    if (!image) return;
    const DIRect r = PixelRect(*rect);
    const uint64_t count = PixelCount(r);
    if (!count) return result.SetNull();
    ScriptPtr<ScriptObject> made;
    if (!vm.ConstructBuiltinObject(made, "flash.utils.ByteArray", 0, nullptr) || !made.Get()) return;
    auto* bytes = dynamic_cast<instance::ByteArray*>(made.Get());
    // Sized in 64 bits: a length past the byte array's limit raises its MemoryError.
    if (!bytes || !bytes->SetLength(count * 4)) return;
    BytesWriter writer(bytes->GetBytes(), bytes->GetLength(), bytes->IsLittleEndian(), image->IsTransparent());
    image->SubmitGetPixels(&writer, r);
    Worked(vm, image);
    // The pixels are written as writeUnsignedInt writes them: the cursor ends after the last one.
    bytes->SetPosition(uint32_t(writer.GetWritten()));
    result = ScriptValue(made.Get());
}

void GetVector(ORV_EVENT_THUNK_ARGS)
{
    instance::Rectangle* rect = nullptr;
    if (!OptionalArgument(vm, argc, argv, 0, rect)) return;
    ORV_BD_THIS;
    if (!rect) return RaiseArgumentError(vm, 2007);
    DrawableImage* image = ImageOf(vm, bd);
    if (!image) return;
    const DIRect r = PixelRect(*rect);
    const uint64_t count = PixelCount(r);
    if (!count) return result.SetNull();
    if (count > 0xFFFFFFFFu) return vm.ThrowError(ScriptError(ScriptError::OutOfMemory, vm));
    ScriptPtr<ScriptObject> made;
    if (!vm.ConstructInstance(made, vm.GetBuiltinClass(ScriptVM::Builtin::VectorUInt), 0, nullptr) || !made.Get())
        return;
    VectorStorageBase& storage = static_cast<instance::VectorObject*>(made.Get())->GetStorage();
    if (!storage.SetLength(uint32_t(count))) return;
    VectorWriter writer(storage, image->IsTransparent());
    image->SubmitGetPixels(&writer, r);
    Worked(vm, image);
    result = ScriptValue(made.Get());
}

// The number setVector fails with when the vector runs out before the rectangle is full.
constexpr int32_t VectorTooShort = 1506;

void SetPixels(ORV_EVENT_THUNK_ARGS)
{
    instance::Rectangle* rect = nullptr;
    instance::ByteArray* bytes = nullptr;
    if (!OptionalArgument(vm, argc, argv, 0, rect) || !OptionalArgument(vm, argc, argv, 1, bytes)) return;
    ORV_BD_THIS;
    if (!rect || !bytes) return RaiseArgumentError(vm, 2007);
    DrawableImage* image = ImageOf(vm, bd);
    if (!image) return;
    const DIRect r = PixelRect(*rect);
    BytesReader reader(*bytes, image->IsTransparent());
    const bool tooShort = reader.GetTotal() < PixelCountInside(r, image);
    image->SubmitSetPixels(r, &reader);
    Worked(vm, image);
    // Short data sets the pixels it has, then fails as reading past the end of the bytes fails.
    if (tooShort && !vm.IsExceptionPending()) bytes->ThrowEOF();
}

void SetVector(ORV_EVENT_THUNK_ARGS)
{
    instance::Rectangle* rect = nullptr;
    if (!OptionalArgument(vm, argc, argv, 0, rect)) return;
    instance::VectorObject* vector = nullptr;
    if (argc > 1 && !argv[1].IsNull() && !argv[1].IsUndefined()) {
        vector = instance::VectorObject::FromValue(argv[1]);
        if (!vector || vector->GetStorage().GetElementType() != vm.GetBuiltinClassTraits(ScriptVM::Builtin::UInt))
            return vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    }
    ORV_BD_THIS;
    if (!rect || !vector) return RaiseArgumentError(vm, 2007);
    DrawableImage* image = ImageOf(vm, bd);
    if (!image) return;
    const DIRect r = PixelRect(*rect);
    VectorReader reader(vector->GetStorage(), image->IsTransparent());
    const bool tooShort = reader.GetTotal() < PixelCountInside(r, image);
    image->SubmitSetPixels(r, &reader);
    Worked(vm, image);
    if (tooShort && !vm.IsExceptionPending()) vm.ThrowRangeError(ScriptError(VectorTooShort, vm));
}

void Compare(ORV_EVENT_THUNK_ARGS)
{
    BitmapData* other = nullptr;
    if (!OptionalArgument(vm, argc, argv, 0, other)) return;
    ORV_BD_THIS;
    if (!other) return RaiseArgumentError(vm, 2007);
    if (bd->GetWidth() != other->GetWidth()) return result.SetInt32(-3);
    if (bd->GetHeight() != other->GetHeight()) return result.SetInt32(-4);
    ScriptValue made;
    BitmapData* diff = MakeLike(vm, bd, made);
    if (!diff) return;
    DrawableImage *image = nullptr, *otherImage = nullptr, *target = nullptr;
    if (!Images(vm, bd, other, image, otherImage) || !(target = ImageOf(vm, diff))) return;
    target->SubmitCompare(image, otherImage);
    Worked(vm, target);
    // A difference pixel has colour 0 only where the pixels are equal (an alpha difference alone
    // is white); images equal throughout give 0 instead of an image.
    DIRect differing;
    target->SubmitGetColorBoundsRect(&differing, 0x00FFFFFFu, 0, false);
    if (PixelCount(differing) == 0) return result.SetInt32(0);
    result = made;
}

void ApplyFilter(ORV_EVENT_THUNK_ARGS)
{
    SourceArgs a;
    instance::BitmapFilter* filter = nullptr;
    if (!ReadSourceArgs(vm, argc, argv, a) || !OptionalArgument(vm, argc, argv, 3, filter)) return;
    ORV_BD_THIS;
    if (!SourceArgsPresent(vm, a)) return;
    if (!filter) return RaiseArgumentError(vm, 2007);
    DrawableImage *image = nullptr, *source = nullptr;
    if (!Images(vm, bd, a.Source, image, source)) return;
    Render::Filter* f = filter->GetFilter();
    switch (f ? f->Kind : Render::FilterKind_CacheAsBitmap) {
    case Render::FilterKind_Blur:
    case Render::FilterKind_ColorMatrix: break;
    // Shadows, glows and bevels draw into the alpha channel, which an opaque image lacks.
    case Render::FilterKind_Shadow:
    case Render::FilterKind_Glow:
    case Render::FilterKind_Bevel:
        if (!image->IsTransparent()) return RaiseArgumentError(vm, 2077);
        break;
    default:
        vm.Output(ScriptOutputInterface::Kind_Warning,
                  "The method BitmapData::applyFilter (unsupported filter type) is not implemented\n");
        return;
    }
    if (HasDevice(vm, image, "applyFilter")) {
        image->SubmitApplyFilter(source, PixelRect(*a.Rect), PixelPoint(*a.Point), f);
        Worked(vm, image);
    }
}

// Half away from zero, as the filter rectangle is rounded.
double RoundHalfAway(float v) { return double(v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f)); }

void GenerateFilterRect(ORV_EVENT_THUNK_ARGS)
{
    instance::Rectangle* rect = nullptr;
    instance::BitmapFilter* filter = nullptr;
    if (!OptionalArgument(vm, argc, argv, 0, rect) || !OptionalArgument(vm, argc, argv, 1, filter)) return;
    ORV_BD_THIS;
    if (!rect || !filter) return RaiseArgumentError(vm, 2007);
    const DIRect r = PixelRect(*rect);
    // Twips in single precision, truncated, then widened by what the filter draws outside them.
    const auto twips = [](int32_t v) { return std::trunc(float(v) * 20.0f); };
    Render::RectF area{twips(r.x1), twips(r.y1), twips(r.x2), twips(r.y2)};
    Render::ExpandBoundsByFilter(&area, filter->GetFilter());
    MakeRectangle(vm, RoundHalfAway(area.x1 * 0.05f), RoundHalfAway(area.y1 * 0.05f),
                  RoundHalfAway((area.x2 - area.x1) * 0.05f), RoundHalfAway((area.y2 - area.y1) * 0.05f), result);
}

void HitTest(ORV_EVENT_THUNK_ARGS)
{
    instance::Point *first = nullptr, *secondPoint = nullptr;
    uint32_t firstThreshold = 0, secondThreshold = 1;
    if (!OptionalArgument(vm, argc, argv, 0, first) || !UInt(argc, argv, 1, firstThreshold) ||
        !OptionalArgument(vm, argc, argv, 3, secondPoint) || !UInt(argc, argv, 4, secondThreshold))
        return;
    ORV_BD_THIS;
    if (!first) return RaiseArgumentError(vm, 2007);
    DrawableImage* image = ImageOf(vm, bd);
    if (!image) return;
    const DIPoint p = PixelPoint(*first);
    const ScriptValue& second = argv[2];
    ScriptObject* object =
        second.IsObjectKind() && second.GetObject() ? static_cast<ScriptObject*>(second.GetObject()) : nullptr;
    if (auto* r = dynamic_cast<instance::Rectangle*>(object))
        return result.SetBool(image->SubmitHitTestRect(p, PixelRect(*r), firstThreshold));
    if (auto* q = dynamic_cast<instance::Point*>(object)) {
        const DIPoint s = PixelPoint(*q);
        const DIRect r{s.x, s.y, int32_t(std::min<int64_t>(int64_t(s.x) + 1, INT32_MAX)),
                       int32_t(std::min<int64_t>(int64_t(s.y) + 1, INT32_MAX))};
        return result.SetBool(image->SubmitHitTestRect(p, r, firstThreshold ? firstThreshold : 1));
    }
    if (auto* other = dynamic_cast<BitmapData*>(object)) {
        DrawableImage* otherImage = ImageOf(vm, other);
        if (!otherImage) return;
        const DIPoint s = secondPoint ? PixelPoint(*secondPoint) : DIPoint{};
        return result.SetBool(image->SubmitHitTestImage(otherImage, p, s, firstThreshold, secondThreshold));
    }
    if (auto* shown = dynamic_cast<instance::Bitmap*>(object)) {
        ImageResource* resource = shown->GetImageResource();
        Render::Image* shownImage = resource ? resource->GetImage() : nullptr;
        return result.SetBool(shownImage &&
                              image->SubmitHitTestImage(shownImage, p, DIPoint{}, firstThreshold, secondThreshold));
    }
    RaiseArgumentError(vm, 1508);
}

// The blend-mode numbers of the display objects' names; 0 for any other text.
uint32_t BlendModeNumber(const ASString& name)
{
    static const char* const names[] = {"normal",     "layer",  "multiply", "screen", "lighten",
                                        "darken",     "difference", "add",  "subtract", "invert",
                                        "alpha",      "erase",  "overlay",  "hardlight"};
    for (uint32_t i = 0; i < std::size(names); ++i)
        if (name.GetSize() == std::strlen(names[i]) && std::memcmp(name.ToCStr(), names[i], name.GetSize()) == 0)
            return i + 1;
    return 0;
}

void Draw(ORV_EVENT_THUNK_ARGS)
{
    instance::Matrix* matrix = nullptr;
    instance::ColorTransform* ct = nullptr;
    instance::Rectangle* clip = nullptr;
    if (!OptionalArgument(vm, argc, argv, 1, matrix) || !OptionalArgument(vm, argc, argv, 2, ct)) return;
    uint32_t blend = 0;
    if (argc > 3 && !argv[3].IsNull() && !argv[3].IsUndefined()) {
        ASString name(vm.GetStringManager());
        if (!argv[3].ToString(name)) return;
        blend = BlendModeNumber(name);
    }
    if (!OptionalArgument(vm, argc, argv, 4, clip)) return;
    const bool smoothing = argc > 5 && argv[5].ToBoolean();
    ORV_BD_THIS;
    const ScriptValue& source = argv[0];
    if (source.IsNull() || source.IsUndefined() || !source.IsObjectKind()) return RaiseArgumentError(vm, 1508);
    Render::Matrix2x4 m;
    if (matrix) matrix->GetMatrix2x4(m);
    const Render::Cxform cx = ct ? ct->GetCxform() : Render::Cxform();
    const DIRect clipRect = clip ? PixelRect(*clip) : DIRect{};
    DrawableImage* image = ImageOf(vm, bd);
    if (!image) return;
    auto* object = static_cast<ScriptObject*>(source.GetObject());
    if (auto* other = dynamic_cast<BitmapData*>(object); other && vm.IsOfType(source, vm.GetValueClassTraits(thisValue))) {
        DrawableImage* otherImage = ImageOf(vm, other);
        // The image's drawing runs in twips: the source shape and the matrix scale by 20.
        Render::Matrix2x4 twips = Render::Matrix2x4::Scaling(20, 20);
        twips.Prepend(m);
        // One queue for both, so the source's own changes are published before the drawing reads it.
        if (otherImage && HasDevice(vm, image, "draw") && image->JoinQueue(otherImage)) {
            image->SubmitDrawImage(otherImage, twips, cx, blend, clip ? &clipRect : nullptr, smoothing);
            Worked(vm, image);
        }
        return;
    }
    auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(object);
    if (!dispatcher || !vm.IsOfTypeName(source, "flash.display.DisplayObject", nullptr)) return RaiseArgumentError(vm, 1508);
    // Display objects are in twips, the image in pixels (its drawing then runs in twips again, so
    // only the translation scales).
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) m.M[r][c] = m.M[r][c] * 0.05f * 20.0f;
    m.M[0][3] *= 20.0f;
    m.M[1][3] *= 20.0f;
    DisplayObjectBase* display = dispatcher->GetDisplayObject();
    if (!display) return;
    Render::TreeNode* node = display->GetRenderNode();
    if (MovieImpl* movie = display->GetMovieImpl()) movie->UpdateDrawingContexts();
    if (node && HasDevice(vm, image, "draw")) {
        image->SubmitDrawTree(node, m, cx, blend, clip ? &clipRect : nullptr);
        Worked(vm, image);
    }
}

constexpr uint32_t AnyCount = 63;

constexpr MethodThunkEntry Methods[] = {
    {HeightGet, nullptr, "height", nullptr, RowGetter},
    {RectGet, nullptr, "rect", nullptr, RowGetter},
    {TransparentGet, nullptr, "transparent", nullptr, RowGetter},
    {WidthGet, nullptr, "width", nullptr, RowGetter},
    {ApplyFilter, nullptr, "applyFilter", nullptr, RowMethod(4, 4)},
    {Clone, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {ColorTransform, nullptr, "colorTransform", nullptr, RowMethod(2, 2)},
    {Compare, nullptr, "compare", nullptr, RowMethod(1, 1)},
    {CopyChannel, nullptr, "copyChannel", nullptr, RowMethod(5, 5)},
    {CopyPixels, nullptr, "copyPixels", nullptr, RowMethod(3, 6)},
    {Dispose, nullptr, "dispose", nullptr, RowMethod(0, 0)},
    {Draw, nullptr, "draw", nullptr, RowMethod(1, 6)},
    {FillRect, nullptr, "fillRect", nullptr, RowMethod(2, 2)},
    {FloodFill, nullptr, "floodFill", nullptr, RowMethod(3, 3)},
    {GenerateFilterRect, nullptr, "generateFilterRect", nullptr, RowMethod(2, 2)},
    {GetColorBoundsRect, nullptr, "getColorBoundsRect", nullptr, RowMethod(2, 3)},
    {GetPixel, nullptr, "getPixel", nullptr, RowMethod(2, 2)},
    {GetPixel32, nullptr, "getPixel32", nullptr, RowMethod(2, 2)},
    {GetPixels, nullptr, "getPixels", nullptr, RowMethod(1, 1)},
    {GetVector, nullptr, "getVector", nullptr, RowMethod(1, 1)},
    {Histogram, nullptr, "histogram", nullptr, RowMethod(0, 1)},
    {HitTest, nullptr, "hitTest", nullptr, RowMethod(3, 5)},
    {Lock, nullptr, "lock", nullptr, RowMethod(0, 0)},
    {Merge, nullptr, "merge", nullptr, RowMethod(0, AnyCount)},
    {Noise, nullptr, "noise", nullptr, RowMethod(1, 5)},
    {PaletteMap, nullptr, "paletteMap", nullptr, RowMethod(0, AnyCount)},
    {PerlinNoise, nullptr, "perlinNoise", nullptr, RowMethod(0, AnyCount)},
    {PixelDissolve, nullptr, "pixelDissolve", nullptr, RowMethod(3, 6)},
    {Scroll, nullptr, "scroll", nullptr, RowMethod(2, 2)},
    {SetPixel, nullptr, "setPixel", nullptr, RowMethod(3, 3)},
    {SetPixel32, nullptr, "setPixel32", nullptr, RowMethod(3, 3)},
    {SetPixels, nullptr, "setPixels", nullptr, RowMethod(2, 2)},
    {SetVector, nullptr, "setVector", nullptr, RowMethod(2, 2)},
    {Threshold, nullptr, "threshold", nullptr, RowMethod(0, AnyCount)},
    {Unlock, nullptr, "unlock", nullptr, RowMethod(0, 1)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, BitmapDataClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain, nullptr, 0, NativeInstanceTraits<BitmapData>::Make,
                                         sizeof(NativeInstanceTraits<BitmapData>));
}

} // namespace BitmapDataMembers

const ClassTypeDesc* const BitmapDataClass::Interfaces[2] = {&IBitmapDrawableClass::TypeDesc, nullptr};
const ClassTypeDesc BitmapDataClass::TypeDesc{SealedClass, "BitmapData", "flash.display", &ObjectClass::TypeDesc,
                                              BitmapDataClass::Interfaces};
const ClassRegistration BitmapDataClass::Registration{&TypeDesc,
                                                      BitmapDataMembers::Factory,
                                                      0,
                                                      0,
                                                      uint8_t(std::size(BitmapDataMembers::Methods)),
                                                      0,
                                                      nullptr,
                                                      nullptr,
                                                      BitmapDataMembers::Methods,
                                                      nullptr};

} // namespace Vantorium::Wqo
