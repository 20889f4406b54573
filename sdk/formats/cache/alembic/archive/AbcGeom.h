// Geometry schemas of our archive reader: transforms, polygon meshes with their normal and UV
// parameters, and as much of curves, subdivision surfaces and NURBS patches as the import asks
// (sample counts, time sampling, topology variance). A schema object is the object handle plus its
// schema compound; it is invalid when the object's header does not match the schema strictly.
#pragma once

#include "sdk/formats/cache/alembic/archive/Abc.h"

#include <array>
#include <initializer_list>

namespace Alembic::AbcGeom {

using namespace Alembic::Abc;

enum GeometryScope {
    kConstantScope = 0,
    kUniformScope = 1,
    kVaryingScope = 2,
    kVertexScope = 3,
    kFacevaryingScope = 4,
    kUnknownScope = 127
};
// The "geoScope" of the metadata ("con", "uni", "var", "vtx", "fvr"); unknown otherwise.
GeometryScope GetGeometryScope(const MetaData& metaData);

enum MeshTopologyVariance { kConstantTopology, kHomogenousTopology, kHeterogenousTopology };

// A geometry parameter: a plain array property, or a compound of ".vals" and ".indices".
class IGeomParam {
public:
    IGeomParam() = default;
    // Valid only when the values are 32-bit floats of the given extent.
    IGeomParam(const ICompoundProperty& parent, const std::string& name, uint8_t extent);
    bool valid() const { return mValues.valid(); }
    bool isIndexed() const { return mIndices.valid(); }
    const std::string& getName() const { return mName; }
    GeometryScope getScope() const { return mScope; }
    const IArrayProperty& getValueProperty() const { return mValues; }
    const IArrayProperty& getIndexProperty() const { return mIndices; }
    size_t getNumSamples() const;

    // Elements of the values and of the indices (the values' count when not indexed).
    bool countValues(const ISampleSelector& selector, uint64_t& count) const;
    bool countIndices(const ISampleSelector& selector, uint64_t& count) const;
    // The stored values, count x extent floats, when exactly count are stored.
    bool readValues(const ISampleSelector& selector, float* out, uint64_t count) const;
    // The indices (0 .. values-1 when not indexed); false when one names no value.
    bool getIndices(const ISampleSelector& selector, std::vector<uint32_t>& indices, uint64_t valueCount) const;
    // The values expanded through the indices, count x extent floats, when there are count indices.
    bool readExpanded(const ISampleSelector& selector, float* out, uint64_t count) const;

private:
    std::string mName;
    uint8_t mExtent = 0;
    GeometryScope mScope = kUnknownScope;
    IArrayProperty mValues;
    IArrayProperty mIndices;
};

// What every geometry schema shares: the schema compound, its "P" and its topology properties.
class IGeomSchemaBase {
public:
    bool valid() const { return mCompound.valid(); }
    const ICompoundProperty& getCompound() const { return mCompound; }
    const IArrayProperty& getPositionsProperty() const { return mPositions; }
    // The positions' samples and time sampling.
    size_t getNumSamples() const { return mPositions.getNumSamples(); }
    TimeSamplingPtr getTimeSampling() const;
    MeshTopologyVariance getTopologyVariance() const;
    bool isConstant() const { return getTopologyVariance() == kConstantTopology; }

protected:
    IGeomSchemaBase() = default;
    IGeomSchemaBase(const IObject& object, const char* title, const char* defaultName,
                    std::initializer_list<const char*> topology);
    IObject mObject;
    ICompoundProperty mCompound;
    IArrayProperty mPositions;
    std::vector<IArrayProperty> mTopologyArrays;
    std::vector<IScalarProperty> mTopologyScalars;
};

class IPolyMeshSchema : public IGeomSchemaBase {
public:
    static constexpr const char* kTitle = "AbcGeom_PolyMesh_v1";
    static constexpr const char* kDefaultName = ".geom";
    IPolyMeshSchema() = default;
    explicit IPolyMeshSchema(const IObject& object);
    const IArrayProperty& getFaceIndicesProperty() const { return mFaceIndices; }
    const IArrayProperty& getFaceCountsProperty() const { return mFaceCounts; }
    const IGeomParam& getNormalsParam() const { return mNormals; }
    const IGeomParam& getUVsParam() const { return mUVs; }

private:
    IArrayProperty mFaceIndices, mFaceCounts;
    IGeomParam mNormals, mUVs;
};

class ICurvesSchema : public IGeomSchemaBase {
public:
    static constexpr const char* kTitle = "AbcGeom_Curve_v2";
    static constexpr const char* kDefaultName = ".geom";
    ICurvesSchema() = default;
    explicit ICurvesSchema(const IObject& object);
};

class ISubDSchema : public IGeomSchemaBase {
public:
    static constexpr const char* kTitle = "AbcGeom_SubD_v1";
    static constexpr const char* kDefaultName = ".geom";
    ISubDSchema() = default;
    explicit ISubDSchema(const IObject& object);
    // The largest sample count among the schema's own properties.
    size_t getNumSamples() const;
};

class INuPatchSchema : public IGeomSchemaBase {
public:
    static constexpr const char* kTitle = "AbcGeom_NuPatch_v2";
    static constexpr const char* kDefaultName = ".geom";
    INuPatchSchema() = default;
    explicit INuPatchSchema(const IObject& object);
};

// Row-vector 4x4 matrix (points are p * M, the translation is row 3).
using M44d = std::array<std::array<double, 4>, 4>;
struct V3d {
    double x = 0, y = 0, z = 0;
};

// One transform sample: the operation codes (type in the high nibble: 0 scale, 1 translate,
// 2 rotate about an axis, 3 matrix, 4-6 rotate about X, Y, Z) and their channel values.
class XformSample {
public:
    void set(std::vector<uint8_t> ops, std::vector<double> values, bool inherits);
    bool getInheritsXforms() const { return mInherits; }
    size_t getNumOps() const { return mOps.size(); }
    // The operations composed in order, each one's matrix multiplied on the left of what came
    // before, so the last operation applies to points first.
    M44d getMatrix() const;
    V3d getTranslation() const;
    V3d getScale() const;
    // Euler angles (X first) of the matrix without its scaling, in degrees.
    double getXRotation() const;
    double getYRotation() const;
    double getZRotation() const;

    // Translation, Euler rotation in degrees and scaling of one composed matrix.
    void decompose(V3d& translation, V3d& rotation, V3d& scale) const;

private:
    static V3d ScaleOf(const M44d& m);
    static V3d RotationOf(const M44d& m, const V3d& scale);
    std::vector<uint8_t> mOps;
    std::vector<double> mValues;
    bool mInherits = true;
};

class IXformSchema {
public:
    static constexpr const char* kTitle = "AbcGeom_Xform_v3";
    static constexpr const char* kDefaultName = ".xform";
    IXformSchema() = default;
    explicit IXformSchema(const IObject& object);
    bool valid() const { return mCompound.valid(); }
    size_t getNumSamples() const;
    TimeSamplingPtr getTimeSampling() const;
    bool isConstant() const;
    // False (and an identity sample) when the stored operations and values do not fit together.
    bool get(XformSample& sample, const ISampleSelector& selector = ISampleSelector()) const;

private:
    IObject mObject;
    ICompoundProperty mCompound;
    IScalarProperty mOpsScalar, mValsScalar, mInherits;
    IArrayProperty mOpsArray, mValsArray;
};

// An object opened with its schema.
template <class Schema>
class ISchemaObject {
public:
    ISchemaObject() = default;
    explicit ISchemaObject(const IObject& object)
        : mObject(matches(object.getHeader()) ? object : IObject()), mSchema(mObject)
    {
    }
    ISchemaObject(const IObject& parent, const std::string& name) : ISchemaObject(parent.getChild(name)) {}
    static bool matches(const MetaData& metaData, SchemaInterpMatching matching = kStrictMatching)
    {
        return MatchesSchema(metaData, Schema::kTitle, Schema::kDefaultName, matching);
    }
    static bool matches(const ObjectHeader& header, SchemaInterpMatching matching = kStrictMatching)
    {
        return matches(header.getMetaData(), matching);
    }
    bool valid() const { return mObject.valid() && mSchema.valid(); }
    const IObject& getObject() const { return mObject; }
    const Schema& getSchema() const { return mSchema; }

private:
    IObject mObject;
    Schema mSchema;
};

using IXform = ISchemaObject<IXformSchema>;
using IPolyMesh = ISchemaObject<IPolyMeshSchema>;
using ICurves = ISchemaObject<ICurvesSchema>;
using ISubD = ISchemaObject<ISubDSchema>;
using INuPatch = ISchemaObject<INuPatchSchema>;

} // namespace Alembic::AbcGeom
