// Matrix3D: rawData against the stored twips, products and rotations, invert of singular
// matrices, vector transforms, look-at, the members that raise 1001, and the link to a display
// object that pushes each change and reads as none once the object is gone.
#include "GeomTestSupport.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/script/classes/__AS3__/vec/VectorObject.h"
#include "ui/script/classes/flash/geom/Matrix3D.h"
#include "ui/script/classes/flash/geom/Vector3D.h"

#include <cmath>

using namespace GeomTest;

namespace {

class LinkedDisplay : public DisplayObjContainer {
public:
    explicit LinkedDisplay(MovieImpl* movie) : DisplayObjContainer(movie, nullptr, nullptr, 1) {}
    ObjectType GetObjectType() const override { return Type_Sprite; }
};

class Matrix3DTest : public GeomTestBase {
protected:
    instance::Matrix3D* M(std::vector<ScriptValue> args = {})
    {
        return dynamic_cast<instance::Matrix3D*>(New("flash.geom.Matrix3D", std::move(args)));
    }
    instance::Matrix3D* Of(std::vector<double> entries)
    {
        return dynamic_cast<instance::Matrix3D*>(NewWith("flash.geom.Matrix3D", std::move(entries)));
    }
    ScriptValue V3(double x, double y, double z) { return ScriptValue(NewWith("flash.geom.Vector3D", {x, y, z})); }
    // A Vector.<Number> of the values, held by the fixture.
    ScriptValue Numbers(std::vector<double> values, bool fixed = false)
    {
        ScriptValue length;
        length.SetNumber(fixed ? double(values.size()) : 0);
        ScriptPtr<ScriptObject> made;
        EXPECT_TRUE(VM->ConstructInstance(made, VM->GetBuiltinClass(ScriptVM::Builtin::VectorDouble), 1, &length));
        auto* v = static_cast<instance::VectorObject*>(made.Get());
        for (size_t i = 0; i < values.size(); ++i) {
            ScriptValue n = Num(values[i]);
            if (fixed) v->GetStorage().WriteElement(uint32_t(i), n);
            else v->GetStorage().Push(1, &n);
        }
        v->GetStorage().SetFixed(fixed);
        Held.push_back(ScriptValue(made.Get()));
        return Held.back();
    }
    std::vector<double> Elements(const ScriptValue& value)
    {
        std::vector<double> out;
        auto* v = instance::VectorObject::FromValue(value);
        if (!v) return out;
        for (uint32_t i = 0; i < v->GetStorage().GetLength(); ++i) {
            ScriptValue e;
            v->GetStorage().GetValue(i, e);
            out.push_back(NumberOf(e));
        }
        return out;
    }
    std::vector<double> XYZW(const ScriptValue& value)
    {
        auto* v = value.IsObjectKind() ? dynamic_cast<instance::Vector3D*>(static_cast<ScriptObject*>(value.GetObject()))
                                       : nullptr;
        if (!v) return {};
        return {v->X, v->Y, v->Z, v->W};
    }
    std::vector<double> Stored(const instance::Matrix3D* m) { return std::vector<double>(m->M, m->M + 16); }
};

const std::vector<double> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

TEST_F(Matrix3DTest, RawDataIsTheTransposeWithTranslationInPixels)
{
    EXPECT_EQ(Elements(Get(M(), "rawData")), kIdentity);

    instance::Matrix3D* m = M();
    ASSERT_TRUE(Set(m, "position", V3(1, 2, 3)));
    EXPECT_EQ(m->M[3], 20);
    EXPECT_EQ(m->M[7], 40);
    EXPECT_EQ(m->M[11], 60);
    const std::vector<double> raw = Elements(Get(m, "rawData"));
    ASSERT_EQ(raw.size(), 16u);
    EXPECT_EQ((std::vector<double>{raw[12], raw[13], raw[14]}), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(XYZW(Call(m, "transformVector", {V3(0, 0, 0)})), (std::vector<double>{20, 40, 60, 0}));

    // The constructor takes the vector's translation as twips; the setter as pixels.
    std::vector<double> v = kIdentity;
    v[1] = 5; // rawData[1] is row 1, column 0
    v[12] = 20, v[13] = 40, v[14] = 60;
    instance::Matrix3D* built = M({Numbers(v)});
    EXPECT_EQ(built->M[4], 5);
    EXPECT_EQ(XYZW(Get(built, "position")), (std::vector<double>{1, 2, 3, 0}));
    instance::Matrix3D* set = M();
    ASSERT_TRUE(Set(set, "rawData", Numbers(v)));
    EXPECT_EQ(XYZW(Get(set, "position")), (std::vector<double>{20, 40, 60, 0}));

    // Anything but a Vector.<Number> leaves the identity; sixteen Numbers are row-major as given.
    EXPECT_EQ(Stored(M({Num(3)})), kIdentity);
    EXPECT_EQ(Stored(Of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}))[3], 4);
}

TEST_F(Matrix3DTest, TranslationScaleAndProducts)
{
    instance::Matrix3D* m = M();
    Call(m, "appendTranslation", {Num(20), Num(40), Num(60)});
    EXPECT_EQ(XYZW(Get(m, "position")), (std::vector<double>{1, 2, 3, 0}));
    Call(m, "appendScale", {Num(2), Num(3), Num(4)});
    EXPECT_EQ(Stored(m), (std::vector<double>{2, 0, 0, 40, 0, 3, 0, 120, 0, 0, 4, 240, 0, 0, 0, 1}));
    Call(m, "prependTranslation", {Num(1), Num(1), Num(1)});
    EXPECT_EQ(m->M[3], 42);
    EXPECT_EQ(m->M[11], 244);
    EXPECT_EQ(NumberOf(Get(m, "determinant")), 24);

    instance::Matrix3D* a = Of({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    instance::Matrix3D* b = Of({1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    Call(a, "append", {ScriptValue(b)}); // a = b . a
    EXPECT_EQ(Stored(a), (std::vector<double>{1, 2, 0, 0, 3, 7, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    instance::Matrix3D* c = Of({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    Call(c, "prepend", {ScriptValue(b)}); // c = c . b
    EXPECT_EQ(Stored(c), (std::vector<double>{7, 2, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    Call(c, "append", {ScriptValue(c)});
    EXPECT_EQ(c->M[0], 55);

    Call(c, "transpose");
    EXPECT_EQ(c->M[1], 24);
    EXPECT_EQ(c->M[4], 16);
    instance::Matrix3D* copy = dynamic_cast<instance::Matrix3D*>(static_cast<ScriptObject*>(Call(c, "clone").GetObject()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Stored(copy), Stored(c));
    Call(copy, "identity");
    EXPECT_EQ(Stored(copy), kIdentity);
}

TEST_F(Matrix3DTest, RotationAboutEachAxisUsesSinglePrecisionAndUnnormalisedAxes)
{
    const double c = double(std::cos(float(90 * 3.141592653589793 / 180)));
    EXPECT_NE(c, 0);
    const struct {
        double X, Y, Z;
        int Minus, Plus; // indexes holding -s and +s
        int Cos1, Cos2;  // indexes holding the cosine
    } cases[] = {
        {1, 0, 0, 6, 9, 5, 10},
        {0, 1, 0, 8, 2, 0, 10},
        {0, 0, 1, 1, 4, 0, 5},
    };
    for (const auto& k : cases) {
        instance::Matrix3D* m = M();
        Call(m, "appendRotation", {Num(90), V3(k.X, k.Y, k.Z)});
        EXPECT_EQ(m->M[k.Minus], -1) << k.X << k.Y << k.Z;
        EXPECT_EQ(m->M[k.Plus], 1) << k.X << k.Y << k.Z;
        EXPECT_EQ(m->M[k.Cos1], c);
        EXPECT_EQ(m->M[k.Cos2], c);
    }
    instance::Matrix3D* scaled = M();
    Call(scaled, "appendRotation", {Num(90), V3(0, 0, 2)});
    EXPECT_EQ(scaled->M[1], -2);
    EXPECT_EQ(scaled->M[4], 2);
    EXPECT_DOUBLE_EQ(scaled->M[10], 4 - 3 * c);

    // About a pivot: the pivot itself stays where it is.
    instance::Matrix3D* pivoted = M();
    Call(pivoted, "appendRotation", {Num(180), V3(0, 0, 1), V3(10, 0, 0)});
    const std::vector<double> p = XYZW(Call(pivoted, "transformVector", {V3(10, 0, 0)}));
    EXPECT_NEAR(p[0], 10, 1e-5);
    EXPECT_NEAR(p[1], 0, 1e-5);
    const std::vector<double> q = XYZW(Call(pivoted, "transformVector", {V3(0, 0, 0)}));
    EXPECT_NEAR(q[0], 20, 1e-5);

    // Prepending rotates before the translation, appending after it.
    instance::Matrix3D* before = Of({1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    instance::Matrix3D* after = Of({1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    Call(before, "prependRotation", {Num(90), V3(0, 0, 1)});
    Call(after, "appendRotation", {Num(90), V3(0, 0, 1)});
    EXPECT_EQ(before->M[3], 5);
    EXPECT_NEAR(after->M[7], 5, 1e-6);
    // A null axis rotates about nothing: the block becomes the cosine.
    instance::Matrix3D* none = M();
    Call(none, "appendRotation", {Num(90), ScriptValue()});
    EXPECT_EQ(none->M[0], c);
    EXPECT_EQ(PendingError(), "");
}

TEST_F(Matrix3DTest, InvertHandlesSingularMatrices)
{
    const struct {
        std::vector<double> In, Out;
    } cases[] = {
        {std::vector<double>(16, 0), kIdentity},
        {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1}},
        {{1, 0, 0, 7, 0, 0, 0, 8, 0, 0, 1, 9, 0, 0, 0, 1}, {1, 0, 0, -7, 0, 1, 0, -8, 0, 0, 1, -9, 0, 0, 0, 1}},
        {{1, 0, 0, 4, 0, 1, 0, -6, 0, 0, 1, 2, 0, 0, 0, 1}, {1, 0, 0, -4, 0, 1, 0, 6, 0, 0, 1, -2, 0, 0, 0, 1}},
    };
    for (const auto& k : cases) {
        instance::Matrix3D* m = Of(k.In);
        EXPECT_TRUE(Call(m, "invert").ToBoolean());
        EXPECT_EQ(Stored(m), k.Out);
    }
    // A general matrix times its inverse is the identity.
    instance::Matrix3D* g = Of({2, 1, 0, 3, 0, 1, 4, 0, 1, 0, 1, 2, 0, 0, 0, 1});
    instance::Matrix3D* inv = dynamic_cast<instance::Matrix3D*>(static_cast<ScriptObject*>(Call(g, "clone").GetObject()));
    Call(inv, "invert");
    Call(inv, "append", {ScriptValue(g)});
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(inv->M[i], kIdentity[i], 1e-12) << i;
}

TEST_F(Matrix3DTest, VectorTransformsAndLookAt)
{
    instance::Matrix3D* m = Of({2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3, 9, 9, 9, 9});
    EXPECT_EQ(XYZW(Call(m, "transformVector", {V3(1, 1, 1)})), (std::vector<double>{3, 5, 7, 0}));
    EXPECT_EQ(XYZW(Call(m, "deltaTransformVector", {V3(1, 1, 1)})), (std::vector<double>{2, 3, 4, 0}));

    ScriptValue out = Numbers({});
    Call(m, "transformVectors", {Numbers({1, 1, 1, 0, 0, 0}), out});
    EXPECT_EQ(Elements(out), (std::vector<double>{3, 5, 7, 1, 2, 3}));
    ScriptValue fixedOut = Numbers({0, 0, 0, 0}, true);
    Call(m, "transformVectors", {Numbers({1, 1, 1, 0, 0, 0}), fixedOut});
    EXPECT_EQ(PendingError(), "RangeError 1125");
    EXPECT_EQ(Elements(fixedOut), (std::vector<double>{3, 5, 7, 1}));

    instance::Matrix3D* look = M();
    Call(look, "pointAt", {V3(0, 0, 0), V3(0, 0, -1), V3(0, 1, 0)});
    EXPECT_EQ(PendingError(), "");
    // F = (0, 0, 1), R = up x F = (1, 0, 0), V = F x R = (0, 1, 0): the identity.
    EXPECT_EQ(Stored(look), kIdentity);
    instance::Matrix3D* degenerate = M();
    Call(degenerate, "pointAt", {V3(0, 1, 0)});
    EXPECT_TRUE(std::isnan(degenerate->M[8]));
}

TEST_F(Matrix3DTest, RefusedArgumentsAndMembersWithoutImplementation)
{
    instance::Matrix3D* m = Of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const std::vector<double> before = Stored(m);
    const struct {
        const char* Member;
        std::vector<ScriptValue> Args;
        const char* Error;
    } cases[] = {
        {"append", {ScriptValue()}, "TypeError 1009"},
        {"prepend", {V3(1, 1, 1)}, "TypeError 1034"},
        {"transformVector", {ScriptValue()}, "TypeError 1009"},
        {"pointAt", {ScriptValue()}, "TypeError 1009"},
        {"transformVectors", {Numbers({1, 2, 3}), ScriptValue()}, "TypeError 1009"},
        {"decompose", {}, "Error 1001"},
        {"recompose", {ScriptValue()}, "Error 1001"},
        {"interpolate", {ScriptValue(), ScriptValue(), Num(0.5)}, "Error 1001"},
        {"interpolateTo", {ScriptValue(m), Num(0.5)}, "Error 1001"},
    };
    for (const auto& k : cases) {
        Call(m, k.Member, k.Args);
        EXPECT_EQ(PendingError(), k.Error) << k.Member;
        EXPECT_EQ(Stored(m), before) << k.Member;
    }
    EXPECT_FALSE(Set(m, "rawData", ScriptValue()) && PendingError().empty());
    EXPECT_EQ(Stored(m), before);
}

TEST_F(Matrix3DTest, LinkedMatrixPushesUntilTheDisplayObjectIsGone)
{
    auto movie = Ptr<MovieImpl>::Adopt(new MovieImpl(nullptr));
    auto display = Ptr<LinkedDisplay>::Adopt(new LinkedDisplay(movie.Get()));
    instance::Matrix3D* m = M();
    ASSERT_TRUE(m->Link.Reset(display.Get()));
    EXPECT_EQ(m->Link.Get(), display.Get());

    // Linked, appendTranslation takes pixels.
    Call(m, "appendTranslation", {Num(20), Num(40), Num(60)});
    EXPECT_EQ(XYZW(Get(m, "position")), (std::vector<double>{20, 40, 60, 0}));
    ASSERT_TRUE(display->Has3DMatrix());
    EXPECT_EQ(display->GetMatrix3D().M[0][3], 400.0f);
    EXPECT_EQ(display->GetMatrix3D().M[2][3], 1200.0f);
    Call(m, "appendScale", {Num(2), Num(1), Num(1)});
    EXPECT_EQ(display->GetMatrix3D().M[0][0], 2.0f);

    // A copy is unlinked: changing it leaves the object alone.
    auto* copy = dynamic_cast<instance::Matrix3D*>(static_cast<ScriptObject*>(Call(m, "clone").GetObject()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Link.Get(), nullptr);
    Call(copy, "identity");
    EXPECT_EQ(display->GetMatrix3D().M[0][0], 2.0f);

    display = nullptr;
    EXPECT_EQ(m->Link.Get(), nullptr);
    Call(m, "identity");
    Call(m, "appendTranslation", {Num(1), Num(0), Num(0)});
    EXPECT_EQ(m->M[3], 1); // unlinked now: unscaled
    EXPECT_EQ(PendingError(), "");
}
