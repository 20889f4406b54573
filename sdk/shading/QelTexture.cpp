#include "sdk/shading/QelTexture.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"

#include <cctype>
#include <iterator>
#include <new>

QelClassId QelTexture::ClassId;

namespace {

enum class TextureKind : uint8_t { Bool, Enum, Number, Vector, String };

constexpr const char* kTextureUseTexts[] = {"Color",      "Spherical Reflection Map", "Sphere Map",
                                            "Shadow Map", "Light Map",                "Bump Map (NormalMap)"};
constexpr const char* kTextureMappingTexts[] = {"None",        "UV",          "Z",          "X",   "Y",   "Spherical",
                                                "Cylindrical", "Environment", "Projection", "Box", "Face"};
constexpr const char* kTextureWrapTexts[] = {"Repeat", "Clamp"};
constexpr const char* kTextureBlendTexts[] = {"Translucent", "Additive", "Modulate", "Modulate2"};

using TextureMember = QelProperty QelTexture::*;

struct TexturePropertyRow {
    const char* name;
    QelStandardDataType dataType;
    TextureKind kind;
    double value[3];
    const char* text; // String default
    bool animatable;
    const char* const* enumTexts;
    int enumCount;
    TextureMember member;
};

constexpr TexturePropertyRow TexRow(const char* name, QelStandardDataType type, TextureKind kind, double v,
                                    bool animatable, TextureMember member)
{
    return {name, type, kind, {v, 0.0, 0.0}, nullptr, animatable, nullptr, 0, member};
}
template <int N>
constexpr TexturePropertyRow TexEnum(const char* name, int v, const char* const (&texts)[N], TextureMember member)
{
    return {name, kQelDataTypeEnum, TextureKind::Enum, {double(v), 0.0, 0.0}, nullptr, false, texts, N, member};
}
constexpr TexturePropertyRow TexVec(const char* name, double x, double y, double z, bool animatable,
                                    TextureMember member)
{
    return {name, kQelDataTypeVector, TextureKind::Vector, {x, y, z}, nullptr, animatable, nullptr, 0, member};
}

// Creation order.
constexpr TexturePropertyRow kTextureProperties[] = {
    TexEnum("TextureTypeUse", 0, kTextureUseTexts, &QelTexture::TextureTypeUse),
    TexRow("Texture alpha", kQelDataTypeNumber, TextureKind::Number, 1.0, true, &QelTexture::Alpha),
    TexEnum("CurrentMappingType", 0, kTextureMappingTexts, &QelTexture::CurrentMappingType),
    TexEnum("WrapModeU", 0, kTextureWrapTexts, &QelTexture::WrapModeU),
    TexEnum("WrapModeV", 0, kTextureWrapTexts, &QelTexture::WrapModeV),
    TexRow("UVSwap", kQelDataTypeBool, TextureKind::Bool, 0.0, false, &QelTexture::UVSwap),
    TexRow("PremultiplyAlpha", kQelDataTypeBool, TextureKind::Bool, 1.0, false, &QelTexture::PremultiplyAlpha),
    TexVec("Translation", 0.0, 0.0, 0.0, true, &QelTexture::Translation),
    TexVec("Rotation", 0.0, 0.0, 0.0, true, &QelTexture::Rotation),
    TexVec("Scaling", 1.0, 1.0, 1.0, true, &QelTexture::Scaling),
    TexVec("TextureRotationPivot", 0.0, 0.0, 0.0, false, &QelTexture::RotationPivot),
    TexVec("TextureScalingPivot", 0.0, 0.0, 0.0, false, &QelTexture::ScalingPivot),
    TexEnum("CurrentTextureBlendMode", kQelTextureBlendAdditive, kTextureBlendTexts,
            &QelTexture::CurrentTextureBlendMode),
    {"UVSet", kQelDataTypeZString, TextureKind::String, {0.0, 0.0, 0.0}, "default", false, nullptr, 0,
     &QelTexture::UVSet},
};
static_assert(sizeof kTextureProperties / sizeof kTextureProperties[0] == kQelTexturePropertyCount);

// Mapping type and "CurrentMappingType". Each index is one below the position of the text of the
// same name in the value list, so "Spherical" is 4 (the position of "Y"); files and readers rely
// on exactly these numbers, so they stay as they are.
constexpr int kTextureNoIndex = -1;
constexpr int kTextureIndexNone = 10;
// By mapping type 0..7; planar goes by normal.
constexpr int kTextureIndexByType[] = {kTextureIndexNone, kTextureNoIndex, 4, 5, 8, 9, 0, 6};
// By planar normal X, Y, Z.
constexpr int kTexturePlanarIndexByNormal[] = {2, 3, 1};

struct TextureMappingState {
    int type;
    int normal; // -1: the normal member is not written
};
// By index 0..9; 10 and every other index give none.
constexpr TextureMappingState kTextureStateByIndex[] = {
    {kQelTextureMappingUV, -1},
    {kQelTextureMappingPlanar, kQelTexturePlanarNormalZ},
    {kQelTextureMappingPlanar, kQelTexturePlanarNormalX},
    {kQelTextureMappingPlanar, kQelTexturePlanarNormalY},
    {kQelTextureMappingSpherical, -1},
    {kQelTextureMappingCylindrical, -1},
    {kQelTextureMappingEnvironment, -1},
    {kQelTextureMappingNone, -1},
    {kQelTextureMappingBox, -1},
    {kQelTextureMappingFace, -1},
};

// Texture use <-> "TextureTypeUse" index; the same table serves both ways.
constexpr int kTextureUseIndex[] = {0, 3, 4, 1, 2, 5};

bool TextureWriteEnum(QelProperty& property, int v) { return property.Set(&v, kQelValueEnum, true); }

void TextureWriteDefault(QelProperty& property, const TexturePropertyRow& row)
{
    switch (row.kind) {
    case TextureKind::Bool: {
        const bool v = row.value[0] != 0.0;
        property.Set(&v, kQelValueBool, false);
        break;
    }
    case TextureKind::Enum: {
        const int v = int(row.value[0]);
        property.Set(&v, kQelValueEnum, false);
        break;
    }
    case TextureKind::Number: property.Set(&row.value[0], kQelValueNumber, false); break;
    case TextureKind::Vector: {
        const QelDouble3 v(row.value[0], row.value[1], row.value[2]);
        property.Set(&v, kQelValueVector, false);
        break;
    }
    case TextureKind::String: {
        const QelString v(row.text);
        property.Set(&v, kQelValueString, false);
        break;
    }
    }
}

// The name without its trailing run of digits and white space.
QelString TextureComparableName(const char* name)
{
    const QelString text(name);
    size_t end = text.Length();
    while (end > 0) {
        const unsigned char c = static_cast<unsigned char>(text.Buffer()[end - 1]);
        if (!std::isdigit(c) && !std::isspace(c)) break;
        --end;
    }
    return text.Left(end);
}

QelDouble3 TextureVector(const QelProperty& property) { return property.Get<QelDouble3>(); }

} // namespace

// -------------------------------------------------------------------------------------------------
// Creation and life

QelTexture::QelTexture(QelManager* manager, const char* name) : QelObject(manager, name) {}

QelTexture::~QelTexture()
{
    for (const TexturePropertyRow& row : kTextureProperties) this->*row.member = QelProperty();
}

QelTexture* QelTexture::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelTexture*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelTexture* QelTexture::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelTexture*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelTexture::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelTexture));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelTexture(manager, name), source);
}

void QelTexture::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    Reset();
}

void QelTexture::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    for (const TexturePropertyRow& row : kTextureProperties) {
        bool found = false;
        QelProperty property =
            QelProperty::Create(this, QelGetStandardDataType(row.dataType), row.name, "", true, &found);
        if (first || !found) {
            property.ModifyFlag(kQelPropertyFlagAnimatable, row.animatable);
            TextureWriteDefault(property, row);
        }
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        // Texts already in the class template are not added twice.
        for (int i = 0; i < row.enumCount; ++i) property.AddEnumValue(row.enumTexts[i]);
        this->*row.member = property;
    }
}

void QelTexture::Reset()
{
    for (int& value : mCropping) value = 0;
    mAlphaSource = kQelTextureAlphaNone;
    mMappingType = kQelTextureMappingUV;
    mPlanarNormal = kQelTexturePlanarNormalX;
    mUVScaling.Set(1.0, 1.0);
    mUVTranslation.Set(0.0, 0.0);
}

QelObject& QelTexture::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelObject::Copy(other);
    const QelTexture& texture = static_cast<const QelTexture&>(other);
    mAlphaSource = texture.mAlphaSource;
    mMappingType = texture.mMappingType;
    mPlanarNormal = texture.mPlanarNormal;
    mUVScaling = texture.mUVScaling;
    mUVTranslation = texture.mUVTranslation;
    return *this;
}

bool QelTexture::PropertyNotify(QelPropertyNotifyType type, QelProperty& property)
{
    if (type == kQelPropertyNotifySet && property == CurrentMappingType) {
        int mappingType = kQelTextureMappingNone;
        int normal = -1;
        MappingFromIndex(property.Get<int>(), mappingType, normal);
        mMappingType = mappingType;
        if (normal >= 0) mPlanarNormal = normal;
    }
    return QelObject::PropertyNotify(type, property);
}

// -------------------------------------------------------------------------------------------------
// The mapping and use correspondences

int QelTexture::MappingIndexFor(int type, int normal)
{
    if (type == kQelTextureMappingPlanar) {
        return normal >= 0 && normal < 3 ? kTexturePlanarIndexByNormal[normal] : kTextureNoIndex;
    }
    if (type < 0 || type >= int(std::size(kTextureIndexByType))) return kTextureIndexNone;
    return kTextureIndexByType[type];
}

void QelTexture::MappingFromIndex(int index, int& type, int& planarNormal)
{
    planarNormal = -1;
    if (index < 0 || index >= int(std::size(kTextureStateByIndex))) {
        type = kQelTextureMappingNone;
        return;
    }
    type = kTextureStateByIndex[index].type;
    planarNormal = kTextureStateByIndex[index].normal;
}

int QelTexture::TextureUseIndex(int use)
{
    return use >= 0 && use < int(std::size(kTextureUseIndex)) ? kTextureUseIndex[use] : 0;
}

// -------------------------------------------------------------------------------------------------
// Accessors

QelString QelTexture::GetTextureType() const { return QelString("TextureVideoClip"); }

bool QelTexture::GetSwapUV() const { return UVSwap.Get<bool>(); }

void QelTexture::SetSwapUV(bool value) { UVSwap.Set(value); }

bool QelTexture::GetPremultiplyAlpha() const { return PremultiplyAlpha.Get<bool>(); }

void QelTexture::SetPremultiplyAlpha(bool value) { PremultiplyAlpha.Set(value); }

void QelTexture::SetCropping(int first, int second, int third, int fourth)
{
    mCropping[0] = first;
    mCropping[1] = second;
    mCropping[2] = third;
    mCropping[3] = fourth;
}

void QelTexture::SetMappingType(int type)
{
    mMappingType = type;
    const int index = MappingIndexFor(type, mPlanarNormal);
    if (index != kTextureNoIndex) TextureWriteEnum(CurrentMappingType, index);
}

void QelTexture::SetPlanarMappingNormal(int normal)
{
    mPlanarNormal = normal;
    if (mMappingType != kQelTextureMappingPlanar) return;
    const int index = MappingIndexFor(kQelTextureMappingPlanar, normal);
    if (index != kTextureNoIndex) TextureWriteEnum(CurrentMappingType, index);
}

void QelTexture::SetTextureUse(int use) { TextureWriteEnum(TextureTypeUse, TextureUseIndex(use)); }

int QelTexture::GetTextureUse() const { return TextureUseIndex(TextureTypeUse.Get<int>()); }

void QelTexture::SetWrapMode(int u, int v)
{
    TextureWriteEnum(WrapModeU, u);
    TextureWriteEnum(WrapModeV, v);
}

int QelTexture::GetWrapModeU() const { return WrapModeU.Get<int>(); }

int QelTexture::GetWrapModeV() const { return WrapModeV.Get<int>(); }

void QelTexture::SetBlendMode(int mode) { TextureWriteEnum(CurrentTextureBlendMode, mode); }

int QelTexture::GetBlendMode() const { return CurrentTextureBlendMode.Get<int>(); }

void QelTexture::SetDefaultAlpha(double alpha) { Alpha.Set(alpha); }

double QelTexture::GetDefaultAlpha() const { return Alpha.Get<double>(); }

void QelTexture::SetTranslation(double u, double v) { Translation.Set(QelDouble3(u, v, 0.0)); }

double QelTexture::GetTranslationU() const { return TextureVector(Translation)[0]; }

double QelTexture::GetTranslationV() const { return TextureVector(Translation)[1]; }

void QelTexture::SetRotation(double u, double v, double w) { Rotation.Set(QelDouble3(u, v, w)); }

double QelTexture::GetRotationU() const { return TextureVector(Rotation)[0]; }

double QelTexture::GetRotationV() const { return TextureVector(Rotation)[1]; }

double QelTexture::GetRotationW() const { return TextureVector(Rotation)[2]; }

void QelTexture::SetScale(double u, double v) { Scaling.Set(QelDouble3(u, v, 1.0)); }

double QelTexture::GetScaleU() const { return TextureVector(Scaling)[0]; }

double QelTexture::GetScaleV() const { return TextureVector(Scaling)[1]; }

QelVector4 QelTexture::GetTranslation() const { return QelVector4(TextureVector(Translation)); }

QelVector4 QelTexture::GetRotation() const { return QelVector4(TextureVector(Rotation)); }

QelVector4 QelTexture::GetScale() const { return QelVector4(TextureVector(Scaling)); }

// -------------------------------------------------------------------------------------------------
// Equality

bool QelTexture::IsEqual(const QelTexture& other) const
{
    if (TextureComparableName(GetName()) != TextureComparableName(other.GetName())) return false;

    const QelDouble3 translation = TextureVector(Translation), otherTranslation = TextureVector(other.Translation);
    const QelDouble3 rotation = TextureVector(Rotation), otherRotation = TextureVector(other.Rotation);
    const QelDouble3 scaling = TextureVector(Scaling), otherScaling = TextureVector(other.Scaling);
    if (translation[0] != otherTranslation[0] || translation[1] != otherTranslation[1]) return false;
    if (rotation != otherRotation) return false;
    if (scaling[0] != otherScaling[0] || scaling[1] != otherScaling[1]) return false;
    if (GetDefaultAlpha() != other.GetDefaultAlpha()) return false;

    for (int i = 0; i < 4; ++i)
        if (mCropping[i] != other.mCropping[i]) return false;
    if (mAlphaSource != other.mAlphaSource || mMappingType != other.mMappingType ||
        mPlanarNormal != other.mPlanarNormal)
        return false;

    if (TextureTypeUse.Get<int>() != other.TextureTypeUse.Get<int>() || GetSwapUV() != other.GetSwapUV() ||
        GetPremultiplyAlpha() != other.GetPremultiplyAlpha())
        return false;

    return mUVScaling.x == other.mUVScaling.x && mUVScaling.y == other.mUVScaling.y &&
           mUVTranslation.x == other.mUVTranslation.x && mUVTranslation.y == other.mUVTranslation.y;
}
