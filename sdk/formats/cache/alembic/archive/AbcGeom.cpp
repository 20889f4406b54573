#include "sdk/formats/cache/alembic/archive/AbcGeom.h"

#include <cmath>
#include <cstring>

namespace Alembic::AbcGeom {

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;

M44d Identity()
{
    M44d m{};
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
    return m;
}

M44d Multiply(const M44d& a, const M44d& b)
{
    M44d r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Rotation by angle radians about the axis, for row vectors.
M44d AxisAngle(double x, double y, double z, double angle)
{
    M44d m = Identity();
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0)) return m;
    x /= length, y /= length, z /= length;
    const double s = std::sin(angle), c = std::cos(angle), t = 1.0 - c;
    m[0][0] = x * x * t + c, m[0][1] = x * y * t + z * s, m[0][2] = x * z * t - y * s;
    m[1][0] = x * y * t - z * s, m[1][1] = y * y * t + c, m[1][2] = y * z * t + x * s;
    m[2][0] = x * z * t + y * s, m[2][1] = y * z * t - x * s, m[2][2] = z * z * t + c;
    return m;
}

// Channels each operation type takes.
int ChannelCount(uint8_t op)
{
    switch (op >> 4) {
    case 0:
    case 1: return 3;
    case 2: return 4;
    case 3: return 16;
    case 4:
    case 5:
    case 6: return 1;
    default: return -1;
    }
}

double RowLength(const M44d& m, int row)
{
    return std::sqrt(m[row][0] * m[row][0] + m[row][1] * m[row][1] + m[row][2] * m[row][2]);
}

bool AllConstant(const std::vector<IArrayProperty>& arrays, const std::vector<IScalarProperty>& scalars)
{
    for (const IArrayProperty& p : arrays)
        if (!p.isConstant()) return false;
    for (const IScalarProperty& p : scalars)
        if (!p.isConstant()) return false;
    return true;
}

bool IsFourByteIndex(const DataType& type)
{
    return type.getExtent() == 1 && (type.getPod() == kUint32POD || type.getPod() == kInt32POD);
}

} // namespace

GeometryScope GetGeometryScope(const MetaData& metaData)
{
    static constexpr const char* kNames[] = {"con", "uni", "var", "vtx", "fvr"};
    const std::string value = metaData.get("geoScope");
    for (int i = 0; i < 5; ++i)
        if (value == kNames[i]) return GeometryScope(i);
    return kUnknownScope;
}

// ---- Geometry parameters -----------------------------------------------------------------------

IGeomParam::IGeomParam(const ICompoundProperty& parent, const std::string& name, uint8_t extent)
    : mName(name), mExtent(extent)
{
    const PropertyHeader* header = parent.getPropertyHeader(name);
    if (!header) return;
    if (header->isArray()) {
        mValues = IArrayProperty(parent, name);
        mScope = GetGeometryScope(header->getMetaData());
    } else if (header->isCompound()) {
        const ICompoundProperty compound(parent, name);
        mValues = IArrayProperty(compound, ".vals");
        mIndices = IArrayProperty(compound, ".indices");
        mScope = GetGeometryScope(header->getMetaData());
        if (mScope == kUnknownScope && mValues.valid()) mScope = GetGeometryScope(mValues.getMetaData());
        if (compound.getPropertyHeader(".indices") && !(mIndices.valid() && IsFourByteIndex(mIndices.getDataType())))
            mValues = IArrayProperty();
    }
    if (mValues.valid() && !(mValues.getDataType() == DataType(kFloat32POD, extent))) mValues = IArrayProperty();
    if (!mValues.valid()) mIndices = IArrayProperty();
}

size_t IGeomParam::getNumSamples() const { return mValues.getNumSamples(); }

bool IGeomParam::countValues(const ISampleSelector& selector, uint64_t& count) const
{
    Dimensions dims;
    count = 0;
    return valid() && mValues.getDimensions(selector, dims, count);
}

bool IGeomParam::countIndices(const ISampleSelector& selector, uint64_t& count) const
{
    if (!isIndexed()) return countValues(selector, count);
    Dimensions dims;
    count = 0;
    return mIndices.getDimensions(selector, dims, count);
}

bool IGeomParam::readValues(const ISampleSelector& selector, float* out, uint64_t count) const
{
    return valid() && mValues.readInto(selector, out, count);
}

bool IGeomParam::getIndices(const ISampleSelector& selector, std::vector<uint32_t>& indices, uint64_t valueCount) const
{
    indices.clear();
    uint64_t count = 0;
    if (!countIndices(selector, count)) return false;
    if (!isIndexed()) {
        indices.resize(size_t(count));
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint32_t(i);
        return count == valueCount;
    }
    indices.resize(size_t(count));
    if (!mIndices.readInto(selector, indices.data(), count)) return false;
    for (uint32_t index : indices)
        if (index >= valueCount) return false;
    return true;
}

bool IGeomParam::readExpanded(const ISampleSelector& selector, float* out, uint64_t count) const
{
    uint64_t values = 0;
    if (!out || !countValues(selector, values)) return false;
    if (!isIndexed()) return values == count && readValues(selector, out, count);
    std::vector<uint32_t> indices;
    if (!getIndices(selector, indices, values) || indices.size() != count) return false;
    std::vector<float> stored(size_t(values) * mExtent);
    if (!readValues(selector, stored.data(), values)) return false;
    for (size_t i = 0; i < indices.size(); ++i)
        std::memcpy(out + i * mExtent, stored.data() + size_t(indices[i]) * mExtent, mExtent * sizeof(float));
    return true;
}

// ---- Geometry schemas --------------------------------------------------------------------------

IGeomSchemaBase::IGeomSchemaBase(const IObject& object, const char* title, const char* defaultName,
                                 std::initializer_list<const char*> topology)
{
    if (!object.valid() || !MatchesSchema(object.getMetaData(), title, defaultName)) return;
    mObject = object;
    mCompound = ICompoundProperty(object.getProperties(), defaultName);
    mPositions = IArrayProperty(mCompound, "P");
    for (const char* name : topology) {
        const PropertyHeader* header = mCompound.getPropertyHeader(name);
        if (header && header->isArray()) mTopologyArrays.emplace_back(mCompound, name);
        if (header && header->isScalar()) mTopologyScalars.emplace_back(mCompound, name);
    }
}

TimeSamplingPtr IGeomSchemaBase::getTimeSampling() const
{
    if (TimeSamplingPtr sampling = mPositions.getTimeSampling()) return sampling;
    return std::make_shared<TimeSampling>();
}

MeshTopologyVariance IGeomSchemaBase::getTopologyVariance() const
{
    if (!AllConstant(mTopologyArrays, mTopologyScalars)) return kHeterogenousTopology;
    return mPositions.isConstant() ? kConstantTopology : kHomogenousTopology;
}

IPolyMeshSchema::IPolyMeshSchema(const IObject& object)
    : IGeomSchemaBase(object, kTitle, kDefaultName, {".faceIndices", ".faceCounts"})
{
    mFaceIndices = IArrayProperty(mCompound, ".faceIndices");
    mFaceCounts = IArrayProperty(mCompound, ".faceCounts");
    mNormals = IGeomParam(mCompound, "N", 3);
    mUVs = IGeomParam(mCompound, "uv", 2);
}

ICurvesSchema::ICurvesSchema(const IObject& object)
    : IGeomSchemaBase(object, kTitle, kDefaultName, {"nVertices", "curveBasisAndType"})
{
}

ISubDSchema::ISubDSchema(const IObject& object)
    : IGeomSchemaBase(object, kTitle, kDefaultName,
                      {".faceIndices", ".faceCounts", ".creaseIndices", ".creaseLengths", ".creaseSharpnesses",
                       ".cornerIndices", ".cornerSharpnesses", ".holes"})
{
}

size_t ISubDSchema::getNumSamples() const
{
    size_t most = 0;
    for (size_t i = 0; i < mCompound.getNumProperties(); ++i) {
        const PropertyHeader& header = mCompound.getPropertyHeader(i);
        if (!header.isCompound() && header.nextSampleIndex > most) most = size_t(header.nextSampleIndex);
    }
    return most;
}

INuPatchSchema::INuPatchSchema(const IObject& object)
    : IGeomSchemaBase(object, kTitle, kDefaultName, {"nu", "nv", "uOrder", "vOrder", "uKnot", "vKnot"})
{
}

// ---- Transforms --------------------------------------------------------------------------------

void XformSample::set(std::vector<uint8_t> ops, std::vector<double> values, bool inherits)
{
    mOps = std::move(ops);
    mValues = std::move(values);
    mInherits = inherits;
}

M44d XformSample::getMatrix() const
{
    M44d result = Identity();
    size_t at = 0;
    for (uint8_t op : mOps) {
        const int channels = ChannelCount(op);
        if (channels < 0 || at + size_t(channels) > mValues.size()) return Identity();
        const double* v = mValues.data() + at;
        at += size_t(channels);
        M44d m = Identity();
        switch (op >> 4) {
        case 0: m[0][0] = v[0], m[1][1] = v[1], m[2][2] = v[2]; break;
        case 1: m[3][0] = v[0], m[3][1] = v[1], m[3][2] = v[2]; break;
        case 2: m = AxisAngle(v[0], v[1], v[2], v[3] / kRadiansToDegrees); break;
        case 3:
            for (int i = 0; i < 16; ++i) m[size_t(i / 4)][size_t(i % 4)] = v[i];
            break;
        case 4: m = AxisAngle(1, 0, 0, v[0] / kRadiansToDegrees); break;
        case 5: m = AxisAngle(0, 1, 0, v[0] / kRadiansToDegrees); break;
        default: m = AxisAngle(0, 0, 1, v[0] / kRadiansToDegrees); break;
        }
        result = Multiply(m, result);
    }
    return result;
}

V3d XformSample::getTranslation() const
{
    const M44d m = getMatrix();
    return {m[3][0], m[3][1], m[3][2]};
}

V3d XformSample::ScaleOf(const M44d& m)
{
    V3d s{RowLength(m, 0), RowLength(m, 1), RowLength(m, 2)};
    // A mirrored matrix keeps a proper rotation: the mirror goes into the scaling.
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (det < 0) s = {-s.x, -s.y, -s.z};
    return s;
}

V3d XformSample::RotationOf(const M44d& m, const V3d& s)
{
    double r[3][3];
    const double scale[3] = {s.x, s.y, s.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = scale[i] != 0.0 ? m[i][j] / scale[i] : 0.0;
    V3d rot;
    rot.x = std::atan2(r[1][2], r[2][2]);
    // Take the X rotation out, then read Y and Z from what is left.
    const double c = std::cos(-rot.x), sn = std::sin(-rot.x);
    double n[2][3];
    for (int j = 0; j < 3; ++j) {
        n[0][j] = r[0][j];
        n[1][j] = c * r[1][j] + sn * r[2][j];
    }
    rot.y = std::atan2(-n[0][2], std::sqrt(n[0][0] * n[0][0] + n[0][1] * n[0][1]));
    rot.z = std::atan2(-n[1][0], n[1][1]);
    return {rot.x * kRadiansToDegrees, rot.y * kRadiansToDegrees, rot.z * kRadiansToDegrees};
}

void XformSample::decompose(V3d& translation, V3d& rotation, V3d& scale) const
{
    const M44d m = getMatrix();
    translation = {m[3][0], m[3][1], m[3][2]};
    scale = ScaleOf(m);
    rotation = RotationOf(m, scale);
}

V3d XformSample::getScale() const { return ScaleOf(getMatrix()); }

double XformSample::getXRotation() const
{
    const M44d m = getMatrix();
    return RotationOf(m, ScaleOf(m)).x;
}

double XformSample::getYRotation() const
{
    const M44d m = getMatrix();
    return RotationOf(m, ScaleOf(m)).y;
}

double XformSample::getZRotation() const
{
    const M44d m = getMatrix();
    return RotationOf(m, ScaleOf(m)).z;
}

IXformSchema::IXformSchema(const IObject& object)
{
    if (!object.valid() || !MatchesSchema(object.getMetaData(), kTitle, kDefaultName)) return;
    mObject = object;
    mCompound = ICompoundProperty(object.getProperties(), kDefaultName);
    auto open = [this](const char* name, IScalarProperty& scalar, IArrayProperty& array) {
        const PropertyHeader* header = mCompound.getPropertyHeader(name);
        if (header && header->isScalar()) scalar = IScalarProperty(mCompound, name);
        if (header && header->isArray()) array = IArrayProperty(mCompound, name);
    };
    open(".ops", mOpsScalar, mOpsArray);
    open(".vals", mValsScalar, mValsArray);
    IArrayProperty unused;
    open(".inherits", mInherits, unused);
}

size_t IXformSchema::getNumSamples() const
{
    if (mValsScalar.valid()) return mValsScalar.getNumSamples();
    if (mValsArray.valid()) return mValsArray.getNumSamples();
    return mInherits.getNumSamples();
}

TimeSamplingPtr IXformSchema::getTimeSampling() const
{
    TimeSamplingPtr sampling = mValsScalar.valid()  ? mValsScalar.getTimeSampling()
                               : mValsArray.valid() ? mValsArray.getTimeSampling()
                                                    : mInherits.getTimeSampling();
    return sampling ? sampling : std::make_shared<TimeSampling>();
}

bool IXformSchema::isConstant() const
{
    return mValsScalar.isConstant() && mValsArray.isConstant() && mInherits.isConstant() && mOpsScalar.isConstant() &&
           mOpsArray.isConstant();
}

bool IXformSchema::get(XformSample& sample, const ISampleSelector& selector) const
{
    sample.set({}, {}, true);
    if (!valid()) return false;
    const TimeSamplingPtr sampling = getTimeSampling();
    const ISampleSelector at(selector.getIndex(sampling, index_t(getNumSamples())));
    std::vector<uint8_t> ops, bytes;
    std::vector<double> values;
    uint64_t count = 0;
    if (mOpsScalar.valid()) {
        if (mOpsScalar.getDataType().getPod() != kUint8POD || !mOpsScalar.getBytes(at, ops)) return false;
    } else if (mOpsArray.valid()) {
        if (mOpsArray.getDataType() != DataType(kUint8POD, 1) || !mOpsArray.getBytes(at, ops, count)) return false;
    }
    if (mValsScalar.valid()) {
        if (mValsScalar.getDataType().getPod() != kFloat64POD || !mValsScalar.getDoubles(at, values)) return false;
    } else if (mValsArray.valid()) {
        if (mValsArray.getDataType() != DataType(kFloat64POD, 1) || !mValsArray.getBytes(at, bytes, count)) return false;
        values.resize(size_t(count));
        if (count) std::memcpy(values.data(), bytes.data(), size_t(count) * 8);
    }
    size_t needed = 0;
    for (uint8_t op : ops) {
        const int channels = ChannelCount(op);
        if (channels < 0) return false;
        needed += size_t(channels);
    }
    if (values.size() < needed) return false;
    bool inherits = true;
    std::vector<uint8_t> flag;
    if (mInherits.valid() && mInherits.getBytes(at, flag) && flag.size() == 1) inherits = flag[0] != 0;
    sample.set(std::move(ops), std::move(values), inherits);
    return true;
}

} // namespace Alembic::AbcGeom
