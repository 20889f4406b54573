#include "sdk/animation/ZFCurveNodeType.h"

#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

using Kind = ZFCurveNodeType::Kind;
using Names = ZFCurveNodeType::Names;

struct TypeRecord {
    const char* name;
    Kind kind;
    Names names;
    const char* base; // name of the kind type
    bool discrete;
};

// The built-in types in registry (byte) order.
constexpr TypeRecord kBuiltInTypes[] = {
    {"Action", Kind::Number, Names::None, "Number", true},
    {"Bool", Kind::Number, Names::None, "Number", true},
    {"Camera Index", Kind::Number, Names::None, "Number", true},
    {"Color", Kind::Vector, Names::Rgb, "Vector", false},
    {"ColorAndAlpha", Kind::Vector4, Names::Rgba, "Vector4", false},
    {"Cone angle", Kind::Number, Names::None, "Number", false},
    {"Enum", Kind::Number, Names::None, "Number", true},
    {"FieldOfView", Kind::Number, Names::None, "Number", false},
    {"FieldOfViewX", Kind::Number, Names::None, "Number", false},
    {"FieldOfViewY", Kind::Number, Names::None, "Number", false},
    {"Float", Kind::Number, Names::None, "Number", false},
    {"Fog", Kind::Number, Names::None, "Number", false},
    {"HSB", Kind::Vector, Names::HSB, "Vector", false},
    {"IK Reach Rotation", Kind::Number, Names::None, "Number", false},
    {"IK Reach Translation", Kind::Number, Names::None, "Number", false},
    {"Integer", Kind::Number, Names::None, "Number", true},
    {"Intensity", Kind::Number, Names::None, "Number", false},
    {"Lcl Quaternion", Kind::Vector4, Names::Xyzw, "Vector4", false},
    {"Lcl Rotation", Kind::Vector, Names::Xyz, "Vector", false},
    {"Lcl Scaling", Kind::Vector, Names::Xyz, "Vector", false},
    {"Lcl Translation", Kind::Vector, Names::Xyz, "Vector", false},
    {"Look at", Kind::Vector, Names::Xyz, "Vector", false},
    {"Matrix", Kind::Matrix, Names::None, "Matrix", false},
    {"Matrix Rotation", Kind::Matrix, Names::None, "Matrix", false},
    {"Matrix Scaling", Kind::Matrix, Names::None, "Matrix", false},
    {"Matrix Transformation", Kind::Matrix, Names::None, "Matrix", false},
    {"Matrix Translation", Kind::Matrix, Names::None, "Matrix", false},
    {"Number", Kind::Number, Names::None, "Number", false},
    {"Occlusion", Kind::Number, Names::None, "Number", false},
    {"OpticalCenterX", Kind::Number, Names::None, "Number", false},
    {"OpticalCenterY", Kind::Number, Names::None, "Number", false},
    {"Orientation", Kind::Vector, Names::Xyz, "Vector", false},
    {"Quaternion", Kind::Vector4, Names::Xyzw, "Vector4", false},
    {"Real", Kind::Number, Names::None, "Number", false},
    {"Roll", Kind::Number, Names::None, "Number", false},
    {"Rotation", Kind::Vector, Names::Xyz, "Vector", false},
    {"Scaling", Kind::Vector, Names::Xyz, "Vector", false},
    {"Scaling UV", Kind::Vector, Names::UV, "Vector", false},
    {"Shape", Kind::Number, Names::None, "Number", false},
    {"Time", Kind::Time, Names::None, "Time", false},
    {"TimeWarp", Kind::Number, Names::None, "Number", false},
    {"Translation", Kind::Vector, Names::Xyz, "Vector", false},
    {"Translation UV", Kind::Vector, Names::UV, "Vector", false},
    {"Vector", Kind::Vector, Names::Xyz, "Vector", false},
    {"Vector4", Kind::Vector4, Names::Xyzw, "Vector4", false},
    {"Visibility", Kind::Number, Names::None, "Number", true},
    {"Weight", Kind::Number, Names::None, "Number", false},
};
constexpr int kBuiltInCount = int(std::size(kBuiltInTypes));
static_assert(kBuiltInCount == 47);

constexpr bool ByteLess(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x != y) return x < y;
        if (x == 0) return false;
    }
}

constexpr int IndexOf(const char* name)
{
    for (int i = 0; i < kBuiltInCount; ++i)
        if (!ByteLess(kBuiltInTypes[i].name, name) && !ByteLess(name, kBuiltInTypes[i].name)) return i;
    return -1;
}

constexpr bool TableSorted()
{
    for (int i = 1; i < kBuiltInCount; ++i)
        if (!ByteLess(kBuiltInTypes[i - 1].name, kBuiltInTypes[i].name)) return false;
    return true;
}
static_assert(TableSorted(), "built-in types must be in byte order");

// Zero-initialised before any constructor runs, so registration order does not matter.
const ZFCurveNodeType* gRegistry[ZFCurveNodeType::kRegistryCapacity];
int gRegistryCount;

int CompareNames(const char* a, const char* b)
{
    return ByteLess(a, b) ? -1 : (ByteLess(b, a) ? 1 : 0);
}

// Appends to a caller buffer, cutting at size - 1 characters and keeping it terminated.
struct TextSink {
    char* buffer;
    int size;
    int length = 0;
    void Put(const char* text)
    {
        for (; *text && length < size - 1; ++text) buffer[length++] = *text;
        buffer[length] = '\0';
    }
    void Number(double v)
    {
        char part[400]; // "%.2f" of any double fits
        QelSnprintf(part, sizeof(part), "%.2f", v);
        Put(part);
    }
};

// Brace form "{a,b,c}"; the channels read before a fault keep their new values.
bool ParseBraces(const char* text, double* out, int n)
{
    if (!text || text[0] != '{') return false;
    const char* p = text;
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        out[i] = std::strtod(p + 1, &end);
        if (end == p + 1) return false;
        p = end;
        if (i < n - 1 && *p != ',') return false;
    }
    return *p == '}';
}

constexpr int ChannelsOf(Kind k)
{
    switch (k) {
    case Kind::Number: return 1;
    case Kind::Vector: return 3;
    case Kind::Vector4: return 4;
    case Kind::Matrix: return 16;
    default: return 0;
    }
}

constexpr int SizeOf(Kind k)
{
    return k == Kind::Time ? 8 : ChannelsOf(k) * 8;
}

} // namespace

// ---- Registry --------------------------------------------------------------------------------------

const ZFCurveNodeType* ZFCurveNodeType::Find(const char* name)
{
    if (!name) return nullptr;
    if (std::strcmp(name, "Trigger") == 0) return kZFTypeAction;
    int lo = 0, hi = gRegistryCount - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareNames(gRegistry[mid]->GetName(), name);
        if (c == 0) return gRegistry[mid];
        if (c < 0) lo = mid + 1;
        else hi = mid - 1;
    }
    return nullptr;
}

const ZFCurveNodeType* ZFCurveNodeType::Register(const ZFCurveNodeType* type)
{
    if (!type) return nullptr;
    const ZFCurveNodeType* before = Find(type->GetName());
    // The registry is fixed storage; a type beyond its capacity is not added.
    if (gRegistryCount >= kRegistryCapacity) return before;
    gRegistry[gRegistryCount++] = type;
    std::stable_sort(gRegistry, gRegistry + gRegistryCount, [](const ZFCurveNodeType* a, const ZFCurveNodeType* b) {
        return ByteLess(a->GetName(), b->GetName());
    });
    return before;
}

int ZFCurveNodeType::GetTypeCount()
{
    return gRegistryCount;
}

const ZFCurveNodeType* ZFCurveNodeType::GetType(int index)
{
    return index >= 0 && index < gRegistryCount ? gRegistry[index] : nullptr;
}

// ---- Type objects ------------------------------------------------------------------------------------

ZFCurveNodeType::ZFCurveNodeType(const char* name, bool registerIt) : mName(name ? name : ""), mBaseType(this)
{
    if (registerIt) Register(this);
}

ZFCurveNodeType::ZFCurveNodeType(const char* name, Kind kind, Names names, const ZFCurveNodeType* base,
                                 bool discrete)
    : mName(name ? name : ""), mBaseType(this)
{
    Register(this);
    mChannelCount = ChannelsOf(kind);
    mValueSize = SizeOf(kind);
    mKind = kind;
    mNames = names;
    mBaseType = base ? base : this;
    mDiscrete = discrete;
}

ZFCurveNodeType::~ZFCurveNodeType()
{
    // Back to the base behaviour; the registry is no longer read at exit.
    mKind = Kind::Base;
    mNames = Names::None;
}

const ZFCurveNodeType* ZFCurveNodeType::GetChannelType() const
{
    return this == kZFTypeTime ? kZFTypeTime : kZFTypeNumber;
}

bool ZFCurveNodeType::IsEqual(const void* a, const void* b, double tolerance) const
{
    if (!a || !b) return a == b;
    if (this != kZFTypeTime && mChannelCount > 0) {
        const double* x = static_cast<const double*>(a);
        const double* y = static_cast<const double*>(b);
        for (int i = 0; i < mChannelCount; ++i)
            if (std::fabs(x[i] - y[i]) > tolerance) return false;
        return true;
    }
    return std::memcmp(a, b, size_t(mValueSize)) == 0;
}

bool ZFCurveNodeType::GetDefaultValue(void* value) const
{
    if (mKind == Kind::Base || !value) return false;
    if (mKind == Kind::Time) {
        *static_cast<QelTime*>(value) = QelTime(0);
        return true;
    }
    double* v = static_cast<double*>(value);
    for (int i = 0; i < mChannelCount; ++i) v[i] = 0.0;
    return true;
}

bool ZFCurveNodeType::FromText(const char* text, void* value) const
{
    if (!value) return false;
    switch (mKind) {
    case Kind::Number:
        *static_cast<double*>(value) = text ? std::strtod(text, nullptr) : 0.0;
        return true;
    case Kind::Time:
        if (text) static_cast<QelTime*>(value)->SetTimeString(text);
        return true;
    case Kind::Vector:
    case Kind::Vector4:
    case Kind::Matrix:
        return ParseBraces(text, static_cast<double*>(value), mChannelCount);
    default:
        return false;
    }
}

bool ZFCurveNodeType::ToText(char* buffer, int size, const void* value) const
{
    if (mKind == Kind::Base || !buffer || size < 1 || !value) return false;
    if (mKind == Kind::Time) {
        uint16_t length = uint16_t(std::min(size, 0xFFFF));
        static_cast<const QelTime*>(value)->GetTimeString(buffer, length, 5);
        return true;
    }
    TextSink sink{buffer, size};
    sink.Put("");
    const double* v = static_cast<const double*>(value);
    if (mKind == Kind::Number) {
        sink.Number(v[0]);
        return true;
    }
    sink.Put("{");
    for (int i = 0; i < mChannelCount; ++i) {
        if (i > 0) sink.Put(",");
        sink.Number(v[i]);
    }
    sink.Put("}");
    return true;
}

const char* ZFCurveNodeType::GetChannelName(int index) const
{
    static constexpr const char* kVariants[][4] = {
        {"?", "?", "?", "?"}, // None (unused)
        {"x", "y", "z", "?"}, {"x", "y", "z", "w"}, {"r", "g", "b", "?"},
        {"r", "g", "b", "a"}, {"U", "V", "?", "?"}, {"H", "S", "B", "?"},
    };
    if (mKind == Kind::Time) return "?";
    if (mKind != Kind::Vector && mKind != Kind::Vector4) return nullptr;
    if (mNames == Names::None) return nullptr;
    if (index < 0 || index > 3) return "?";
    return kVariants[int(mNames)][index];
}

// ---- The built-in objects --------------------------------------------------------------------------------

namespace {

extern std::array<ZFCurveNodeType, kBuiltInCount> gBuiltIn;

template <size_t... I>
std::array<ZFCurveNodeType, kBuiltInCount> MakeBuiltIns(std::index_sequence<I...>)
{
    return {ZFCurveNodeType(kBuiltInTypes[I].name, kBuiltInTypes[I].kind, kBuiltInTypes[I].names,
                            &gBuiltIn[IndexOf(kBuiltInTypes[I].base)], kBuiltInTypes[I].discrete)...};
}

} // namespace

namespace {
// Constructed in place (guaranteed elision), so the base pointers are the final addresses.
std::array<ZFCurveNodeType, kBuiltInCount> gBuiltIn = MakeBuiltIns(std::make_index_sequence<kBuiltInCount>());
} // namespace

#define ZF_TYPE(constant, name) const ZFCurveNodeType* const constant = &gBuiltIn[IndexOf(name)];
ZF_TYPE(kZFTypeAction, "Action")
ZF_TYPE(kZFTypeBool, "Bool")
ZF_TYPE(kZFTypeCameraIndex, "Camera Index")
ZF_TYPE(kZFTypeColor, "Color")
ZF_TYPE(kZFTypeColorAndAlpha, "ColorAndAlpha")
ZF_TYPE(kZFTypeConeAngle, "Cone angle")
ZF_TYPE(kZFTypeEnum, "Enum")
ZF_TYPE(kZFTypeFieldOfView, "FieldOfView")
ZF_TYPE(kZFTypeFieldOfViewX, "FieldOfViewX")
ZF_TYPE(kZFTypeFieldOfViewY, "FieldOfViewY")
ZF_TYPE(kZFTypeFloat, "Float")
ZF_TYPE(kZFTypeFog, "Fog")
ZF_TYPE(kZFTypeHSB, "HSB")
ZF_TYPE(kZFTypeIKReachRotation, "IK Reach Rotation")
ZF_TYPE(kZFTypeIKReachTranslation, "IK Reach Translation")
ZF_TYPE(kZFTypeInteger, "Integer")
ZF_TYPE(kZFTypeIntensity, "Intensity")
ZF_TYPE(kZFTypeLclQuaternion, "Lcl Quaternion")
ZF_TYPE(kZFTypeLclRotation, "Lcl Rotation")
ZF_TYPE(kZFTypeLclScaling, "Lcl Scaling")
ZF_TYPE(kZFTypeLclTranslation, "Lcl Translation")
ZF_TYPE(kZFTypeLookAt, "Look at")
ZF_TYPE(kZFTypeMatrix, "Matrix")
ZF_TYPE(kZFTypeMatrixRotation, "Matrix Rotation")
ZF_TYPE(kZFTypeMatrixScaling, "Matrix Scaling")
ZF_TYPE(kZFTypeMatrixTransformation, "Matrix Transformation")
ZF_TYPE(kZFTypeMatrixTranslation, "Matrix Translation")
ZF_TYPE(kZFTypeNumber, "Number")
ZF_TYPE(kZFTypeOcclusion, "Occlusion")
ZF_TYPE(kZFTypeOpticalCenterX, "OpticalCenterX")
ZF_TYPE(kZFTypeOpticalCenterY, "OpticalCenterY")
ZF_TYPE(kZFTypeOrientation, "Orientation")
ZF_TYPE(kZFTypeQuaternion, "Quaternion")
ZF_TYPE(kZFTypeReal, "Real")
ZF_TYPE(kZFTypeRoll, "Roll")
ZF_TYPE(kZFTypeRotation, "Rotation")
ZF_TYPE(kZFTypeScaling, "Scaling")
ZF_TYPE(kZFTypeScalingUV, "Scaling UV")
ZF_TYPE(kZFTypeShape, "Shape")
ZF_TYPE(kZFTypeTime, "Time")
ZF_TYPE(kZFTypeTimeWarp, "TimeWarp")
ZF_TYPE(kZFTypeTranslation, "Translation")
ZF_TYPE(kZFTypeTranslationUV, "Translation UV")
ZF_TYPE(kZFTypeVector, "Vector")
ZF_TYPE(kZFTypeVector4, "Vector4")
ZF_TYPE(kZFTypeVisibility, "Visibility")
ZF_TYPE(kZFTypeWeight, "Weight")
#undef ZF_TYPE
