#include "sdk/formats/cache/alembic/QelAlembicObject.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/cache/alembic/archive/AbcMaterial.h"

#include <cmath>

using namespace Alembic::Abc;
using namespace Alembic::AbcGeom;
using Alembic::AbcMaterial::IMaterial;

namespace {

// The schemas a wrapper is made for, in the order the kind tests run.
struct KindRow {
    QelAlembicKind kind;
    const char* title;
    const char* property;
};
constexpr KindRow kKinds[] = {
    {QelAlembicKind::Xform, IXformSchema::kTitle, IXformSchema::kDefaultName},
    {QelAlembicKind::PolyMesh, IPolyMeshSchema::kTitle, IPolyMeshSchema::kDefaultName},
    {QelAlembicKind::Curves, ICurvesSchema::kTitle, ICurvesSchema::kDefaultName},
    {QelAlembicKind::SubD, ISubDSchema::kTitle, ISubDSchema::kDefaultName},
    {QelAlembicKind::NuPatch, INuPatchSchema::kTitle, INuPatchSchema::kDefaultName},
    {QelAlembicKind::Material, Alembic::AbcMaterial::IMaterialSchema::kTitle,
     Alembic::AbcMaterial::IMaterialSchema::kDefaultName},
};

bool IsXform(const IObject& object) { return object.valid() && IXform::matches(object.getHeader()); }

// Acyclic samplings store every time: the last sample's time ends the object.
double StopSeconds(const TimeSampling& sampling, index_t count)
{
    if (sampling.getTimeSamplingType().isAcyclic()) return sampling.getSampleTime(count > 0 ? count - 1 : 0);
    return sampling.getSampleTime(count);
}

class XformWrapper : public QelAlembicObject {
public:
    explicit XformWrapper(const IObject& object) : QelAlembicObject(object, QelAlembicKind::Xform), mXform(object) {}

protected:
    size_t OwnSampleCount() const override { return mXform.getSchema().getNumSamples(); }
    TimeSamplingPtr OwnTimeSampling() const override { return mXform.getSchema().getTimeSampling(); }
    bool OwnAnimated() const override { return mXform.valid() && !mXform.getSchema().isConstant(); }

private:
    IXform mXform;
};

template <class Schema>
class GeometryWrapper : public QelAlembicObject {
public:
    GeometryWrapper(const IObject& object, QelAlembicKind kind) : QelAlembicObject(object, kind), mGeometry(object) {}

protected:
    size_t OwnSampleCount() const override { return mGeometry.getSchema().getNumSamples(); }
    TimeSamplingPtr OwnTimeSampling() const override { return mGeometry.getSchema().getTimeSampling(); }
    bool OwnAnimated() const override
    {
        return mGeometry.valid() && mGeometry.getSchema().getTopologyVariance() != kConstantTopology;
    }

private:
    ISchemaObject<Schema> mGeometry;
};

class MaterialWrapper : public QelAlembicObject {
public:
    explicit MaterialWrapper(const IObject& object) : QelAlembicObject(object, QelAlembicKind::Material) {}
    bool IsAnimated() const override { return false; }
    QelTime GetStartTime() const override { return QelTime(0); }
    QelTime GetStopTime() const override { return QelTime(0); }
    int GetSampleCount() const override { return 1; }

protected:
    size_t OwnSampleCount() const override { return 1; }
    TimeSamplingPtr OwnTimeSampling() const override { return nullptr; }
    bool OwnAnimated() const override { return false; }
};

} // namespace

QelAlembicKind QelAlembicKindOf(const ObjectHeader& header)
{
    for (const KindRow& row : kKinds)
        if (MatchesSchema(header.getMetaData(), row.title, row.property)) return row.kind;
    return QelAlembicKind::None;
}

QelTime QelAlembicSecondsToTime(double seconds)
{
    if (std::isnan(seconds)) return QelTime(0);
    const double limit = double(QelTime::kInfinite) / double(QelTime::kTicksPerSecond);
    if (seconds >= limit) return QelTime(QelTime::kInfinite);
    if (seconds <= -limit) return QelTime(QelTime::kMinusInfinite);
    QelTime time;
    time.SetSeconds(seconds);
    return time;
}

QelAlembicObjectHandle* QelAlembicObject::Create(QelAlembicObjectHandle* handle, const IObject& object)
{
    if (!handle) return nullptr;
    handle->result = nullptr;
    handle->wrapper = nullptr;
    switch (QelAlembicKindOf(object.getHeader())) {
    case QelAlembicKind::Xform: handle->wrapper = QelNew<XformWrapper>(object); break;
    case QelAlembicKind::PolyMesh:
        handle->wrapper = QelNew<GeometryWrapper<IPolyMeshSchema>>(object, QelAlembicKind::PolyMesh);
        break;
    case QelAlembicKind::Curves:
        handle->wrapper = QelNew<GeometryWrapper<ICurvesSchema>>(object, QelAlembicKind::Curves);
        break;
    case QelAlembicKind::SubD: handle->wrapper = QelNew<GeometryWrapper<ISubDSchema>>(object, QelAlembicKind::SubD); break;
    case QelAlembicKind::NuPatch:
        handle->wrapper = QelNew<GeometryWrapper<INuPatchSchema>>(object, QelAlembicKind::NuPatch);
        break;
    case QelAlembicKind::Material: handle->wrapper = QelNew<MaterialWrapper>(object); break;
    case QelAlembicKind::None: break;
    }
    return handle;
}

QelAlembicObject::QelAlembicObject(const IObject& object, QelAlembicKind kind) : mObject(object), mKind(kind)
{
    CollectProperties(object.getProperties());
}

void QelAlembicObject::CollectProperties(const ICompoundProperty& compound)
{
    for (size_t i = 0; i < compound.getNumProperties(); ++i) {
        const PropertyHeader& header = compound.getPropertyHeader(i);
        if (header.isScalar())
            mScalars.emplace_back(compound, header.getName());
        else if (header.isArray())
            mArrays.emplace_back(compound, header.getName());
        else
            CollectProperties(ICompoundProperty(compound, header.getName()));
    }
}

IArrayProperty QelAlembicObject::GetArrayProperty(int index) const
{
    return index >= 0 && size_t(index) < mArrays.size() ? mArrays[size_t(index)] : IArrayProperty();
}

IScalarProperty QelAlembicObject::GetScalarProperty(int index) const
{
    return index >= 0 && size_t(index) < mScalars.size() ? mScalars[size_t(index)] : IScalarProperty();
}

IArrayProperty QelAlembicObject::FindArrayProperty(const std::string& name) const
{
    for (const IArrayProperty& p : mArrays)
        if (p.valid() && p.getName() == name) return p;
    return IArrayProperty();
}

IScalarProperty QelAlembicObject::FindScalarProperty(const std::string& name) const
{
    for (const IScalarProperty& p : mScalars)
        if (p.valid() && p.getName() == name) return p;
    return IScalarProperty();
}

int QelAlembicObject::GetSampleCount() const
{
    size_t count = OwnSampleCount();
    for (IObject p = mObject.getParent(); count < 2 && IsXform(p); p = p.getParent())
        count = IXform(p).getSchema().getNumSamples();
    return count > size_t(INT32_MAX) ? INT32_MAX : int(count);
}

QelTime QelAlembicObject::ChainTime(bool stop) const
{
    const index_t n = stop ? GetSampleCount() : 0;
    auto at = [&](const TimeSampling& sampling) { return stop ? StopSeconds(sampling, n) : sampling.getSampleTime(0); };
    const TimeSamplingPtr own = OwnTimeSampling();
    double seconds = own ? at(*own) : 0.0;
    if (OwnSampleCount() < 2)
        for (IObject p = mObject.getParent(); IsXform(p); p = p.getParent())
            seconds = at(*IXform(p).getSchema().getTimeSampling());
    return QelAlembicSecondsToTime(seconds);
}

QelTime QelAlembicObject::GetStartTime() const { return ChainTime(false); }

QelTime QelAlembicObject::GetStopTime() const { return ChainTime(true); }

bool QelAlembicObject::IsAnimated() const
{
    if (OwnAnimated()) return true;
    for (IObject p = mObject.getParent(); IsXform(p); p = p.getParent())
        if (!IXform(p).getSchema().isConstant()) return true;
    return false;
}
