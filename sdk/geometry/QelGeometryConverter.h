// QelGeometryConverter: the service object that reshapes the geometry of a loaded scene: node
// attributes into triangle meshes, meshes split per material or merged, a far-off scene moved back
// near the origin, control points of one mesh expressed through another's, and smoothing converted
// between edge flags and smoothing groups. It holds only the manager in which it creates objects;
// operations keep no state between calls and report only by a false or null result (objects made
// before a failure stay with the manager). Everything runs on the caller's thread, unlocked.
// Replace flags: off keeps the old attribute beside the new one, on detaches and destroys it; the
// new attribute is connected to every node that held the old one and becomes its default.
#pragma once

#include "sdk/core/QelArray.h"

enum class QelAttributeType : int;
class QelCluster;
class QelGeometry;
class QelGeometryBase;
class QelLayerElement;
class QelLayerElementUserData;
class QelManager;
class QelMesh;
class QelNode;
class QelNodeAttribute;
class QelNurbs;
class QelNurbsCurve;
class QelNurbsSurface;
class QelPatch;
class QelScene;
class QelSkin;
class QelSurfaceEvaluator;
class QelWeightedMapping;
struct QelConverterElementPairs;
struct QelSplitBucket;
struct QelSplitElementPlan;
struct QelSplitVertexRecord;
struct QelVector4;

class QelGeometryConverter {
public:
    explicit QelGeometryConverter(QelManager* manager) : mManager(manager) {}
    ~QelGeometryConverter() = default;
    QelGeometryConverter(const QelGeometryConverter&) = delete;
    QelGeometryConverter& operator=(const QelGeometryConverter&) = delete;

    QelManager* GetManager() const { return mManager; }

    // ---- Triangulation ----
    // Every node attribute that is a scene member on entry, in member order, through Triangulate.
    // With replace, an attribute left unconverted that lost destinations during the run and is now
    // held by nothing is destroyed (the targets of a replaced mesh's blend shapes). False when some
    // conversion failed. skippedPolygons (optional) is increased as TriangulateMesh says.
    bool TriangulateScene(QelScene* scene, bool replace, bool strip, int* skippedPolygons = nullptr);
    // Meshes that are not all triangles become triangle meshes (strip picks the fixed strip order),
    // NURBS, NURBS surfaces and patches are tessellated; other attribute types and triangle meshes
    // come back unchanged. The new attribute replaces the
    // old on its nodes as the replace flag says. Null when a conversion failed (nodes untouched).
    QelNodeAttribute* Triangulate(QelNodeAttribute* attribute, bool replace, bool strip,
                                  int* skippedPolygons = nullptr);
    // Blend-shape channel animation of old carried to new, stack by stack and layer by layer:
    // animated channels get a copy of the curve, the others the old static "DeformPercent".
    void TransferBlendShapeAnimation(QelScene* scene, QelGeometry* oldGeometry, QelGeometry* newGeometry);
    // Destroys the geometry's blend shapes and channels with their curve nodes; with destroyCurves
    // also each curve that nothing else uses afterwards.
    void RemoveBlendShapes(QelGeometry* geometry, bool destroyCurves);
    // A new unconnected triangle mesh from a polygon mesh, every element value following its
    // polygon vertex. Polygons of four or more corners go through the constrained triangulator on
    // their dominant plane; its answer is kept only when it is at most n - 2 triangles of the
    // polygon's corners that cover the polygon's area on its best plane, else (and when it fails)
    // the polygon takes the fixed strip order and counts in skippedPolygons (optional), as do the
    // polygons of fewer than three corners, which are dropped. Polygons whose corners lie on one
    // line give no triangle. The edge array is rebuilt. Null only for a null mesh.
    QelMesh* TriangulateMesh(QelMesh* mesh, int* skippedPolygons = nullptr);
    // The same with the fixed strip order for every polygon; the edge array is remapped onto the
    // new polygon vertices and the interior diagonals are appended. Only polygons of fewer than
    // three corners count in skippedPolygons.
    QelMesh* TriangulateMeshByStrip(QelMesh* mesh, int* skippedPolygons = nullptr);

    // ---- Smoothing ----
    // The layer argument counts only the layers that hold a smoothing element. Both need a
    // direct-reference element; false, nothing changed, otherwise (and when 32 groups do not
    // suffice).
    bool EdgeSmoothingToSmoothingGroups(QelMesh* mesh, int layer);
    bool SmoothingGroupsToEdgeSmoothing(QelMesh* mesh, int layer);

    // ---- Split, merge, re-centre ----
    bool SplitSceneMeshesByMaterial(QelScene* scene, bool replace);
    // One mesh per used material of the mesh's first node ("<node>_Material<k>"), holding only its
    // polygons, its control points renumbered in order of first use, the matching element values,
    // and the skins and blend shapes rebuilt for them. True without change for fewer than two
    // buckets or without a by-polygon material element.
    bool SplitMeshByMaterial(QelMesh* mesh, bool replace);
    // The nodes' meshes in world space under a new node of the scene; null for an empty list or a
    // node without mesh (the new node then stays).
    QelNode* MergeNodeMeshes(const QelArray<QelNode*>& nodes, const char* nodeName, QelScene* scene);
    // Puts the root's children under "Re-center Root Node", translated so that the centre of the
    // shown nodes' box comes to the origin, when that centre lies at least threshold away.
    bool RecenterScene(QelScene* scene, double threshold);

    // ---- Tessellation ----
    // A triangle mesh sampled on the surface's grid (steps per control-point interval): points,
    // per-point normals, per-cell UVs, blend-shape targets sampled on the same grid and the skin
    // carried through the evaluation's weights. Null for a null source and for one that cannot be
    // sampled (too few points, steps below 1, NURBS orders above 4, or a grid past the limit).
    QelMesh* TessellatePatch(QelPatch* patch);
    QelMesh* TessellateNurbs(QelNurbs* nurbs);
    // A mesh of the node's NURBS or patch at steps times the multiplier, added beside it (the
    // default attribute stays) and linked to it by a geometry weighted map; the deformers follow.
    bool AddTessellatedMesh(QelNode* node, int multiplier);
    // Adds the mesh to the node and, with a mapping, a weighted map from the source to it (and,
    // with transfer, the source's deformers through it). False for a source the node does not
    // hold, a mesh it already holds or a refused connection.
    bool AttachTessellation(QelNode* node, QelGeometry* source, QelMesh* mesh, const QelWeightedMapping* mapping,
                            bool transfer);
    // Skin, blend shapes and their animation from the source to the destination through the
    // destination's weighted map, when both are the node's and the map joins them.
    bool TransferDeformersThroughMap(QelNode* node, QelGeometry* source, QelGeometry* destination);
    // The destination's skins replaced by the source's first skin with clusters re-weighted through
    // the mapping (whose destination side is normalised in place).
    void MapSkin(QelGeometry* source, QelGeometry* destination, QelWeightedMapping* mapping);
    // Each source target carried over: destination point l = sum of w x target point m over the
    // mapping's destination entries (m, w) of l.
    void MapBlendShapes(QelGeometry* source, QelGeometry* destination, const QelWeightedMapping* mapping);
    QelMesh* CreateMeshLike(QelGeometry* geometry);
    // Fourth components set to 1: of every control point; of every normal of the first layer that
    // has normals.
    void ResetControlPointWeights(QelGeometryBase* geometry);
    void ResetNormalWeights(QelGeometryBase* geometry);

    // ---- Patches, NURBS and NURBS surfaces ----
    // A NURBS named like the surface: U and V exchanged unless the surface flips its normals;
    // every weight 1.
    QelNurbs* NurbsSurfaceToNurbs(QelNurbsSurface* surface);
    // A NURBS surface named like the NURBS, U and V always exchanged, weights kept.
    QelNurbsSurface* NurbsToNurbsSurface(QelNurbs* nurbs);
    // Null for a patch type other than "Bezier", "BSpline" or "Linear".
    QelNurbs* CreateNurbsFromPatch(QelPatch* patch);
    QelNurbsSurface* CreateNurbsSurfaceFromPatch(QelPatch* patch);
    QelNurbs* PatchToNurbs(QelPatch* patch);
    QelNurbsSurface* PatchToNurbsSurface(QelPatch* patch);
    // Unconnected copies: swapUV exchanges U and V, swapClusters transposes the first skin's
    // indices; with either, the blend-shape targets are transposed (and a surface's 2D curves get
    // x and y exchanged).
    QelNurbs* SwapNurbsUV(QelNurbs* nurbs, bool swapUV, bool swapClusters);
    QelNurbsSurface* SwapNurbsSurfaceUV(QelNurbsSurface* surface, bool swapUV, bool swapClusters);
    // The node's geometry of the named kind replaced, on every node sharing it, by the converted
    // one; false for another kind or a failed conversion.
    bool ConvertNodePatchToNurbs(QelNode* node);
    bool ConvertNodePatchToNurbsSurface(QelNode* node);
    bool ConvertNodeNurbsToNurbsSurface(QelNode* node);
    bool ConvertNodeNurbsSurfaceToNurbs(QelNode* node);
    // Blend-shape animation carried over, then ReplaceNodeAttribute; false without geometry.
    bool ReplaceNodeGeometry(QelNode* node, QelGeometry* geometry);
    // The node's default attribute replaced on every node that holds it, then destroyed.
    void ReplaceNodeAttribute(QelNode* node, QelNodeAttribute* attribute);
    // Target points and target normals whose fourth component is 0 or less get 1.
    void RepairShapeAndNormalWeights(QelGeometry* geometry);
    // In place: point (column j, row i) of the uCount-wide result is the old point (column i,
    // row j) of the vCount-wide grid. Nothing unless the geometry holds uCount x vCount points.
    void TransposeControlPoints(QelGeometryBase* geometry, int uCount, int vCount);
    void CopyNurbsSurfaceToNurbs(QelNurbs* nurbs, QelNurbsSurface* surface);
    void CopyNurbsToNurbsSurface(QelNurbsSurface* surface, QelNurbs* nurbs);
    // x and y exchanged on a 2D curve; false in every case.
    bool SwapCurveXY(QelNurbsCurve* curve);

    // ---- Control-point mapping ----
    // Each destination point, cast along its layer-0 normal, takes the barycentric weights of the
    // first source triangle (in polygon order) the line crosses; points without a hit borrow from
    // their polygon neighbours (in proportion to their distance). False without points or
    // normals, when the search meets a polygon that is not a triangle, or when the mapping's
    // destination side was not sized to the destination's control points.
    bool MapMeshControlPoints(QelMesh* source, QelMesh* destination, QelWeightedMapping* mapping);

    // ---- Geometry-to-mesh mapping ----
    // The mapping filled from a mesh (normal lines), a NURBS surface (the basis at each mesh
    // point's diffuse UV), or a NURBS or patch taken as a surface; then the skin and blend shapes
    // are mapped through it. False for other kinds or when the mapping could not be filled.
    bool MapGeometryToMesh(QelGeometry* source, QelMesh* mesh, QelWeightedMapping* mapping, bool rescale);
    bool MapPatchToMesh(QelPatch* patch, QelMesh* mesh, QelWeightedMapping* mapping, bool rescale);
    // Each mesh point once, from the first of its corners with a new UV index: (u, v), stretched
    // over the knot domain with rescale, exchanged with swap; window places past an open border
    // are dropped, past a closed one wrapped. True when the mapping has one destination element
    // per mesh point.
    bool MapNurbsSurfaceToMesh(QelNurbsSurface* surface, QelMesh* mesh, QelWeightedMapping* mapping, bool rescale,
                               bool swap);
    // Every cluster's (index, weight) pairs, cluster c on the source side.
    void AddClustersToMapping(QelSkin* skin, QelWeightedMapping* mapping);

    // ---- Mesh vertices and smoothing ----
    // One control point per polygon vertex, so that corner normals become point normals; targets
    // and skin clusters follow. False, nothing changed, unless the first normal element (and each
    // target's) has one entry per polygon vertex and every target one point per mesh point.
    bool UnshareVerticesForNormals(QelMesh* mesh);
    // A by-edge smoothing element from the normals: smooth where both sides of an edge meet with
    // equal normals (every edge smooth for normals by control point). False for normals of another
    // mapping or of index reference.
    bool NormalsToEdgeSmoothing(QelMesh* mesh);
    // The geometry's points become one per polygon vertex of the mesh: new point i = old point
    // of polygon vertex i.
    void ExpandControlPoints(QelGeometryBase* geometry, const QelMesh* mesh);

private:
    // Triangulation support.
    // Switches the first direct material element to index-to-direct over 0 .. m - 1 and returns it
    // (null when there is none); Restore undoes that on the element it returned.
    QelLayerElement* PrepareMaterialIndices(QelMesh* mesh);
    void RestoreMaterialIndices(QelLayerElement* element);
    void ResizeTriangulatedElements(QelMesh* mesh, int polygonVertexCount, int polygonCount, bool clear);
    // Copies one source polygon's element values into its t triangles; localCorners holds, per
    // triangle corner, the polygon-local corner it came from (the corner search runs on them).
    void RemapTriangleElements(const QelConverterElementPairs& pairs, const QelMesh* source, int p,
                               const int* localCorners, int c0, int d0, int t);
    void RemapStripElements(const QelConverterElementPairs& pairs, const QelMesh* source, int p,
                            const int* localCorners, int c0, int d0);
    // The steps both triangulation routines share: the copy with smoothing groups.
    QelMesh* BeginTriangulation(QelMesh* source, QelLayerElement*& switched);
    // Out of memory half-way: the new mesh goes and the source's materials are put back; null.
    QelMesh* AbandonTriangulation(QelMesh* mesh, QelLayerElement* switched);

    // Split support.
    bool CopyLayerStructure(QelMesh* newMesh, QelMesh* source);
    // The elements of a bucket mesh (or, normalsOnly, of a target shape) paired with the source's
    // and sized for the bucket's corners, points and polygons.
    void PlanSplitElements(QelSplitElementPlan& plan, QelGeometryBase* destination, QelGeometryBase* source,
                           bool normalsOnly, int corners, int points, int polygons);
    // One distributed corner's values (or, polygonLevel, one polygon's) into their places.
    void CopyPolygonVertexElements(const QelSplitElementPlan& plan, const QelSplitVertexRecord& record, int corner,
                                   int point, int polygon, bool polygonLevel);
    // A target shape's layer-0 normals for the bucket's corners, points and polygons of the mesh.
    void CopyNormalValues(QelGeometryBase* destination, QelGeometryBase* source, QelMesh* mesh,
                          const QelSplitBucket& bucket);
    int CopyUserDataItem(QelLayerElementUserData* source, QelLayerElementUserData* destination, int column,
                         int item);
    // The bucket mesh's clones of the geometry's deformers, renumbered onto its control points.
    void SplitDeformers(QelMesh* source, QelGeometry* geometry, QelNode* node, QelSplitBucket& bucket);

    // Conversion support.
    template <typename T> void SwapAll(T& geometry, bool swapUV, bool swapClusters);
    template <typename T> T* CreateFromPatch(QelPatch* patch);
    bool ConvertNodeGeometry(QelNode* node, QelAttributeType type,
                             QelGeometry* (*convert)(QelGeometryConverter&, QelGeometry*));

    // Tessellation support.
    QelSurfaceEvaluator* CreateSurfaceEvaluator(QelGeometry* source, int multiplier, QelArray<double>& weights);
    // Sizes the mesh to the evaluator's grid and evaluates it with a new mapping (the caller
    // deletes it); null when the grid is empty or memory runs out.
    QelMesh* EvaluateSurface(QelSurfaceEvaluator* evaluator, QelMesh* mesh, QelWeightedMapping*& mapping,
                             int sourceCount);
    QelMesh* TessellateGeometry(QelGeometry* source);
    void BuildGridTriangles(QelMesh* mesh, QelSurfaceEvaluator* evaluator, int columns, int rows, bool reverse);
    void TessellateBlendShapes(QelGeometry* source, QelMesh* mesh, QelSurfaceEvaluator* evaluator, int uCount,
                               int vCount);
    void MapClusters(const QelArray<QelCluster*>& clusters, int sourceCount, int destinationCount,
                     QelWeightedMapping* mapping, QelArray<QelCluster*>& output);
    void MapClusterWeights(int cluster, const QelWeightedMapping& clusterMapping,
                           const QelWeightedMapping& pointMapping, QelCluster* newCluster, int destinationCount);

    QelManager* mManager;
};

// Möller-Trumbore on the whole line P + tD (behind the origin too): true with t, u, v on a hit,
// the hit point being (1 - u - v) V0 + u V1 + v V2.
bool QelRayTriangleIntersect(const QelVector4& origin, const QelVector4& direction, const QelVector4& v0,
                             const QelVector4& v1, const QelVector4& v2, double& t, double& u, double& v);

// QelRayTriangleIntersect's hit as the weights of the corners: first of A, second of C, third of B.
bool QelRayTriangleWeights(const QelVector4& origin, const QelVector4& direction, const QelVector4& a,
                           const QelVector4& b, const QelVector4& c, double& first, double& second, double& third);

// The first position in [start, end) holding the value; -1 when none.
int QelFindIntIndex(int value, int start, const int* values, int end);

// The zig-zag split of an n-gon into n - 2 triangles of local corners: (0, 1, 2), (2, 3, 0),
// (0, 3, n - 1), (3, 4, n - 1), (n - 1, 4, n - 2), ... each sharing an edge with the one before
// and keeping the polygon's winding. out holds 3n - 6 entries; the number written (0 for n < 3).
int QelStripTriangleIndices(int* out, int n);
