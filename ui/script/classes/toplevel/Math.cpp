#include "ui/script/classes/toplevel/Math.h"

#include "ui/render/core/Random.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

namespace Vantorium::Wqo {

namespace {

enum : int32_t { MathNotAFunction = 1075, MathNotAConstructor = 1076 };
enum Constant { LN10, E, LN2, LOG10E, LOG2E, PI, SQRT1_2, SQRT2 };

double FromBits(uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The Number arguments of a converting thunk: NaN for each missing one.
template <unsigned N> bool NumberArgs(unsigned argc, const ScriptValue* argv, double (&out)[N])
{
    for (unsigned i = 0; i < N; ++i) {
        out[i] = std::numeric_limits<double>::quiet_NaN();
        if (i < argc && !argv[i].ToNumber(out[i])) return false;
    }
    return true;
}

template <double (*F)(double)>
void Unary(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned argc,
           const ScriptValue* argv)
{
    double x[1];
    if (NumberArgs(argc, argv, x)) result.SetNumber(F(x[0]));
}

double Abs(double x) { return std::fabs(x); }
double Round(double x) { return std::isfinite(x) ? std::floor(x + 0.5) : x; }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double Exp(double x) { return std::exp(x); }
double Floor(double x) { return std::floor(x); }
double NaturalLog(double x) { return std::log(x); }
double Sin(double x) { return std::sin(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }

void Atan2(const MethodThunkEntry&, ScriptVM&, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
           const ScriptValue* argv)
{
    double a[2];
    if (!NumberArgs(argc, argv, a)) return;
    const double y = a[0], x = a[1];
    if (std::isinf(y)) {
        // PI from the class object when the call came through it.
        double pi = FromBits(0x400921FB54442D18ull);
        if (thisValue.GetKind() == ScriptValue::Kind_Class && thisValue.GetObject())
            if (auto* math = dynamic_cast<MathClass*>(static_cast<ScriptObject*>(thisValue.GetObject())))
                pi = math->Constants[PI];
        const double f = x == std::numeric_limits<double>::infinity()    ? 0.25
                         : x == -std::numeric_limits<double>::infinity() ? 0.75
                                                                         : 0.5;
        result.SetNumber(y < 0 ? -(pi * f) : pi * f);
        return;
    }
    result.SetNumber(std::atan2(y, x));
}

void Pow(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned argc,
         const ScriptValue* argv)
{
    double a[2];
    if (!NumberArgs(argc, argv, a)) return;
    const double x = a[0], y = a[1];
    if (y == 0)
        result.SetNumber(1);
    else if ((x == 1 || x == -1) && !std::isfinite(y))
        result.SetNumber(std::numeric_limits<double>::quiet_NaN());
    else
        result.SetNumber(std::pow(x, y));
}

// max and min compare the values unconverted, so strings compare as text; of equal values the
// later wins, and a NaN ends the walk with NaN.
template <bool Max>
void Extreme(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned argc,
             const ScriptValue* argv)
{
    if (argc == 0) {
        result.SetNumber(Max ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
        return;
    }
    // Every argument counts as a number, as the player's typed parameters make it: "10" and "9"
    // compared as text would make 9 the larger. Of equal values the later one wins (0 and -0).
    double running = 0;
    if (!argv[0].ToNumber(running)) return;
    for (unsigned i = 1; i < argc && !std::isnan(running); ++i) {
        double value = 0;
        if (!argv[i].ToNumber(value)) return;
        if (std::isnan(value) || !(Max ? value < running : running < value)) running = value;
    }
    result.SetNumber(running);
}

void RandomBody(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned,
                const ScriptValue*)
{
    result.SetNumber(double(Render::Random::NextInt()) / 4294967295.0);
}

constexpr uint64_t MathArgs1 = MethodThunkEntry::Pack(0, 0, 1, 1);
constexpr uint64_t MathArgs2 = MethodThunkEntry::Pack(0, 0, 2, 2);
constexpr uint64_t MathArgs0 = MethodThunkEntry::Pack(0, 0, 0, 0);
constexpr uint64_t MathArgsAny = MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount);

constexpr MethodThunkEntry MathMethods[] = {
    {Unary<Abs>, nullptr, "abs", nullptr, MathArgs1},     {Unary<Acos>, nullptr, "acos", nullptr, MathArgs1},
    {Unary<Asin>, nullptr, "asin", nullptr, MathArgs1},   {Unary<Atan>, nullptr, "atan", nullptr, MathArgs1},
    {Atan2, nullptr, "atan2", nullptr, MathArgs2},        {Unary<Ceil>, nullptr, "ceil", nullptr, MathArgs1},
    {Unary<Cos>, nullptr, "cos", nullptr, MathArgs1},     {Unary<Exp>, nullptr, "exp", nullptr, MathArgs1},
    {Unary<Floor>, nullptr, "floor", nullptr, MathArgs1}, {Unary<NaturalLog>, nullptr, "log", nullptr, MathArgs1},
    {Unary<Round>, nullptr, "round", nullptr, MathArgs1}, {Unary<Sin>, nullptr, "sin", nullptr, MathArgs1},
    {Unary<Sqrt>, nullptr, "sqrt", nullptr, MathArgs1},   {Unary<Tan>, nullptr, "tan", nullptr, MathArgs1},
    {Pow, nullptr, "pow", nullptr, MathArgs2},            {Extreme<true>, nullptr, "max", nullptr, MathArgsAny},
    {Extreme<false>, nullptr, "min", nullptr, MathArgsAny}, {RandomBody, nullptr, "random", nullptr, MathArgs0},
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ORV_MATH_CONST(name, index)                                                                                    \
    {name, nullptr,                                                                                                    \
     SlotMemberEntry::Pack(uint32_t(offsetof(MathClass, Constants) + (index) * sizeof(double)), 0,                     \
                           SlotMemberEntry::Type_Number, true)}
constexpr SlotMemberEntry MathMembers[] = {
    ORV_MATH_CONST("LN10", LN10),     ORV_MATH_CONST("E", E),         ORV_MATH_CONST("LN2", LN2),
    ORV_MATH_CONST("LOG10E", LOG10E), ORV_MATH_CONST("LOG2E", LOG2E), ORV_MATH_CONST("PI", PI),
    ORV_MATH_CONST("SQRT1_2", SQRT1_2), ORV_MATH_CONST("SQRT2", SQRT2),
};
#undef ORV_MATH_CONST
#pragma GCC diagnostic pop

ScriptClass* MakeMathClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(MathClass));
    return block ? new (block) MathClass(collector, traits) : nullptr;
}

void MathFactory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, MathClass::Registration, vm.GetObjectTraits(), MakeMathClass);
}

} // namespace

MathClass::MathClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
    : ScriptClass(collector, traits),
      Constants{FromBits(0x40026BB1BBB55516ull), FromBits(0x4005BF0A8B145769ull), FromBits(0x3FE62E42FEFA39EFull),
                FromBits(0x3FDBCB7B1526E50Eull), FromBits(0x3FF71547652B82FEull), FromBits(0x400921FB54442D18ull),
                FromBits(0x3FE6A09E667F3BCDull), FromBits(0x3FF6A09E667F3BCDull)}
{
}

const ClassTypeDesc MathClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "Math", "",
                                        &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration MathClass::Registration{&TypeDesc, MathFactory, uint8_t(std::size(MathMethods)),
                                                uint8_t(std::size(MathMembers)), 0, 0, MathMethods, MathMembers,
                                                nullptr, nullptr};

void MathClass::Call(const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    vm.ThrowTypeError(ScriptError(MathNotAFunction, vm));
}

void MathClass::Construct(ScriptValue&, unsigned, const ScriptValue*, bool)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    vm.ThrowTypeError(ScriptError(MathNotAConstructor, vm));
}

} // namespace Vantorium::Wqo
