// The 18 built-in binding-operator functions and the registry that maps their names to creators.
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelSymbol.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelDistance.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelBindingOperator.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using BindOp = QelBindingOperator;

// ---- Argument helpers ---------------------------------------------------------------------------

// An evaluated argument that frees itself.
struct OpArgument {
    QelValueType type = kQelValueUndefined;
    void* value = nullptr;
    ~OpArgument() { BindOp::FreeValue(type, value); }
    bool Evaluate(const BindOp* op, const QelObject* object, const char* name)
    {
        return op->EvaluateEntry(object, name, &type, &value);
    }
};

bool OpFloat(const BindOp* op, const QelObject* object, const char* name, float& result)
{
    OpArgument argument;
    if (!argument.Evaluate(op, object, name)) return false;
    QelBindingValueToFloat(argument.type, argument.value, result);
    return true;
}

bool OpInt(const BindOp* op, const QelObject* object, const char* name, int& result)
{
    OpArgument argument;
    if (!argument.Evaluate(op, object, name)) return false;
    QelBindingValueToInt(argument.type, argument.value, result);
    return true;
}

bool OpBool(const BindOp* op, const QelObject* object, const char* name, bool& result)
{
    OpArgument argument;
    if (!argument.Evaluate(op, object, name)) return false;
    QelBindingValueToBool(argument.type, argument.value, result);
    return true;
}

bool OpDouble3(const BindOp* op, const QelObject* object, const char* name, double result[3])
{
    OpArgument argument;
    if (!argument.Evaluate(op, object, name)) return false;
    QelBindingValueToDouble3(argument.type, argument.value, result);
    return true;
}

// A new value of the type holding v.
template <typename T> bool OpResult(QelValueType type, const T& v, QelValueType* outType, void** outValue)
{
    void* value = QelValueAllocate(type);
    if (!value) return false;
    *static_cast<T*>(value) = v;
    *outType = type;
    *outValue = value;
    return true;
}

bool OpFloatResult(float v, QelValueType* outType, void** outValue)
{
    return OpResult(kQelValueFloat, v, outType, outValue);
}

bool OpIntResult(int v, QelValueType* outType, void** outValue)
{
    return OpResult(kQelValueInteger, int32_t(v), outType, outValue);
}

bool OpDouble3Result(const double v[3], QelValueType* outType, void** outValue)
{
    return OpResult(kQelValueVector, QelDouble3(v[0], v[1], v[2]), outType, outValue);
}

// Writes into the property behind the argument; false when there is none.
template <typename T> bool OpWriteArgument(const BindOp* op, const QelObject* object, const char* name, const T& v)
{
    QelProperty property;
    if (!op->GetEntryProperty(object, name, property)) return false;
    property.Set(v);
    return true;
}

// ---- Functions ----------------------------------------------------------------------------------

// Base of the functions without a reverse form.
class OpForwardOnly : public QelBindingOperatorFunction {
public:
    bool ReverseEvaluate(const BindOp*, const QelObject*, const void*, void**, QelValueType*, bool, int) const override
    {
        return false;
    }
};

class OpAssign : public OpForwardOnly {
public:
    bool Evaluate(const BindOp* op, const QelObject* object, QelValueType* outType, void** outValue) const override
    {
        return op->EvaluateEntry(object, "X", outType, outValue);
    }
};

class OpConditional : public QelBindingOperatorFunction {
public:
    bool Evaluate(const BindOp* op, const QelObject* object, QelValueType* outType, void** outValue) const override
    {
        bool predicate = false;
        if (!OpBool(op, object, "predicate", predicate)) return false;
        return op->EvaluateEntry(object, predicate ? "ifTrue" : "ifFalse", outType, outValue);
    }
    bool ReverseEvaluate(const BindOp* op, const QelObject* object, const void* target, void** outValue,
                         QelValueType* outType, bool set, int) const override
    {
        int32_t v = 0;
        std::memcpy(&v, target, sizeof v);
        if (!OpIntResult(v, outType, outValue)) return false;
        if (set) OpWriteArgument(op, object, "predicate", int(v));
        return true;
    }
};

void OpCaseName(char (&name)[32], int n) { std::snprintf(name, sizeof name, "case_%d", n); }

class OpSwitch : public QelBindingOperatorFunction {
public:
    bool Evaluate(const BindOp* op, const QelObject* object, QelValueType* outType, void** outValue) const override
    {
        int n = 0;
        if (!OpInt(op, object, "switch", n)) return false;
        char name[32];
        OpCaseName(name, n);
        if (op->EvaluateEntry(object, name, outType, outValue)) return true;
        return op->EvaluateEntry(object, "default", outType, outValue);
    }
    bool ReverseEvaluate(const BindOp* op, const QelObject* object, const void* target, void** outValue,
                         QelValueType* outType, bool set, int) const override
    {
        QelProperty caseZero;
        if (!op->GetEntryProperty(object, "case_0", caseZero)) return false;
        const QelValueType caseType = caseZero.GetDataType().GetType();
        const bool vector = std::strcmp(caseZero.GetDataType().GetName(), "Vector") == 0;
        const bool scalar = std::strcmp(caseZero.GetDataType().GetName(), "Float") == 0;
        int found = 0;
        const uint64_t count = op->GetEntryCount();
        for (uint64_t i = 1; (vector || scalar) && found == 0 && i < count && i <= 0x7FFFFFFF; ++i) {
            char name[32];
            OpCaseName(name, int(i));
            OpArgument value;
            if (!value.Evaluate(op, object, name)) continue;
            if (vector && value.type == kQelValueVector) {
                const double* a = static_cast<const double*>(target);
                const double* b = static_cast<const double*>(value.value);
                if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) found = int(i);
            } else if (scalar && value.type == kQelValueFloat) {
                float a = 0.0f, b = 0.0f;
                std::memcpy(&a, target, sizeof a);
                std::memcpy(&b, value.value, sizeof b);
                if (a == b) found = int(i);
            }
        }
        (void)caseType;
        if (!OpIntResult(found, outType, outValue)) return false;
        if (set) OpWriteArgument(op, object, "switch", found);
        return true;
    }
};

class OpTRSToMatrix : public OpForwardOnly {
public:
    bool Evaluate(const BindOp* op, const QelObject* object, QelValueType* outType, void** outValue) const override
    {
        double t[3], r[3], s[3];
        if (!OpDouble3(op, object, "T", t) || !OpDouble3(op, object, "R", r) || !OpDouble3(op, object, "S", s))
            return false;
        const QelAffineMatrix matrix(QelVector4(t[0], t[1], t[2], 1.0), QelVector4(r[0], r[1], r[2], 0.0),
                                     QelVector4(s[0], s[1], s[2], 1.0));
        QelDouble4x4 m;
        for (int i = 0; i < 16; ++i) m.data[i] = matrix.data[i];
        return OpResult(kQelValueMatrix, m, outType, outValue);
    }
};

// X and Y as floats, combined.
template <float (*Combine)(float, float)> class OpBinary : public OpForwardOnly {
public:
    bool Evaluate(const BindOp* op, const QelObject* object, QelValueType* outType, void** outValue) const override
    {
        float x = 0.0f, y = 0.0f;
        if (!OpFloat(op, object, "X", x) || !OpFloat(op, object, "Y", y)) return false;
        return OpFloatResult(Combine(x, y), outType, outValue);
    }
};

float OpAddValues(float x, float y) { return x + y; }
float OpSubtractValues(float x, float y) { return x - y; }
float OpMultiplyValues(float x, float y) { return x * y; }
float OpPowerValues(float x, float y) { return float(std::exp(double(y) * std::log(double(x)))); }

class OpMultiplyDist : public QelBindingOperatorFunction {
public:
    bool Evaluate(const BindOp* op, const QelObject* object, QelValueType* outType, void** outValue) const override
    {
        OpArgument x;
        float y = 0.0f;
        if (!x.Evaluate(op, object, "X") || !OpFloat(op, object, "Y", y)) return false;
        // Anything but a distance counts as 0 centimetres.
        const QelDistance distance = x.type == kQelValueDistance ? *static_cast<const QelDistance*>(x.value)
                                                                 : QelDistance();
        return OpFloatResult(distance.ConvertTo(QelSystemUnit::Meter) * y, outType, outValue);
    }
    bool ReverseEvaluate(const BindOp* op, const QelObject* object, const void* target, void** outValue,
                         QelValueType* outType, bool set, int mode) const override
    {
        if (mode == 0) {
            const QelDistance distance = *static_cast<const QelDistance*>(target);
            if (!OpResult(kQelValueDistance, distance, outType, outValue)) return false;
            if (!set) return true;
            const bool wroteX = OpWriteArgument(op, object, "X", distance);
            const bool wroteY = OpWriteArgument(op, object, "Y", 1.0f);
            return wroteX && wroteY;
        }
        if (mode == 1) {
            OpArgument x;
            if (!x.Evaluate(op, object, "X")) return false;
            const QelDistance unit = x.type == kQelValueDistance ? *static_cast<const QelDistance*>(x.value)
                                                                 : QelDistance();
            float v = 0.0f;
            std::memcpy(&v, target, sizeof v);
            const float inUnit = QelDistance(v, QelSystemUnit::Meter).ConvertTo(unit.GetUnit());
            if (!OpFloatResult(inUnit, outType, outValue)) return false;
            if (!set) return true;
            const QelDistance distance(inUnit, unit.GetUnit());
            const bool wroteX = OpWriteArgument(op, object, "X", distance);
            const bool wroteY = OpWriteArgument(op, object, "Y", 1.0f);
            return wroteX && wroteY;
        }
        return true;
    }
};

class OpOneOverX : public QelBindingOperatorFunction {
public:
    bool Evaluate(const BindOp* op, const QelObject* object, QelValueType* outType, void** outValue) const override
    {
        float x = 0.0f;
        if (!OpFloat(op, object, "X", x)) return false;
        return OpFloatResult(1.0f / x, outType, outValue);
    }
    bool ReverseEvaluate(const BindOp* op, const QelObject* object, const void* target, void** outValue,
                         QelValueType* outType, bool set, int) const override
    {
        float v = 0.0f;
        std::memcpy(&v, target, sizeof v);
        const float x = 1.0f / v;
        if (!OpFloatResult(x, outType, outValue)) return false;
        if (set) OpWriteArgument(op, object, "X", x);
        return true;
    }
};

class OpDegreeToRadian : public QelBindingOperatorFunction {
public:
    bool Evaluate(const BindOp* op, const QelObject* object, QelValueType* outType, void** outValue) const override
    {
        float x = 0.0f;
        if (!OpFloat(op, object, "X", x)) return false;
        return OpFloatResult(x * 0.017453292f, outType, outValue);
    }
    bool ReverseEvaluate(const BindOp* op, const QelObject* object, const void* target, void** outValue,
                         QelValueType* outType, bool set, int) const override
    {
        float v = 0.0f;
        std::memcpy(&v, target, sizeof v);
        const float x = v * 57.29578f;
        if (!OpFloatResult(x, outType, outValue)) return false;
        if (set) OpWriteArgument(op, object, "X", x);
        return true;
    }
};

class OpVectorDegreeToRadian : public QelBindingOperatorFunction {
public:
    bool Evaluate(const BindOp* op, const QelObject* object, QelValueType* outType, void** outValue) const override
    {
        double x[3];
        if (!OpDouble3(op, object, "X", x)) return false;
        for (double& v : x) v *= 0.017453292519943295;
        return OpDouble3Result(x, outType, outValue);
    }
    bool ReverseEvaluate(const BindOp* op, const QelObject* object, const void* target, void** outValue,
                         QelValueType* outType, bool set, int) const override
    {
        double x[3];
        std::memcpy(x, target, sizeof x);
        for (double& v : x) v *= 57.29577951308232;
        if (!OpDouble3Result(x, outType, outValue)) return false;
        if (set) OpWriteArgument(op, object, "X", QelDouble3(x[0], x[1], x[2]));
        return true;
    }
};

class OpSphericalToCartesian : public QelBindingOperatorFunction {
public:
    bool Evaluate(const BindOp* op, const QelObject* object, QelValueType* outType, void** outValue) const override
    {
        float rho = 0.0f, theta = 0.0f, phi = 0.0f;
        bool yUp = false;
        if (!OpFloat(op, object, "rho", rho) || !OpFloat(op, object, "theta", theta) ||
            !OpFloat(op, object, "phi", phi) || !OpBool(op, object, "YUp", yUp))
            return false;
        const float sinPhi = std::sin(phi), cosPhi = std::cos(phi);
        const float sinTheta = std::sin(theta), cosTheta = std::cos(theta);
        double v[3];
        v[0] = rho * sinPhi * cosTheta;
        if (yUp) {
            v[1] = rho * cosPhi;
            v[2] = -rho * sinPhi * sinTheta;
        } else {
            v[1] = rho * sinPhi * sinTheta;
            v[2] = rho * cosPhi;
        }
        return OpDouble3Result(v, outType, outValue);
    }
    bool ReverseEvaluate(const BindOp*, const QelObject*, const void* target, void** outValue, QelValueType* outType,
                         bool, int) const override
    {
        double p[3];
        std::memcpy(p, target, sizeof p);
        const double v[3] = {std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), std::atan2(p[0], p[1]),
                             std::atan2(p[2], std::sqrt(p[0] * p[0] + p[1] * p[1]))};
        return OpDouble3Result(v, outType, outValue);
    }
};

class OpIsSceneYUp : public OpForwardOnly {
public:
    bool Evaluate(const BindOp* op, const QelObject*, QelValueType* outType, void** outValue) const override
    {
        const QelScene* scene = op->GetDestinationObject<QelScene>(0);
        const QelGlobalSettings* settings = scene ? scene->GetGlobalSettings() : nullptr;
        if (!settings) return false;
        int sign = 0;
        const bool yUp = settings->GetAxisSystem().GetUpCode(sign) != 3;
        return OpResult(kQelValueBool, yUp, outType, outValue);
    }
};

// Texts name UV maps by their symbols in the "UVMapName" realm.
constexpr const char* kOpUVMapRealm = "UVMapName";

// "UVChannel_" followed by n in decimal.
QelString OpUVChannelName(int n)
{
    QelString name("UVChannel_");
    name += n;
    return name;
}

class OpSymbolID : public QelBindingOperatorFunction {
public:
    bool Evaluate(const BindOp* op, const QelObject* object, QelValueType* outType, void** outValue) const override
    {
        OpArgument text;
        if (!text.Evaluate(op, object, "StringEntry")) return false;
        QelString name;
        QelBindingValueToText(text.type, text.value, name);
        return OpIntResult(QelSymbol(name.Buffer(), kOpUVMapRealm), outType, outValue);
    }
    // The symbol of UV channel n; with the set flag the channel text of that symbol goes into the
    // property behind "StringEntry".
    bool ReverseEvaluate(const BindOp* op, const QelObject* object, const void* target, void** outValue,
                         QelValueType* outType, bool set, int) const override
    {
        int32_t n = 0;
        std::memcpy(&n, target, sizeof n);
        const int id = QelSymbol(OpUVChannelName(n).Buffer(), kOpUVMapRealm);
        if (!OpIntResult(id, outType, outValue)) return false;
        if (!set) return true;
        return OpWriteArgument(op, object, "StringEntry", OpUVChannelName(id));
    }
};

class OpSpotDistributionChooser : public OpForwardOnly {
public:
    bool Evaluate(const BindOp* op, const QelObject* object, QelValueType* outType, void** outValue) const override
    {
        int x = 0;
        if (!OpInt(op, object, "X", x)) return false;
        return OpIntResult(x == 1 ? 4 : x, outType, outValue);
    }
};

// The node connected to the argument's property, as a property argument names it.
QelNode* OpArgumentNode(const BindOp* op, const QelObject* object, const char* name)
{
    const QelBindingTableEntry* entry = op->FindEntryByDestination(name);
    if (!entry || std::strcmp(entry->GetEntryType(true), kQelPropertyEntry) != 0) return nullptr;
    QelProperty property;
    if (!op->GetEntryProperty(object, name, property)) return nullptr;
    return QelCast<QelNode>(property.GetSourceObject(QelNode::ClassId, 0));
}

template <bool Direction> class OpNodeTransform : public OpForwardOnly {
public:
    bool Evaluate(const BindOp* op, const QelObject* object, QelValueType* outType, void** outValue) const override
    {
        QelNode* node = OpArgumentNode(op, object, Direction ? "NodeDirection" : "NodePosition");
        if (!node) return false;
        const QelAffineMatrix& global = node->EvaluateGlobalTransform(QelTime(0));
        const QelVector4 v = Direction ? global.GetRotation() : global.GetTranslation();
        return OpResult(kQelValueVector4, QelDouble4(v.x, v.y, v.z, v.w), outType, outValue);
    }
};

// ---- Registry -----------------------------------------------------------------------------------

template <typename Function> class OpCreator : public QelBindingOperatorFunctionCreator {
public:
    explicit constexpr OpCreator(const char* name) : mName(name) {}
    const char* GetFunctionName() const override { return mName; }
    QelBindingOperatorFunction* CreateFunction() const override { return QelNew<Function>(); }

private:
    const char* mName;
};

struct OpNameLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using OpRegistry = QelRedBlackTree<const char*, const QelBindingOperatorFunctionCreator*, OpNameLess>;

OpRegistry& OpFunctionRegistry()
{
    static OpRegistry registry;
    return registry;
}

// Function-local so they exist from the first registration to the end of the process.
const QelBindingOperatorFunctionCreator* const* OpCreators(int& count)
{
    static const OpCreator<OpAssign> assign(BindOp::kAssignOp);
    static const OpCreator<OpConditional> conditional(BindOp::kConditionalOperator);
    static const OpCreator<OpSwitch> switchOp(BindOp::kSwitchOperator);
    static const OpCreator<OpTRSToMatrix> trs(BindOp::kTRSToMatrix);
    static const OpCreator<OpBinary<OpAddValues>> add(BindOp::kAddOp);
    static const OpCreator<OpBinary<OpSubtractValues>> subtract(BindOp::kSubstractOp);
    static const OpCreator<OpBinary<OpMultiplyValues>> multiply(BindOp::kMultiplyOp);
    static const OpCreator<OpMultiplyDist> multiplyDist(BindOp::kMultiplyDistOp);
    static const OpCreator<OpOneOverX> oneOverX(BindOp::kOneOverXOp);
    static const OpCreator<OpBinary<OpPowerValues>> power(BindOp::kPowerOp);
    static const OpCreator<OpDegreeToRadian> degreeToRadian(BindOp::kDegreeToRadian);
    static const OpCreator<OpVectorDegreeToRadian> vectorDegreeToRadian(BindOp::kVectorDegreeToVectorRadian);
    static const OpCreator<OpSphericalToCartesian> spherical(BindOp::kSphericalToCartesian);
    static const OpCreator<OpIsSceneYUp> sceneYUp(BindOp::kIsSceneYUp);
    static const OpCreator<OpSymbolID> symbolId(BindOp::kSymbolIDOp);
    static const OpCreator<OpSpotDistributionChooser> spot(BindOp::kSpotDistributionChooser);
    static const OpCreator<OpNodeTransform<false>> nodePosition(BindOp::kNodePosition);
    static const OpCreator<OpNodeTransform<true>> nodeDirection(BindOp::kNodeDirection);
    static const QelBindingOperatorFunctionCreator* const creators[] = {
        &assign, &conditional, &switchOp, &trs,      &add,       &subtract,  &multiply, &multiplyDist, &oneOverX,
        &power,  &degreeToRadian, &vectorDegreeToRadian, &spherical, &sceneYUp, &symbolId, &spot, &nodePosition,
        &nodeDirection};
    count = int(sizeof creators / sizeof creators[0]);
    return creators;
}

} // namespace

void QelBindingOperator::RegisterFunctions()
{
    int count = 0;
    const QelBindingOperatorFunctionCreator* const* creators = OpCreators(count);
    // A name already present keeps its entry.
    for (int i = 0; i < count; ++i) OpFunctionRegistry().Insert(creators[i]->GetFunctionName(), creators[i]);
}

void QelBindingOperator::UnregisterFunctions()
{
    int count = 0;
    const QelBindingOperatorFunctionCreator* const* creators = OpCreators(count);
    for (int i = 0; i < count; ++i) OpFunctionRegistry().RemoveKey(creators[i]->GetFunctionName());
}

const QelBindingOperatorFunctionCreator* QelBindingOperator::FindFunctionCreator(const char* name)
{
    if (!name) return nullptr;
    const OpRegistry::Node* node = OpFunctionRegistry().Find(name);
    return node ? node->value : nullptr;
}
