// QelGeometry: the common base of the concrete geometries (mesh, NURBS, patch, curves...), between
// the geometry base and them. It declares no properties of its own. It carries what deforms a
// geometry: the deformers connected to it as sources (skins, blend shapes, vertex caches, found by
// kind), the target shapes reached through its blend shapes (blend shape -> channel -> target,
// flattened in that order for the naming operations), an optional pivot matrix (absent until first
// set, freed on Destruct) and the shape-name records a writer keeps between its prepare and
// restore passes (owned strings, one per flattened shape index).
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/geometry/QelGeometryBase.h"
#include "sdk/rigging/QelDeformer.h"

class QelAffineMatrix;
class QelAnimCurve;
class QelAnimLayer;
class QelBlendShape;
class QelBlendShapeChannel;
class QelGeometryWeightedMap;
class QelShape;
class QelStatus;

class QelGeometry : public QelGeometryBase {
public:
    static QelClassId ClassId;

    static QelGeometry* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelGeometry* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From a geometry of the same class: the geometry base's copy, the pivot, and (unless
    // kQelObjectFlagClassPrivate is set here) clones of the other's deformers in place of its own.
    QelObject& Copy(const QelObject& other) override;
    // Type 0: a geometry of the runtime class with the copy, then a clone of each deformer
    // (pairs recorded in the set); others as the base.
    QelObject* Clone(int cloneType, QelObject* container = nullptr, QelCloneMap* cloneMap = nullptr) const override;
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;
    // A geometry never moves from one document to another (false); joining or leaving as the base.
    bool SetDocument(QelDocument* document) override;

    // ---- Deformers (type kQelDeformerUnknown: every kind) ----
    // The new deformer's index among all deformers; -1 for null or a refused connection.
    int AddDeformer(QelDeformer* deformer);
    // Disconnects (does not destroy) the index-th deformer of any kind; status 4 and null for a
    // bad index.
    QelDeformer* RemoveDeformer(int index, QelStatus* status = nullptr);
    int GetDeformerCount(int type = kQelDeformerUnknown) const;
    // The index-th deformer of the kind. Any kind: status 4 for a bad index; one kind: status 1
    // ("Cannot retrieve deformer") when there is no such deformer.
    QelDeformer* GetDeformer(int index, int type = kQelDeformerUnknown, QelStatus* status = nullptr) const;
    // Disconnects every blend shape; nothing is destroyed.
    void ClearShape();
    QelGeometryWeightedMap* GetSourceGeometryWeightedMap() const;
    int GetDestinationGeometryWeightedMapCount() const;
    QelGeometryWeightedMap* GetDestinationGeometryWeightedMap(int index) const;

    // ---- Shapes (blend-shape indices count the blend-shape deformers only) ----
    // Status 3 for a null shape, 4 for a bad blend-shape or channel index; else the channel's
    // AddTargetShape.
    bool AddShape(int blendShapeIndex, int channelIndex, QelShape* shape, double fullWeight = 100.0,
                  QelStatus* status = nullptr);
    // Targets over every channel of every blend shape.
    int GetShapeCount() const;
    // -1 and status 4 for bad indices.
    int GetTargetShapeCount(int blendShapeIndex, int channelIndex, QelStatus* status = nullptr) const;
    // Null and status 4 for any bad index.
    QelShape* GetShape(int blendShapeIndex, int channelIndex, int targetIndex, QelStatus* status = nullptr) const;
    // "DeformPercent" of the channel; writes only a changed value, nothing for a missing channel.
    void SetShapeDeformPercent(int blendShapeIndex, int channelIndex, double percent);
    // 0 for a missing channel.
    double GetShapeDeformPercent(int blendShapeIndex, int channelIndex) const;
    // The curve of the channel's "DeformPercent" in the layer, made when create is set. Status 1 for
    // a null layer, 4 for bad indices.
    QelAnimCurve* GetShapeChannelCurve(int blendShapeIndex, int channelIndex, QelAnimLayer* layer, bool create = false,
                                       QelStatus* status = nullptr) const;
    void SetChannelDeformPercent(QelBlendShapeChannel* channel, double percent);
    double GetChannelDeformPercent(const QelBlendShapeChannel* channel) const;
    // An animatable "Number" property of that exact name, value 0, unless one exists.
    void CreateShapeProperty(const char* name);

    // ---- Pivot ----
    // Copies the pivot into the matrix (identity when there is none) and returns it.
    QelAffineMatrix& GetPivot(QelAffineMatrix& matrix) const;
    // Allocates the pivot on first use; false when that fails.
    bool SetPivot(const QelAffineMatrix& matrix);
    bool HasPivot() const { return mPivot != nullptr; }
    // Takes the other's pivot; allocates one only when there is something other than identity.
    void CopyPivot(const QelGeometry& other);
    // Moves the control points, the points of targets of the same count, and layer 0's normals
    // (rotation only) by the pivot; nothing without one.
    void ApplyPivot();

    // ---- Shape names (the native writers, one animation stack at a time) ----
    void PrepareShapeNames(const char* stackName);
    void RestoreShapeNames(const char* stackName);
    void ClearShapeNameRecords();
    // Folds the curves of each shape's suffixed property ("<name> (Shape)", else "Shape NN (Shape)")
    // into the curve node of the property named as the shape, in the layer, and destroys the
    // suffixed one's curve node. Nothing for a mesh or a geometry without node.
    void MergeShapeCurves(QelAnimLayer* layer);
    // "Shape %02d (Shape)" with index + 1; empty for a negative index.
    static QelString MakeShapeCurveName(int index);
    // Trailing white space dropped and " (Shape)" appended, unless it already ends that way.
    static QelString AddShapeSuffix(const char* name);

    // Destroys this geometry's deformers, then connects a clone of each of the other's.
    void CopyDeformers(const QelGeometry& other);

protected:
    QelGeometry(QelManager* manager, const char* name) : QelGeometryBase(manager, name) {}
    ~QelGeometry() override;

private:
    QelBlendShape* GetBlendShape(int index) const;
    // Null when the blend shape or the channel does not exist.
    QelBlendShapeChannel* FindShapeChannel(int blendShapeIndex, int channelIndex) const;
    // The shape at a flattened index (blend shapes, then channels, then targets); null outside.
    QelShape* FindShape(int flatIndex) const;
    // The geometry's property named exactly as the shape, else its channel's "DeformPercent".
    QelProperty GetShapeProperty(const QelShape* shape, const char* name) const;
    void PrepareShapeName(const char* stackName, int index);
    void RestoreShapeName(const char* stackName, int index);
    bool SetShapeNameRecord(QelArray<QelString*>& records, int index, const char* text);
    void MergeShapeCurve(QelAnimLayer* layer, int index);

    QelArray<QelString*> mPreviousShapeNames;
    QelArray<QelString*> mNewShapeNames;
    QelArray<QelString*> mCurveNames;
    QelAffineMatrix* mPivot = nullptr;
};
