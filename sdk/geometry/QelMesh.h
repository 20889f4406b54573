// QelMesh: the polygon mesh. Polygons are {start, size, group} records over one flat array of
// control-point indices (the polygon vertices), built in order, so polygon i starts where i - 1
// ends. An optional edge array holds, per edge, the polygon vertex where the edge starts (it runs
// to the next corner of that polygon); each unordered control-point pair is named once.
// Polygon-vertex values are not checked while building; every operation that indexes an array
// with them (normals, tangents, the edge lookup) validates them first and fails on a bad mesh.
// The edge lookup, the polygon-vertex edge map and the edge end cache are snapshots of the
// topology taken by their Begin operation; end them before changing polygons or edges.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/geometry/QelGeometry.h"

#include <cstdint>

struct QelVector2;
struct QelVector4;
class QelLayerElement;
class QelLayerElementUV;

struct QelMeshPolygon {
    int start;
    int size;
    int group;
};

// Items then offsets; filled by QelMesh::BuildEdgePolygonMaps.
struct QelMeshComponentMap {
    QelArray<int> items;
    QelArray<int> offsets;
};

// Per-corner tangents and binormals of one triangle (positions, normals and UVs in).
void QelComputeTriangleTangents(const QelVector4 positions[3], const QelVector4 normals[3], const QelVector2 uvs[3],
                                QelVector4 tangents[3], QelVector4 binormals[3]);

class QelMesh : public QelGeometry {
public:
    static QelClassId ClassId;

    static QelMesh* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelMesh* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    QelObject& Copy(const QelObject& other) override;
    void Compact() override;
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;
    // Drops control points, layers and the source topology; polygons and edges stay.
    void ContentClear() override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::Mesh; }

    // Releases all topology, control points, layers and auxiliary structures.
    void Reset();

    // ---- Polygons ----
    void BeginPolygon(int material = -1, int texture = -1, int group = -1, bool legacy = true);
    // textures is indexed by channel number; entries 14..30 are read.
    void BeginPolygonExt(int material, const int* textures);
    void AddPolygon(int controlPoint, int uv = -1);
    void EndPolygon() {}
    // Appends polygonCount polygons (group -1) of sizes[i] corners each, their corners in order in
    // corners, with what BeginPolygon(material) and AddPolygon make of them one by one. False, with
    // nothing added, for a negative count or size, or when memory runs out.
    bool AppendPolygons(const int* sizes, int polygonCount, const int* corners, int material);
    // Room for this many polygons and polygon vertices in all, for a builder that knows its counts.
    bool ReservePolygons(int polygonCount, int polygonVertexCount);
    // The polygons in one go, for a builder that knows them all: polygonCount polygons (group -1),
    // polygon i of sizeOf(i) corners, polygonVertexCount corners in all. Gives the polygon-vertex
    // array to fill in polygon order (values unchecked, as AddPolygon's); null, with no polygons,
    // when either count is not positive, a size is negative, the sizes do not add up or memory
    // runs out.
    template <typename SizeOf> int* InitPolygons(int polygonCount, int polygonVertexCount, SizeOf sizeOf);

    int GetPolygonCount() const { return mPolygons.GetCount(); }
    int GetPolygonVertexCount() const { return mPolygonVertices.GetCount(); }
    int GetPolygonSize(int p) const;
    int GetPolygonVertex(int p, int v) const;
    int GetPolygonStart(int p) const;
    int GetPolygonGroup(int p) const;
    // Null when there is no storage; valid until the topology changes.
    int* GetPolygonVertices() const;
    bool IsTriangleMesh() const;
    // The polygon records and the polygon-vertex array as they stand.
    const QelArray<QelMeshPolygon>& GetPolygonArray() const { return mPolygons; }
    const QelArray<int>& GetPolygonVertexArray() const { return mPolygonVertices; }
    // Empties the polygon and polygon-vertex arrays; control points, edges and layers stay.
    void ClearPolygons();
    // True when the polygons are contiguous, cover the polygon-vertex array exactly and every
    // polygon vertex names a control point. firstBad (optional) gets the first bad polygon
    // vertex, or -1 (the polygon-vertex count when only the polygon records are inconsistent).
    bool ValidatePolygonVertices(int* firstBad = nullptr) const;

    // The source topology recorded by triangulation (kept and released here, never read).
    void SetSourceTopology(const QelArray<QelMeshPolygon>* polygons, const QelArray<int>* vertices, int controlPointCount);
    const QelArray<QelMeshPolygon>* GetSourcePolygons() const { return mSourcePolygons; }
    const QelArray<int>* GetSourcePolygonVertices() const { return mSourcePolygonVertices; }
    int GetSourceControlPointCount() const { return mSourceControlPointCount; }

    // ---- Subdivision settings ----
    int GetSmoothness() const { return mSmoothness; }
    void SetSmoothness(int value) { mSmoothness = value; }
    int GetPreviewDivisionLevels() const { return mPreviewDivisionLevels; }
    void SetPreviewDivisionLevels(int value) { mPreviewDivisionLevels = value < 0 ? 0 : value; }
    int GetRenderDivisionLevels() const { return mRenderDivisionLevels; }
    void SetRenderDivisionLevels(int value) { mRenderDivisionLevels = value < 0 ? 0 : value; }
    bool GetDisplaySubdivisions() const { return mDisplaySubdivisions; }
    void SetDisplaySubdivisions(bool value) { mDisplaySubdivisions = value; }
    int GetBoundaryRule() const { return mBoundaryRule; }
    void SetBoundaryRule(int value) { mBoundaryRule = value; }
    bool GetPreserveBorders() const { return mPreserveBorders; }
    void SetPreserveBorders(bool value) { mPreserveBorders = value; }
    bool GetPreserveHardEdges() const { return mPreserveHardEdges; }
    void SetPreserveHardEdges(bool value) { mPreserveHardEdges = value; }
    bool GetPropagateEdgeHardness() const { return mPropagateEdgeHardness; }
    void SetPropagateEdgeHardness(bool value) { mPropagateEdgeHardness = value; }

    // ---- Edges ----
    int GetEdgePolygon(int edge) const;
    int GetEdgeCount() const { return mEdges.GetCount(); }
    // Negative counts are refused; 0 releases the storage; new items are 0.
    void SetEdgeCount(int count);
    int GetEdgeStart(int edge) const;
    void SetEdgeStart(int edge, int polygonVertex);
    // False (and no edges) when a polygon vertex names no control point.
    bool BuildEdges();
    int FindEdge(int a, int b, bool& reversed, int limit = -1) const;
    int GetEdgeOfPolygonVertex(int p, int v) const;
    // -1 and -1 for an edge outside the array or one whose start is not a polygon vertex.
    void GetEdgeEndpoints(int edge, int& start, int& end) const;
    void BeginEdgeEndpointCache();
    void EndEdgeEndpointCache();
    bool IsEdgeEndpointCacheActive() const { return mEdgeEndCacheActive; }
    // Stays inactive when a polygon vertex names no control point or memory runs out.
    void BeginEdgeLookup();
    void EndEdgeLookup();
    bool IsEdgeLookupActive() const { return mEdgeLookupActive; }
    void BeginPolygonVertexEdgeMap();
    void EndPolygonVertexEdgeMap();
    // Results: the edge index, -1 on failure, -2 when the edge already exists.
    int SetEdge(int edge, int a, int b, bool checkExisting, int limit = -1);
    int AppendEdge(int a, int b, bool checkExisting);
    int AppendEdgeOfPolygonVertex(int p, int v);
    bool SetEdgeOfPolygonVertex(int edge, int p, int v);
    // Edges whose start is not a polygon vertex, or whose pair an earlier edge already names,
    // get no polygons; no polygon receives more edges than it has corners.
    void BuildEdgePolygonMaps(QelMeshComponentMap& edgeToPolygons, QelMeshComponentMap& polygonToEdges);

    // ---- Normals and tangents ----
    bool GenerateNormals(bool overwrite = false, bool byControlPoint = false, bool clockwise = false);
    bool CheckCounterClockwiseNormals();
    bool GenerateTangents(const char* uvSetName, bool overwrite = false);
    bool GenerateTangents(int uvLayerIndex, bool overwrite = false);
    bool GenerateTangentsForAllUVSets(bool overwrite = false);
    bool GenerateTangentsForElement(QelLayerElementUV* uvElement, int layerIndex, bool overwrite = false);
    bool ResolveElementIndex(QelLayerElement* element, int p, int v, int& index) const;
    bool GetPolygonVertexNormal(int p, int v, QelVector4& normal) const;
    bool GetPolygonVertexNormals(QelArray<QelVector4>& normals) const;
    bool GetPolygonVertexUV(int p, int v, const char* uvSetName, QelVector2& uv, bool& unmapped) const;
    bool GetPolygonVertexUVs(const char* uvSetName, QelArray<QelVector2>& uvs,
                             QelArray<int>* unmappedPolygonVertices = nullptr) const;

    // ---- Layer data ----
    void InitMaterialIndices(int mapping);
    void InitTextureIndices(int mapping, int channel);
    void InitElementIndices(QelLayerElement* element, int mapping);
    void InitTextureUV(int mapping, int channel = 14);
    void InitTextureUVCount(int count, int channel = 14);
    void AddTextureUV(const QelVector2& uv, int channel = 14);
    int GetTextureUVCount(int channel = 14) const;
    int GetTextureUVIndex(int p, int v, int channel = 14) const;
    void SetTextureUVIndex(int p, int v, int uvIndex, int channel = 14);
    bool GetTextureUV(QelLayerElementArray** array, int channel = 14) const;
    bool GetMaterialIndices(QelLayerElementArray** array) const;
    bool GetTextureIndices(QelLayerElementArray** array, int channel) const;
    int GetUVLayerCount() const;
    QelArray<int>& GetUVChannels(QelArray<int>& channels, int layerIndex = 0) const;
    // 0 without layer 0 or its smoothing element.
    int GetSmoothingIndexCount() const;

    double GetEdgeCrease(int edge) const;
    bool GetEdgeCreases(QelLayerElementArray** array) const;
    bool SetEdgeCrease(int edge, double value);
    bool SetEdgeCreases(const QelArray<double>* values);
    double GetVertexCrease(int controlPoint) const;
    bool GetVertexCreases(QelLayerElementArray** array) const;
    bool SetVertexCrease(int controlPoint, double value);
    bool SetVertexCreases(const QelArray<double>* values);
    bool GetPolygonHole(int p) const;
    bool GetPolygonHoles(QelLayerElementArray** array) const;
    bool SetPolygonHole(int p, bool hole);
    bool SetPolygonHoles(const QelArray<bool>* values);

    // ---- Removal ----
    int RemovePolygon(int p);
    // Removes the listed polygons (any order, repeats and bad indices ignored) in one pass, with
    // the result of removing them one by one from the last to the first; the number removed.
    int RemovePolygons(const QelArray<int>& polygons);
    int RemoveEdges(const QelArray<int>& edges);
    bool FindBadPolygons(QelArray<int>& polygons, bool stopAtFirst) const;
    bool HasBadPolygons() const;
    int RemoveBadPolygons();

    // ---- Whole-mesh utilities ----
    // Gives every polygon corner a control point of its own: layer 0's normals and the channel's
    // UVs become per control point, skin clusters and blend-shape targets follow the new points,
    // corners without an edge get one. False (nothing changed) without layer 0 or control points.
    bool SplitSharedControlPoints(int channel = 14);
    // Map item k: the point k merges into (k itself when it stays); a point joins the last earlier
    // point within 1e-4 of it, taking that point's target. True when any two points are that close.
    bool FindCoincidentControlPoints(QelArray<int>& map, void* unused = nullptr) const;
    // Undoes a split by a merge map: polygon vertices, edges, skin clusters and targets are renumbered
    // onto the points that stay, by-control-point normals and UVs of layer 0 become per polygon
    // vertex. Map entries that are missing, out of range or aim at a point that moves itself leave
    // their point in place. Does nothing when layer 0 has no normal element.
    void MergeControlPoints(const QelArray<int>& map);
    // "TestMesh": eight points at the origin and the six quads of a cube; no container.
    static QelMesh* CreateTestCube(QelManager* manager);
    // Diagnostic walks over the edge queries; what they find is discarded.
    bool WalkEdges() const;
    void CompareEdges(const QelMesh* other) const;

protected:
    QelMesh(QelManager* manager, const char* name) : QelGeometry(manager, name) {}
    ~QelMesh() override;

private:
    // The layer-0 material (and, legacy, texture) indices of the polygons from first to the last,
    // as each BeginPolygon stores them.
    void IndexNewPolygons(int first, int material, int texture, bool legacy);

    struct CornerPair {
        int polygon;
        int corner;
    };
    using EndpointSet = QelRedBlackTree<int>;

    // An unordered control-point pair as one sortable key.
    static uint64_t PairKey(int a, int b)
    {
        const uint32_t low = uint32_t(a < b ? a : b);
        const uint32_t high = uint32_t(a < b ? b : a);
        return (uint64_t(high) << 32) | low;
    }

    // The control point of the corner after (or before) polygon vertex pv of polygon p.
    int NextVertexOf(int p, int pv) const;
    int PolygonOfVertex(int pv) const;
    void ReleaseSourceTopology();
    void ReleaseEdgeLookup();
    // Runs the edge generation; record(start polygon vertex, edge number) for each new edge.
    template <typename Record> bool GenerateEdges(Record record) const;
    // Builds the end-point sets from the edge array on first need (SetEdge).
    bool EnsureEndpointSets();
    bool InsertEndpoint(int from, int to);
    bool EndpointSetHas(int from, int to) const;
    // Edge-lookup scan shared by GetEdgeOfPolygonVertex and SetEdge: the polygon vertex where
    // the a-b edge starts and whether it runs from b (prev match); -1 when no corner matches.
    int LookupEdgeStart(int a, int b, bool& fromB) const;
    bool GenerateTangentsInto(QelLayerElementUV* uvElement, int layerIndex);

    // The arrays of the edge lookup and of the end cache. Few meshes ever begin either, so they
    // live apart, made on first need and kept until the mesh goes.
    struct EdgeTables {
        QelArray<CornerPair> cornerPairs;
        QelArray<int> cornerOffsets;
        QelArray<int> cornerCounts;
        // Null slots are empty sets; the sets are built from the edges on first need.
        QelArray<EndpointSet*> endpointSets;
        bool endpointSetsBuilt = false;
        QelArray<int> polygonVertexEdgeMap;
        QelArray<int> edgeEndCache;
    };
    // Made when missing; null when out of memory.
    EdgeTables* MakeEdgeTables();
    // As they stand: all empty while none were made.
    const EdgeTables& Tables() const;

    QelArray<QelMeshPolygon> mPolygons;
    QelArray<int> mPolygonVertices;
    QelArray<int> mEdges;
    QelArray<QelMeshPolygon>* mSourcePolygons = nullptr;
    QelArray<int>* mSourcePolygonVertices = nullptr;
    int mSourceControlPointCount = 0;
    int mSmoothness = 0;
    int mPreviewDivisionLevels = 0;
    int mRenderDivisionLevels = 0;
    bool mDisplaySubdivisions = false;
    int mBoundaryRule = 0;
    bool mPreserveBorders = false;
    bool mPreserveHardEdges = false;
    bool mPropagateEdgeHardness = false;
    bool mEdgeLookupActive = false;
    bool mEdgeEndCacheActive = false;
    // Owned; null until an edge lookup or end cache first begins.
    EdgeTables* mEdgeTables = nullptr;
};

template <typename SizeOf> int* QelMesh::InitPolygons(int polygonCount, int polygonVertexCount, SizeOf sizeOf)
{
    ClearPolygons();
    if (polygonCount <= 0 || polygonVertexCount <= 0 || !mPolygons.Resize(polygonCount)) return nullptr;
    QelMeshPolygon* polygons = mPolygons.GetArray();
    int64_t start = 0;
    for (int i = 0; i < polygonCount; ++i) {
        const int size = sizeOf(i);
        if (size < 0 || start + size > polygonVertexCount) {
            mPolygons.Clear();
            return nullptr;
        }
        polygons[i] = QelMeshPolygon{int(start), size, -1};
        start += size;
    }
    if (start != polygonVertexCount || !mPolygonVertices.Resize(polygonVertexCount)) {
        mPolygons.Clear();
        return nullptr;
    }
    return mPolygonVertices.GetArray();
}

// Diagnostics on a test cube made and destroyed inside each call.
void QelMeshCheckEdgeQueries(QelManager* manager);
void QelMeshCheckSplit(QelManager* manager);
void QelMeshCheckMerge(QelManager* manager);
void QelMeshCheckEdgeSmoothing(QelManager* manager);
