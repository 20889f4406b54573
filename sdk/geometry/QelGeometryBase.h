// QelGeometryBase: a layer container with control points, the bounding-box and render-flag
// properties, and operations on layer elements across all layers. Control points are
// QelVector4 (w carried along, ignored by the box). Counts and indices are checked before
// anything is sized: a negative count or one whose storage would exceed kMaxControlPoints is
// refused (status 3 or 2 where a status is given) and the points stay as they were.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayerContainer.h"

class QelLayerElement;
class QelLayerElementArray;
class QelLayerElementUV;
class QelStatus;
class QelStringList;

class QelGeometryBase : public QelLayerContainer {
public:
    static QelClassId ClassId;
    // 32 bytes per point: the largest count whose byte size still fits an int.
    static constexpr int kMaxControlPoints = 0x7fffffff / 32;

    static QelGeometryBase* Create(QelManager* manager, const char* name);
    static QelGeometryBase* Create(QelObject* object, const char* name);
    static QelGeometryBase* CreateInContainer(QelObject* container, const char* name)
    {
        return Create(container, name);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    QelObject& Copy(const QelObject& other) override;
    bool ContentWriteTo(QelStream& stream) const override;
    bool ContentReadFrom(const QelStream& stream) override;
    void Compact() override;
    void ConstructProperties(bool first) override;
    void ContentClear() override;

    // Control points. The bool results say whether the request was carried out.
    // Frees the points, then n zero points (count and capacity n).
    virtual bool InitControlPoints(int count, QelStatus* status = nullptr);
    // Point index becomes the position; the array grows to index + 1 first when needed.
    virtual bool SetControlPointAt(const QelVector4& position, int index, QelStatus* status = nullptr);
    // Nothing without layer 0; else the position and, with a normal element, the normal.
    virtual void SetControlPointAt(const QelVector4& position, const QelVector4& normal, int index,
                                   bool indexToDirect = false);
    // The zero vector outside 0..count-1.
    virtual QelVector4 GetControlPointAt(int index) const;
    // Result of the array write; 0 without layer 0, its normal element, or for a bad index.
    virtual int SetControlPointNormalAt(const QelVector4& normal, int index, bool indexToDirect = false);
    virtual int GetControlPointsCount() const { return mControlPoints.GetCount(); }
    // Null when there are none.
    virtual QelVector4* GetControlPoints() const;
    // Keeps the first points, new ones zero (count and capacity n).
    virtual bool SetControlPointCount(int count, QelStatus* status = nullptr);
    virtual int GetMemorySize() const;

    // Normals, tangents, binormals.
    void InitNormals(int count = 0);
    void InitNormals(const QelGeometryBase* other);
    void InitTangents(int count = 0, int layerIndex = 0, const char* name = "");
    void InitTangents(const QelGeometryBase* other, int layerIndex = 0);
    void InitBinormals(int count = 0, int layerIndex = 0, const char* name = "");
    void InitBinormals(const QelGeometryBase* other, int layerIndex = 0);
    bool GetNormals(QelLayerElementArray** array) const;
    bool GetNormalsIndices(QelLayerElementArray** array) const;
    bool GetTangents(QelLayerElementArray** array, int layerIndex = 0) const;
    bool GetTangentsIndices(QelLayerElementArray** array, int layerIndex = 0) const;
    bool GetBinormals(QelLayerElementArray** array, int layerIndex = 0) const;
    bool GetBinormalsIndices(QelLayerElementArray** array, int layerIndex = 0) const;

    // Elements of one type across layers (UV slots for channels; types 1..13).
    QelLayerElement* CreateElement(int type);
    bool RemoveElement(int type, QelLayerElement* element);
    QelLayerElement* GetElement(int type, int n = 0) const;
    int GetElementCount(int type) const;

    QelLayerElement* CreateElementNormal() { return CreateElement(1); }
    QelLayerElement* CreateElementBinormal() { return CreateElement(2); }
    QelLayerElement* CreateElementTangent() { return CreateElement(3); }
    QelLayerElement* CreateElementMaterial() { return CreateElement(4); }
    QelLayerElement* CreateElementPolygonGroup() { return CreateElement(5); }
    QelLayerElement* CreateElementVertexColor() { return CreateElement(7); }
    QelLayerElement* CreateElementSmoothing() { return CreateElement(8); }
    QelLayerElement* CreateElementVertexCrease() { return CreateElement(9); }
    QelLayerElement* CreateElementEdgeCrease() { return CreateElement(10); }
    QelLayerElement* CreateElementHole() { return CreateElement(11); }
    // Creates no element: appends one empty layer and returns null.
    QelLayerElement* CreateElementUserData();
    QelLayerElement* CreateElementVisibility() { return CreateElement(13); }
#define QEL_GEOMETRY_ELEMENT_FAMILY(Name, type)                                                     \
    bool RemoveElement##Name(QelLayerElement* element) { return RemoveElement(type, element); }   \
    QelLayerElement* GetElement##Name(int n = 0) const { return GetElement(type, n); }              \
    int GetElement##Name##Count() const { return GetElementCount(type); }
    QEL_GEOMETRY_ELEMENT_FAMILY(Normal, 1)
    QEL_GEOMETRY_ELEMENT_FAMILY(Binormal, 2)
    QEL_GEOMETRY_ELEMENT_FAMILY(Tangent, 3)
    QEL_GEOMETRY_ELEMENT_FAMILY(Material, 4)
    QEL_GEOMETRY_ELEMENT_FAMILY(PolygonGroup, 5)
    QEL_GEOMETRY_ELEMENT_FAMILY(VertexColor, 7)
    QEL_GEOMETRY_ELEMENT_FAMILY(Smoothing, 8)
    QEL_GEOMETRY_ELEMENT_FAMILY(VertexCrease, 9)
    QEL_GEOMETRY_ELEMENT_FAMILY(EdgeCrease, 10)
    QEL_GEOMETRY_ELEMENT_FAMILY(Hole, 11)
    QEL_GEOMETRY_ELEMENT_FAMILY(UserData, 12)
    QEL_GEOMETRY_ELEMENT_FAMILY(Visibility, 13)
#undef QEL_GEOMETRY_ELEMENT_FAMILY

    // UV sets.
    QelLayerElementUV* CreateElementUV(const char* name, int channel = 14);
    bool RemoveElementUV(QelLayerElementUV* element);
    QelLayerElementUV* GetElementUV(int n = 0, int channel = 0) const;
    int GetElementUVCount(int channel = 0) const;
    QelLayerElementUV* GetElementUV(const char* name) const;
    void GetUVSetNames(QelStringList& names) const;

    // Writes "BBoxMin" and "BBoxMax" from the control points (both zero without points).
    void ComputeBBox();

    QelProperty PrimaryVisibility;
    QelProperty CastShadow;
    QelProperty ReceiveShadow;
    QelProperty BBoxMin;
    QelProperty BBoxMax;

protected:
    QelGeometryBase(QelManager* manager, const char* name) : QelLayerContainer(manager, name) {}
    ~QelGeometryBase() override;

private:
    bool SizeControlPoints(int count, bool keep, QelStatus* status);
    void InitVectorElement(int type, int count, int layerIndex, const char* name);
    void InitVectorElement(int type, const QelGeometryBase* other, int layerIndex);
    bool GetVectorArray(int type, int layerIndex, bool indices, QelLayerElementArray** array) const;

    QelArray<QelVector4> mControlPoints;
};
