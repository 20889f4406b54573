#include "ui/script/classes/flash/display/Graphics.h"

#include "ui/kernel/RefCount.h"
#include "ui/player/DisplayObjectBase.h"
#include "ui/player/DrawingContext.h"
#include "ui/render/image/GradientData.h"
#include "ui/render/shapes/ShapeData.h"
#include "ui/script/BudgetWatch.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/BitmapData.h"
#include "ui/script/classes/flash/display/DrawingSupport.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/geom/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

Graphics::~Graphics()
{
    if (pDrawing) pDrawing->Release();
}

bool Graphics::Bind(DisplayObjectBase* owner, DrawingContext* drawing)
{
    WeakPtrProxy* proxy = drawing ? drawing->CreateWeakProxy() : nullptr;
    if (pDrawing) pDrawing->Release();
    pDrawing = proxy;
    HasOwner = owner != nullptr;
    if ((drawing && !proxy) || !Owner.Reset(owner)) {
        if (pDrawing) pDrawing->Release();
        pDrawing = nullptr;
        Owner.Reset(nullptr);
        HasOwner = false;
        return false;
    }
    return true;
}

DrawingContext* Graphics::GetDrawing() const
{
    if (!pDrawing || !pDrawing->GetObject()) return nullptr;
    if (HasOwner && !Owner.Get()) return nullptr;
    return static_cast<DrawingContext*>(static_cast<RefCountWeakSupportImpl*>(pDrawing->GetObject()));
}

void Graphics::ResetOwner() const
{
    if (DisplayObjectBase* owner = Owner.Get()) owner->ResetStateBits();
}

} // namespace instance

namespace GraphicsMembers {

using instance::Graphics;

// tan(pi/8) and sin(pi/4) as the curve approximations of the ready-made shapes use them.
constexpr float CurveT = 0.41421357f;
constexpr float CurveS = 0.70710677f;

// The receiver and its drawing; null when the receiver is not a Graphics (raised) or draws
// nothing. The drawing keeps its commands in the movie's budget and drops what does not fit: a
// call that lost some of its work ends with MemoryError 1000.
struct Target {
    Target(ScriptVM& vm, const ScriptValue& thisValue)
        : G(NativeThis<Graphics>(vm, thisValue)), D(G ? G->GetDrawing() : nullptr), Watch(vm)
    {
    }
    ~Target() { Watch.ThrowIfRefused(); }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    Graphics* G;
    DrawingContext* D;
    BudgetWatch Watch;
};

float Twips(double v) { return float(v * 20.0); }

bool TextIs(const ScriptValue& v, const char* text)
{
    if (v.GetKind() != ScriptValue::Kind_String || !v.GetStringNode()) return false;
    const size_t n = std::strlen(text);
    return v.GetStringNode()->Size == n && std::memcmp(v.GetStringNode()->pData, text, n) == 0;
}

// The eight quadratic segments of an ellipse around (cx, cy) with radii rx, ry, in pixels.
void Ellipse(DrawingContext* d, float cx, float cy, float rx, float ry)
{
    const float X = cx * 20.0f, Y = cy * 20.0f;
    const float Rx = rx * 20.0f, Ry = ry * 20.0f;
    const float Tx = rx * CurveT * 20.0f, Ty = ry * CurveT * 20.0f;
    const float Sx = rx * CurveS * 20.0f, Sy = ry * CurveS * 20.0f;
    const float left = (cx - rx) * 20.0f, top = (cy - ry) * 20.0f;
    d->MoveTo(X + Rx, Y);
    d->CurveTo(X + Rx, Y + Ty, X + Sx, Y + Sy);
    d->CurveTo(X + Tx, Y + Ry, X, Y + Ry);
    d->CurveTo(X - Tx, Y + Ry, X - Sx, Y + Sy);
    d->CurveTo(left, Y + Ty, left, Y);
    d->CurveTo(left, Y - Ty, X - Sx, Y - Sy);
    d->CurveTo(X - Tx, top, X, top);
    d->CurveTo(X + Tx, top, X + Sx, Y - Sy);
    d->CurveTo(X + Rx, Y - Ty, X + Rx, Y);
}

void MoveTo(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0;
    if (!NumberArguments(argc, argv, {&x, &y})) return;
    const Target t(vm, thisValue);
    if (!t.D) return;
    t.G->ResetOwner();
    t.D->AcquirePath(false);
    t.D->MoveTo(Twips(x), Twips(y));
    t.G->ResetOwner();
}

void LineTo(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0;
    if (!NumberArguments(argc, argv, {&x, &y})) return;
    const Target t(vm, thisValue);
    if (!t.D) return;
    t.D->LineTo(Twips(x), Twips(y));
    t.G->ResetOwner();
}

void CurveTo(ORV_EVENT_THUNK_ARGS)
{
    double v[4] = {0, 0, 0, 0};
    if (!NumberArguments(argc, argv, {&v[0], &v[1], &v[2], &v[3]})) return;
    const Target t(vm, thisValue);
    if (!t.D) return;
    t.D->CurveTo(float(v[0]) * 20.0f, float(v[1]) * 20.0f, float(v[2]) * 20.0f, float(v[3]) * 20.0f);
    t.G->ResetOwner();
}

void Clear(ORV_EVENT_THUNK_ARGS)
{
    const Target t(vm, thisValue);
    if (!t.D) return;
    t.D->Clear();
    t.G->ResetOwner();
}

void BeginFill(ORV_EVENT_THUNK_ARGS)
{
    uint32_t color = 0;
    double alpha = 1.0;
    if (argc > 0 && !argv[0].ToUInt32(color)) return;
    if (argc > 1 && !argv[1].ToNumber(alpha)) return;
    const Target t(vm, thisValue);
    if (!t.D) return;
    t.G->ResetOwner();
    t.D->AcquirePath(true);
    // Only the low byte of the alpha's integer part reaches the top byte; the colour's own top
    // byte is OR-ed in whole.
    t.D->BeginSolidFill(color | uint32_t(uint64_t(TruncateToInt64(alpha * 255.0)) << 24));
}

void BeginBitmapFill(ORV_EVENT_THUNK_ARGS)
{
    instance::BitmapData* bitmap = nullptr;
    instance::Matrix* matrix = nullptr;
    if (!OptionalArgument(vm, argc, argv, 0, bitmap) || !OptionalArgument(vm, argc, argv, 1, matrix)) return;
    const bool repeat = argc > 2 ? argv[2].ToBoolean() : true;
    const bool smooth = argc > 3 && argv[3].ToBoolean();
    const Target t(vm, thisValue);
    if (!t.D || !bitmap) return;
    ImageResource* image = bitmap->GetImageResource();
    if (!image) return;
    Render::Matrix2x4 m;
    if (matrix) matrix->GetMatrix2x4(m);
    t.D->AcquirePath(true);
    t.D->BeginBitmapFill(uint8_t(0x40 | (smooth ? 0 : 2) | (repeat ? 0 : 1)), image, m);
}

void EndFill(ORV_EVENT_THUNK_ARGS)
{
    const Target t(vm, thisValue);
    if (!t.D) return;
    t.G->ResetOwner();
    t.D->AcquirePath(true);
    t.D->EndFill();
}

void LineStyle(ORV_EVENT_THUNK_ARGS)
{
    if (argc == 0) return;
    double thickness = 0, alpha = 1.0, miter = 3.0;
    uint32_t color = 0;
    if (!argv[0].ToNumber(thickness)) return;
    if (argc > 1 && !argv[1].ToUInt32(color)) return;
    if (argc > 2 && !argv[2].ToNumber(alpha)) return;
    const bool hinting = argc > 3 && argv[3].ToBoolean();
    uint32_t flags[3] = {0, 0, 0};
    static const struct {
        unsigned Arg;
        const char* Text;
        uint32_t Flag;
    } names[] = {{4, "vertical", 4},  {4, "horizontal", 2}, {4, "none", 6},   {5, "none", 0x140},
                 {5, "square", 0x280}, {6, "miter", 0x20},   {6, "bevel", 0x10}};
    for (unsigned arg = 4; arg <= 6 && arg < argc; ++arg) {
        ASString text(vm.GetStringManager());
        if (!argv[arg].ToString(text)) return;
        for (const auto& n : names)
            if (n.Arg == arg && text.GetSize() == std::strlen(n.Text) && std::memcmp(text.ToCStr(), n.Text, text.GetSize()) == 0)
                flags[arg - 4] = n.Flag;
    }
    if (argc > 7 && !argv[7].ToNumber(miter)) return;
    const Target t(vm, thisValue);
    if (!t.D) return;
    const float a = float(alpha) * 255.0f;
    const uint32_t argb = uint32_t(uint64_t(TruncateToInt64(double(a))) << 24) | (color & 0xFFFFFF);
    t.D->SetLineStyle(float(thickness) * 20.0f, argb, hinting, flags[0], flags[1], flags[2], float(miter));
}

// Largest colour count a gradient's 16-bit record count holds; longer arrays begin no gradient.
constexpr uint32_t MaxGradientRecords = 0xFFFF;

enum class GradientEnd { Done, Stopped, Raised };

// Fills in the complex fill of a gradient fill or line from the script arguments.
GradientEnd SetUpGradient(ScriptVM& vm, const Graphics& g, DrawingContext* d, Render::ComplexFill* fill, unsigned argc,
                          const ScriptValue* argv)
{
    if (argc < 4) return GradientEnd::Stopped;
    const bool linear = TextIs(argv[0], "linear");
    if (!linear && !TextIs(argv[0], "radial")) {
        RaiseArgumentError(vm, 2008);
        return GradientEnd::Stopped;
    }
    // A gradient line without a line style has no fill to set up, but its type is still checked.
    if (!fill) return GradientEnd::Stopped;
    instance::Array* arrays[3] = {};
    for (unsigned i = 0; i < 3; ++i) {
        if (!argv[i + 1].IsObjectKind() || argv[i + 1].IsNull()) return GradientEnd::Stopped;
        arrays[i] = dynamic_cast<instance::Array*>(static_cast<ScriptObject*>(argv[i + 1].GetObject()));
        if (!arrays[i]) return GradientEnd::Stopped;
    }
    double m[6] = {1, 0, 0, 1, 0, 0}; // a, b, c, d, tx, ty
    if (argc > 4 && argv[4].IsObjectKind() && !argv[4].IsNull())
        if (auto* mx = dynamic_cast<instance::Matrix*>(static_cast<ScriptObject*>(argv[4].GetObject()))) {
            m[0] = mx->A, m[1] = mx->B, m[2] = mx->C, m[3] = mx->D, m[4] = mx->Tx, m[5] = mx->Ty;
        }
    // The spread sets the bits a movie's gradient head sets (1 reflect, 2 repeat, else pad), by
    // which the fill reads its ramp past the ends.
    const uint32_t spread = argc <= 5 ? 0 : TextIs(argv[5], "reflect") ? 1 : TextIs(argv[5], "repeat") ? 2 : 0;
    const bool linearRGB = argc > 6 && TextIs(argv[6], "linearRGB");
    float focal = 0;
    if (argc > 7) {
        double f = 0;
        if (!argv[7].ToNumber(f)) return GradientEnd::Raised;
        focal = float(f);
        focal = std::isnan(focal) ? 0.0f : std::clamp(focal, -1.0f, 1.0f);
    }
    const Render::GradientType kind =
        linear ? Render::GradientType_Linear : (focal != 0 ? Render::GradientType_Focal : Render::GradientType_Radial);
    const uint32_t count = arrays[0]->GetLength();
    if (count > MaxGradientRecords) return GradientEnd::Stopped;
    Ptr<Render::GradientData> gradient =
        Ptr<Render::GradientData>::Adopt(new Render::GradientData(kind, uint16_t(count), linearRGB));
    if (!gradient || (count && !gradient->Records)) return GradientEnd::Stopped;
    gradient->FocalRatio = focal;
    for (uint32_t i = 0; i < count; ++i) {
        // Copies: a conversion may run script code that changes the arrays.
        const ScriptValue c = arrays[0]->At(i), a = arrays[1]->At(i), r = arrays[2]->At(i);
        uint32_t color = 0;
        double alpha = 0, ratio = 0;
        if (!c.ToUInt32(color) || !a.ToNumber(alpha) || !r.ToNumber(ratio)) return GradientEnd::Raised;
        const uint32_t alphaByte = std::min<uint32_t>(uint32_t(uint64_t(TruncateToInt64(alpha * 255.0))), 255);
        const float fr = float(ratio);
        const uint8_t ratioByte = !(fr < 255.0f) ? 255 : (fr < 0 ? 0 : uint8_t(fr));
        gradient->Records[i].Ratio = ratioByte;
        gradient->Records[i].SetARGB(alphaByte << 24 | (color & 0xFFFFFF));
    }
    // The gradient joins the fill only once every record is set.
    fill->pGradient = gradient;
    fill->FillSetting = spread << 18;
    g.ResetOwner();
    d->AcquirePath(true);
    // The gradient square spans 32768 twips around the origin before the script's matrix.
    const Render::Matrix2x4 box{{{1.0f / 32768, 0, 0, 0.5f}, {0, 1.0f / 32768, 0, linear ? 0.0f : 0.5f}}};
    const Render::Matrix2x4 user{{{float(m[0]), float(m[2]), 0, float(m[4] * 20.0)},
                                  {float(m[1]), float(m[3]), 0, float(m[5] * 20.0)}}};
    Render::Matrix2x4 inverse;
    inverse.SetInverse(user);
    fill->FillMatrix = box;
    fill->FillMatrix.Prepend(inverse);
    return GradientEnd::Done;
}

void BeginGradientFill(ORV_EVENT_THUNK_ARGS)
{
    const Target t(vm, thisValue);
    if (!t.D) return;
    Render::ComplexFill* fill = t.D->BeginGradientFill();
    if (SetUpGradient(vm, *t.G, t.D, fill, argc, argv) == GradientEnd::Raised) return;
    t.D->OpenFill();
}

void LineGradientStyle(ORV_EVENT_THUNK_ARGS)
{
    const Target t(vm, thisValue);
    if (!t.D) return;
    SetUpGradient(vm, *t.G, t.D, t.D->CreateLineComplexFill(), argc, argv);
}

void DrawRect(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0, w = 0, h = 0;
    if (!NumberArguments(argc, argv, {&x, &y, &w, &h})) return;
    if (std::isnan(w) || std::isnan(h)) return RaiseArgumentError(vm, 1508);
    const Target t(vm, thisValue);
    if (!t.D) return;
    t.D->MoveTo(Twips(x), Twips(y));
    t.D->LineTo(Twips(x + w), Twips(y));
    t.D->LineTo(Twips(x + w), Twips(y + h));
    t.D->LineTo(Twips(x), Twips(y + h));
    t.D->LineTo(Twips(x), Twips(y));
    t.G->ResetOwner();
}

void DrawCircle(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0, r = 0;
    if (!NumberArguments(argc, argv, {&x, &y, &r})) return;
    const Target t(vm, thisValue);
    if (!t.D) return;
    Ellipse(t.D, float(x), float(y), float(r), float(r));
    t.G->ResetOwner();
}

void DrawEllipse(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0, w = 0, h = 0;
    if (!NumberArguments(argc, argv, {&x, &y, &w, &h})) return;
    const Target t(vm, thisValue);
    if (!t.D) return;
    const float rx = float(w) * 0.5f, ry = float(h) * 0.5f;
    Ellipse(t.D, float(x) + rx, float(y) + ry, rx, ry);
    t.G->ResetOwner();
}

void DrawRoundRect(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0, w = 0, h = 0, ew = 0, eh = std::nan("");
    if (!NumberArguments(argc, argv, {&x, &y, &w, &h, &ew, &eh})) return;
    if (std::isnan(w) || std::isnan(h) || std::isnan(ew)) return RaiseArgumentError(vm, 1508);
    if (std::isnan(eh)) eh = ew;
    const Target t(vm, thisValue);
    if (!t.D) return;
    const float fx = float(x), fy = float(y), fw = float(w), fh = float(h);
    const float rx = fw * 0.5f > float(ew) * 0.5f ? float(ew) * 0.5f : fw * 0.5f;
    const float ry = fh * 0.5f > float(eh) * 0.5f ? float(eh) * 0.5f : fh * 0.5f;
    const float R = fx + fw, B = fy + fh, t_ = CurveT, s = CurveS;
    DrawingContext* d = t.D;
    const auto move = [d](float px, float py) { d->MoveTo(px * 20.0f, py * 20.0f); };
    const auto line = [d](float px, float py) { d->LineTo(px * 20.0f, py * 20.0f); };
    const auto curve = [d](float cx, float cy, float ax, float ay) {
        d->CurveTo(cx * 20.0f, cy * 20.0f, ax * 20.0f, ay * 20.0f);
    };
    move(R, B - ry);
    curve(R, B - ry + ry * t_, R - rx + rx * s, B - ry + ry * s);
    curve(R - rx + rx * t_, B, R - rx, B);
    line(fx + rx, B);
    curve(fx + rx - rx * t_, B, fx + rx - rx * s, B - ry + ry * s);
    curve(fx, B - ry + ry * t_, fx, B - ry);
    line(fx, fy + ry);
    curve(fx, fy + ry - ry * t_, fx + rx - rx * s, fy + ry - ry * s);
    curve(fx + rx - rx * t_, fy, fx + rx, fy);
    line(R - rx, fy);
    curve(R - rx + rx * t_, fy, R - rx + rx * s, fy + ry - ry * s);
    curve(R, fy + ry - ry * t_, R, fy + ry);
    line(R, B - ry);
    t.G->ResetOwner();
}

void DrawRoundRectComplex(ORV_EVENT_THUNK_ARGS)
{
    if (argc < 8) return vm.ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, vm));
    double x = 0, y = 0, w = 0, h = 0, tl = 0, tr = 0, bl = 0, br = 0;
    if (!NumberArguments(argc, argv, {&x, &y, &w, &h, &tl, &tr, &bl, &br})) return;
    for (double v : {w, h, tl, tr, bl, br})
        if (std::isnan(v)) return RaiseArgumentError(vm, 1508);
    const Target t(vm, thisValue);
    if (!t.D) return;
    const double limit = 2 * (h <= w ? h : w);
    for (double* r : {&tl, &tr, &bl, &br})
        if (!(*r < limit)) *r = limit;
    constexpr double k1 = 0.2928932188134524, k2 = 0.585786437626905;
    const double R = x + w, B = y + h;
    DrawingContext* d = t.D;
    const auto curve = [d](double cx, double cy, double ax, double ay) {
        d->CurveTo(Twips(cx), Twips(cy), Twips(ax), Twips(ay));
    };
    d->MoveTo(Twips(R), Twips(B - br));
    curve(R, B - k2 * br, R - k1 * br, B - k1 * br);
    curve(R - k2 * br, B, R - br, B);
    d->LineTo(Twips(x + bl), Twips(B));
    curve(x + k2 * bl, B, x + k1 * bl, B - k1 * bl);
    curve(x, B - k2 * bl, x, B - bl);
    d->LineTo(Twips(x), Twips(y + tl));
    curve(x, y + k2 * tl, x + k1 * tl, y + k1 * tl);
    curve(x + k2 * tl, y, x + tl, y);
    d->LineTo(Twips(R - tr), Twips(y));
    curve(R - k2 * tr, y, R - k1 * tr, y + k1 * tr);
    curve(R, y + k2 * tr, R, y + tr);
    d->LineTo(Twips(R), Twips(B - br));
    t.G->ResetOwner();
}

constexpr uint32_t AnyCount = 63;

constexpr MethodThunkEntry Methods[] = {
    {BeginBitmapFill, nullptr, "beginBitmapFill", nullptr, RowMethod(1, 4)},
    {BeginFill, nullptr, "beginFill", nullptr, RowMethod(1, 2)},
    {BeginGradientFill, nullptr, "beginGradientFill", nullptr, RowMethod(0, AnyCount)},
    {Clear, nullptr, "clear", nullptr, RowMethod(0, 0)},
    {CurveTo, nullptr, "curveTo", nullptr, RowMethod(4, 4)},
    {DrawCircle, nullptr, "drawCircle", nullptr, RowMethod(3, 3)},
    {DrawEllipse, nullptr, "drawEllipse", nullptr, RowMethod(4, 4)},
    {DrawRect, nullptr, "drawRect", nullptr, RowMethod(4, 4)},
    {DrawRoundRect, nullptr, "drawRoundRect", nullptr, RowMethod(5, 6)},
    {DrawRoundRectComplex, nullptr, "drawRoundRectComplex", nullptr, RowMethod(0, AnyCount)},
    {EndFill, nullptr, "endFill", nullptr, RowMethod(0, 0)},
    {LineGradientStyle, nullptr, "lineGradientStyle", nullptr, RowMethod(0, AnyCount)},
    {LineStyle, nullptr, "lineStyle", nullptr, RowMethod(0, AnyCount)},
    {LineTo, nullptr, "lineTo", nullptr, RowMethod(2, 2)},
    {MoveTo, nullptr, "moveTo", nullptr, RowMethod(2, 2)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, GraphicsClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain,
                                         nullptr, 0, NativeInstanceTraits<Graphics>::Make,
                                         sizeof(NativeInstanceTraits<Graphics>));
}

} // namespace GraphicsMembers

const ClassTypeDesc GraphicsClass::TypeDesc{FinalClass, "Graphics", "flash.display", &ObjectClass::TypeDesc,
                                            ClassTypeDesc::NoInterfaces};
const ClassRegistration GraphicsClass::Registration{&TypeDesc,
                                                    GraphicsMembers::Factory,
                                                    0,
                                                    0,
                                                    uint8_t(std::size(GraphicsMembers::Methods)),
                                                    0,
                                                    nullptr,
                                                    nullptr,
                                                    GraphicsMembers::Methods,
                                                    nullptr};

} // namespace Vantorium::Wqo
