#include "sdk/shading/QelSurfaceMaterial.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelPropertyRowIds.h"

#include <new>

QelClassId QelSurfaceMaterial::ClassId;
QelClassId QelSurfaceLambert::ClassId;
QelClassId QelSurfacePhong::ClassId;

namespace {

using MatBase = QelSurfaceMaterial;

// One declared property: a colour or vector (three doubles) or a number.
template <typename Owner> struct MaterialPropertyRow {
    const char* name;
    QelStandardDataType dataType;
    double value[3];
    bool animatable;
    QelProperty Owner::*member;
};

template <typename Owner>
constexpr MaterialPropertyRow<Owner> MatColor(const char* name, double v, bool animatable, QelProperty Owner::*member)
{
    return {name, kQelDataTypeColor, {v, v, v}, animatable, member};
}
template <typename Owner>
constexpr MaterialPropertyRow<Owner> MatVector(const char* name, bool animatable, QelProperty Owner::*member)
{
    return {name, kQelDataTypeVector, {0.0, 0.0, 0.0}, animatable, member};
}
template <typename Owner>
constexpr MaterialPropertyRow<Owner> MatNumber(const char* name, double v, bool animatable, QelProperty Owner::*member)
{
    return {name, kQelDataTypeNumber, {v, 0.0, 0.0}, animatable, member};
}

using MatLambert = QelSurfaceLambert;
using MatPhong = QelSurfacePhong;

// Creation order ("Bump" before "NormalMap").
constexpr MaterialPropertyRow<MatLambert> kLambertProperties[] = {
    MatColor<MatLambert>(MatBase::kEmissive, 0.0, true, &MatLambert::EmissiveColor),
    MatNumber<MatLambert>(MatBase::kEmissiveFactor, 1.0, true, &MatLambert::EmissiveFactor),
    MatColor<MatLambert>(MatBase::kAmbient, 0.2, true, &MatLambert::AmbientColor),
    MatNumber<MatLambert>(MatBase::kAmbientFactor, 1.0, true, &MatLambert::AmbientFactor),
    MatColor<MatLambert>(MatBase::kDiffuse, 0.8, true, &MatLambert::DiffuseColor),
    MatNumber<MatLambert>(MatBase::kDiffuseFactor, 1.0, true, &MatLambert::DiffuseFactor),
    MatVector<MatLambert>(MatBase::kBump, false, &MatLambert::Bump),
    MatVector<MatLambert>(MatBase::kNormalMap, false, &MatLambert::NormalMap),
    MatNumber<MatLambert>(MatBase::kBumpFactor, 1.0, false, &MatLambert::BumpFactor),
    MatColor<MatLambert>(MatBase::kTransparentColor, 0.0, true, &MatLambert::TransparentColor),
    MatNumber<MatLambert>(MatBase::kTransparencyFactor, 0.0, true, &MatLambert::TransparencyFactor),
    MatColor<MatLambert>(MatBase::kDisplacementColor, 0.0, false, &MatLambert::DisplacementColor),
    MatNumber<MatLambert>(MatBase::kDisplacementFactor, 1.0, false, &MatLambert::DisplacementFactor),
    MatColor<MatLambert>(MatBase::kVectorDisplacementColor, 0.0, false, &MatLambert::VectorDisplacementColor),
    MatNumber<MatLambert>(MatBase::kVectorDisplacementFactor, 1.0, false, &MatLambert::VectorDisplacementFactor),
};

constexpr MaterialPropertyRow<MatPhong> kPhongProperties[] = {
    MatColor<MatPhong>(MatBase::kSpecular, 0.2, true, &MatPhong::SpecularColor),
    MatNumber<MatPhong>(MatBase::kSpecularFactor, 1.0, true, &MatPhong::SpecularFactor),
    MatNumber<MatPhong>(MatBase::kShininess, 20.0, true, &MatPhong::ShininessExponent),
    MatColor<MatPhong>(MatBase::kReflection, 0.0, true, &MatPhong::ReflectionColor),
    MatNumber<MatPhong>(MatBase::kReflectionFactor, 1.0, true, &MatPhong::ReflectionFactor),
};

template <typename Owner, size_t N>
void MaterialDeclare(Owner* owner, const MaterialPropertyRow<Owner> (&rows)[N], bool first)
{
    // One record per table (a base class's table is declared by its subclasses too).
    thread_local QelPropertyRowIds<int(N)> ids;
    ids.Begin(owner, first);
    for (size_t r = 0; r < N; ++r) {
        const MaterialPropertyRow<Owner>& row = rows[r];
        bool found = false;
        QelProperty property = ids.Declare(int(r), owner, row.dataType, row.name, found);
        if (first || !found) {
            if (row.animatable) property.ModifyFlag(kQelPropertyFlagAnimatable, true);
            if (row.dataType == kQelDataTypeNumber) {
                property.Set(&row.value[0], kQelValueNumber, false);
            } else {
                const QelDouble3 v(row.value[0], row.value[1], row.value[2]);
                property.Set(&v, kQelValueVector, false);
            }
        }
        ids.MarkDeclared(property);
        owner->*row.member = property;
    }
    ids.End();
}

void MaterialSetShadingModel(QelProperty& property, const char* text)
{
    const QelString value(text);
    property.Set(&value, kQelValueString, true);
}

template <typename T> T* MaterialCreate(QelManager* manager, const char* name)
{
    return manager ? static_cast<T*>(manager->CreateObject(T::ClassId, name)) : nullptr;
}

template <typename T> T* MaterialCreateIn(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<T*>(container->GetManager()->CreateObject(T::ClassId, name, container));
}

} // namespace

// -------------------------------------------------------------------------------------------------
// QelSurfaceMaterial

QelSurfaceMaterial::QelSurfaceMaterial(QelManager* manager, const char* name) : QelObject(manager, name) {}
QelSurfaceMaterial::~QelSurfaceMaterial() = default;

QelSurfaceMaterial* QelSurfaceMaterial::Create(QelManager* manager, const char* name)
{
    return MaterialCreate<QelSurfaceMaterial>(manager, name);
}

QelSurfaceMaterial* QelSurfaceMaterial::CreateInContainer(QelObject* container, const char* name)
{
    return MaterialCreateIn<QelSurfaceMaterial>(container, name);
}

QelObject* QelSurfaceMaterial::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelSurfaceMaterial));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelSurfaceMaterial(manager, name), source);
}

void QelSurfaceMaterial::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    // The two rows of every material, taken by id on a known template as the subclasses' tables are.
    thread_local QelPropertyRowIds<2> ids;
    ids.Begin(this, first);
    bool found = false;
    ShadingModel = ids.Declare(0, this, kQelDataTypeZString, kShadingModel, found);
    if (first || !found) MaterialSetShadingModel(ShadingModel, kShadingModelDefault);
    ids.MarkDeclared(ShadingModel);

    MultiLayer = ids.Declare(1, this, kQelDataTypeBool, kMultiLayer, found);
    if (first || !found) {
        const bool off = false;
        MultiLayer.Set(&off, kQelValueBool, false);
    }
    ids.MarkDeclared(MultiLayer);
    ids.End();
}

// -------------------------------------------------------------------------------------------------
// QelSurfaceLambert

QelSurfaceLambert::QelSurfaceLambert(QelManager* manager, const char* name) : QelSurfaceMaterial(manager, name) {}
QelSurfaceLambert::~QelSurfaceLambert() = default;

QelSurfaceLambert* QelSurfaceLambert::Create(QelManager* manager, const char* name)
{
    return MaterialCreate<QelSurfaceLambert>(manager, name);
}

QelSurfaceLambert* QelSurfaceLambert::CreateInContainer(QelObject* container, const char* name)
{
    return MaterialCreateIn<QelSurfaceLambert>(container, name);
}

QelObject* QelSurfaceLambert::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelSurfaceLambert));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelSurfaceLambert(manager, name), source);
}

void QelSurfaceLambert::ConstructProperties(bool first)
{
    QelSurfaceMaterial::ConstructProperties(first);
    MaterialDeclare(this, kLambertProperties, first);
    // Whatever the template holds, the model names this class. A Phong names itself next, with
    // nobody told in between (construction reports nothing): "Lambert" would only be stored on
    // its page to be dropped again.
    if (!GetClassId().Is(QelSurfacePhong::ClassId)) MaterialSetShadingModel(ShadingModel, "Lambert");
}

// -------------------------------------------------------------------------------------------------
// QelSurfacePhong

QelSurfacePhong::QelSurfacePhong(QelManager* manager, const char* name) : QelSurfaceLambert(manager, name) {}
QelSurfacePhong::~QelSurfacePhong() = default;

QelSurfacePhong* QelSurfacePhong::Create(QelManager* manager, const char* name)
{
    return MaterialCreate<QelSurfacePhong>(manager, name);
}

QelSurfacePhong* QelSurfacePhong::CreateInContainer(QelObject* container, const char* name)
{
    return MaterialCreateIn<QelSurfacePhong>(container, name);
}

QelObject* QelSurfacePhong::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelSurfacePhong));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelSurfacePhong(manager, name), source);
}

void QelSurfacePhong::ConstructProperties(bool first)
{
    QelSurfaceLambert::ConstructProperties(first);
    MaterialDeclare(this, kPhongProperties, first);
    MaterialSetShadingModel(ShadingModel, "Phong");
}
