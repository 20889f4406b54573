#include "tests/ui/render/d3d1x/BackEndTestSupport.h"
#include "tests/ui/render/d3d1x/BlendModel.h"

#include "ui/render/image/FilterSet.h"

#include <algorithm>
#include <cmath>

using namespace BackEndTest;

namespace {

// The blend table's equation for one colour channel or alpha, evaluated on the CPU the way the
// device does: max and min ignore their factors.
double Factor(uint8_t f, double s, double a, double d)
{
    switch (f) {
    case ShaderHAL::F_Zero: return 0;
    case ShaderHAL::F_One: return 1;
    case ShaderHAL::F_SrcAlpha: return a;
    case ShaderHAL::F_InvSrcAlpha: return 1 - a;
    case ShaderHAL::F_DestColor: return d;
    default: return 1 - d;
    }
    (void)s;
}

double Apply(uint8_t op, double s, double fs, double d, double fd)
{
    double r;
    switch (op) {
    case ShaderHAL::Op_RevSubtract: r = d * fd - s * fs; break;
    case ShaderHAL::Op_Max: r = std::max(s, d); break;
    case ShaderHAL::Op_Min: r = std::min(s, d); break;
    default: r = s * fs + d * fd; break;
    }
    return std::clamp(r, 0.0, 1.0);
}

// What a pixel of opaque destination colour becomes under a source colour in a blend mode. The
// fill shader first weights the colour by alpha for multiply and screen and turns alpha into the
// colour for invert.
Rgba Expected(uint32_t mode, uint32_t source, uint32_t dest)
{
    const double a = (source >> 24) / 255.0;
    double s[3] = {((source >> 16) & 255) / 255.0, ((source >> 8) & 255) / 255.0, (source & 255) / 255.0};
    const double d[4] = {((dest >> 16) & 255) / 255.0, ((dest >> 8) & 255) / 255.0, (dest & 255) / 255.0, 1.0};
    if (mode == 3 || mode == 4)
        for (double& c : s) c *= a;
    if (mode == 10)
        for (double& c : s) c = a;
    const ShaderHAL::BlendEquation e = ShaderHAL::GetBlendEquation(mode, false);
    uint8_t out[4];
    for (int c = 0; c < 3; ++c)
        out[c] = uint8_t(std::lround(255 * Apply(e.Op, s[c], Factor(e.SrcColor, s[c], a, d[c]), d[c],
                                                 Factor(e.DestColor, s[c], a, d[c]))));
    // Alpha factors read the destination's alpha where the colour ones read its colour.
    out[3] = uint8_t(std::lround(255 * Apply(e.Op, a, Factor(e.SrcAlpha, a, a, d[3]), d[3],
                                             Factor(e.DestAlpha, a, a, d[3]))));
    return {out[0], out[1], out[2], out[3]};
}

} // namespace

TEST_F(BackEnd, EveryBlendModeFollowsItsEquation)
{
    const uint32_t background = 0xFF4080C0, source = 0xB4C86432;
    Root->SetBackgroundColor(background);
    for (uint32_t mode = 0; mode < ShaderHAL::BlendModeCount; ++mode) {
        TreeContainer* box = Keep(TreeContainer::Create(Context));
        box->SetBlendMode(mode);
        Root->Add(box);
        const float x = float(mode % 6) * 5 + 1, y = float(mode / 6) * 5 + 1;
        Shape(box, Rect(x, y, x + 4, y + 4, source));
    }
    const std::vector<Rgba> p = Frame();
    for (uint32_t mode = 0; mode < ShaderHAL::BlendModeCount; ++mode) {
        // Alpha and erase have no layer to act on here and draw as normal.
        const Rgba want = Expected(mode == 11 || mode == 12 ? 1 : mode, source, background);
        const Rgba got = At(p, (mode % 6) * 5 + 3, (mode / 6) * 5 + 3);
        EXPECT_NEAR(got.r, want.r, 2) << "mode " << mode;
        EXPECT_NEAR(got.g, want.g, 2) << "mode " << mode;
        EXPECT_NEAR(got.b, want.b, 2) << "mode " << mode;
        EXPECT_NEAR(got.a, want.a, 2) << "mode " << mode;
    }
    ExpectGolden("blend_modes", p);
}

namespace {

class BlendModel : public BackEnd {
protected:
    static constexpr uint32_t kStage = 0xFF102030;
    // What lies below inside the layer: an opaque band, a half transparent one, a three-quarter
    // band across the foot, and a transparent corner.
    static constexpr uint32_t kBackdrop[][5] = {{0, 0, 12, 24, 0xFFC86432},
                                                {12, 0, 22, 24, 0x8028A0DC},
                                                {0, 24, 32, 32, 0xC0F0F040}};
    // The blended object: an opaque shape, and over it a half transparent one; and the
    // rectangle its picture covers.
    static constexpr uint32_t kObject[][5] = {{4, 4, 18, 20, 0xFFE0C040}, {10, 8, 30, 28, 0x8040C8A0}};
    static constexpr uint32_t kObjectBounds[5] = {4, 4, 30, 28, 0};

    // Adds the rectangles to parent and to the picture, each laid over what is there.
    template <size_t N> void Draw(TreeContainer* parent, const uint32_t (&rects)[N][5], Model* picture)
    {
        for (const auto& r : rects) {
            Shape(parent, Rect(float(r[0]), float(r[1]), float(r[2]), float(r[3]), r[4]));
            const Model sq = Square(Width, Height, int(r[0]), int(r[1]), int(r[2]), int(r[3]), r[4]);
            for (size_t i = 0; i < sq.P.size(); ++i) picture->P[i] = Over(sq.P[i], picture->P[i]);
        }
    }
    // A node the player draws as a layer: its content goes into an image first.
    void Layer(TreeNode* node)
    {
        auto* set = new FilterSet();
        set->SetCacheAsBitmap(true);
        node->SetFilters(set);
        set->Release();
    }
    Model Empty() const { return Model{Width, Height, std::vector<Px>(size_t(Width) * Height)}; }
    // Whether pixel i lies in the rectangle.
    bool Inside(const uint32_t (&r)[5], uint32_t i) const
    {
        const uint32_t x = i % Width, y = i / Width;
        return x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
    }
};

} // namespace

// Each mode for an object of two shapes, composed first and then mixed as one picture with what
// lies below inside its parent's layer, with a colour transform, at full and at part alpha. The
// object gets its layer by the player's rule (normal gets one as cacheAsBitmap gives it): alpha
// and erase keep or drop the backdrop by the alpha of the shapes' union under the object's alpha,
// once, over the rectangle the picture covers.
TEST_F(BlendModel, EveryModeMixesTheComposedObjectWithItsBackdrop)
{
    Root->SetBackgroundColor(kStage);
    for (const ModeCase& m : kModes)
        for (const float alpha : {1.0f, 0.6f}) {
            const std::string name = std::string(m.Name) + (alpha < 1 ? " at alpha 0.6" : "");
            TreeContainer* parent = Keep(TreeContainer::Create(Context));
            Root->Add(parent);
            parent->SetBlendMode(2);
            Layer(parent);
            Model below = Empty(), object = Empty();
            Draw(parent, kBackdrop, &below);
            TreeContainer* blended = Keep(TreeContainer::Create(Context));
            parent->Add(blended);
            blended->SetBlendMode(m.Mode);
            if (m.Mode == 1 || TreeNode::BlendModeComposesFirst(m.Mode)) Layer(blended);
            Cxform cx;
            cx.Mul[0] = 0.9f, cx.Mul[1] = 0.8f, cx.Mul[3] = alpha;
            cx.Add[2] = 0.1f;
            blended->SetCxform(cx);
            Draw(blended, kObject, &object);
            const std::vector<Rgba> px = Frame();
            Model want = Empty();
            for (size_t i = 0; i < want.P.size(); ++i)
                want.P[i] = Inside(kObjectBounds, uint32_t(i)) ? Blend(m, Transform(object.P[i], cx), below.P[i])
                                                                : below.P[i];
            ExpectPicture(name.c_str(), px, Width, want, kStage, 3);
            Root->Remove(0, 1);
        }
}

// Alpha and erase need a layer to act on: straight on the stage their composed picture draws as
// normal; at part alpha, as one picture (the shapes do not show through each other).
TEST_F(BlendModel, AlphaAndEraseOutsideALayerDrawAsNormal)
{
    Root->SetBackgroundColor(kStage);
    for (const uint32_t mode : {11u, 12u})
        for (const float alpha : {1.0f, 0.6f}) {
            const std::string name = std::string(mode == 11 ? "alpha" : "erase") + (alpha < 1 ? " at alpha 0.6" : "");
            Model below = Empty(), object = Empty();
            Draw(Root, kBackdrop, &below);
            TreeContainer* blended = Keep(TreeContainer::Create(Context));
            Root->Add(blended);
            blended->SetBlendMode(mode);
            if (TreeNode::BlendModeComposesFirst(mode)) Layer(blended);
            Cxform cx;
            cx.Mul[3] = alpha;
            blended->SetCxform(cx);
            Draw(blended, kObject, &object);
            const std::vector<Rgba> px = Frame();
            Model want = Empty();
            for (size_t i = 0; i < want.P.size(); ++i) want.P[i] = Over(Transform(object.P[i], cx), below.P[i]);
            ExpectPicture(name.c_str(), px, Width, want, kStage, 3);
            Root->Remove(0, Root->GetChildCount());
        }
}
