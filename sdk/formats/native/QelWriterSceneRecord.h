// QelWriterSceneRecord: what a writer's preparation changes in the caller's scene, noted before the
// preparation and put back after the write, so the caller keeps the scene it had and writing it
// again writes the same file. Noted: the scene's name and every member's, each node's materials
// and pivot set states,
// each material channel's textures and each geometry's UV and texture slots per layer. Put back:
// those; what the texture pass made (texture elements, layers, materials no node held before) goes,
// as do the objects the writer hands over as made for the write and the triangle copies it wrote
// in place of polygon meshes, NURBS and patches (the nodes hold their own attribute again), and on
// request the nodes' transforms, the scene's curves and the geometries' points a pivot bake
// rewrites.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelMaterialConverter.h"

#include <array>
#include <map>
#include <set>
#include <vector>

class QelAnimCurve;
class QelAnimCurveNode;
class QelGeometry;
class QelGeometryBase;
class QelLayerElement;
class QelManager;
class QelNode;
class QelNodeAttribute;
class QelObject;
class QelScene;
class QelTexture;

class QelWriterSceneRecord {
public:
    static constexpr int kChannels = QelMaterialConverter::kChannelCount;
    using ChannelTextures = std::array<std::vector<QelTexture*>, kChannels>;

    explicit QelWriterSceneRecord(QelManager* manager);
    ~QelWriterSceneRecord();
    QelWriterSceneRecord(const QelWriterSceneRecord&) = delete;
    QelWriterSceneRecord& operator=(const QelWriterSceneRecord&) = delete;

    // Notes the scene as it is; anything noted before is dropped unrestored.
    void Remember(QelScene* scene);
    // Puts back what Remember noted and drops what the write made. Nothing without a Remember.
    void Restore();

    // The attribute as triangles for the write: a copy its nodes hold (as their default attribute)
    // until Restore, the same copy for every node of a shared attribute; the attribute itself when
    // it is triangles already or not geometry, null when the conversion failed.
    QelNodeAttribute* Triangulate(QelNodeAttribute* attribute);
    // An object the write made, destroyed by Restore.
    void Made(QelObject* object);
    // Notes, for a write that bakes pivots into transforms, curves and points, every node's
    // transform setup (its properties, both pivot sets and their states), every curve node and
    // curve, and every geometry's and shape's points (with a geometry's pivot matrix and normals)
    // of the scene; Restore puts them back and drops the curve nodes and curves made since.
    void RememberTransforms();

    // The textures each channel of a material held when noted (ChannelNames order); null when
    // none did.
    const ChannelTextures* TexturesBefore(const QelObject* material) const;

private:
    struct GeometrySlots {
        QelGeometry* geometry;
        std::vector<std::array<QelLayerElement*, 2 * kChannels>> layers;
    };
    struct Triangulated {
        QelNodeAttribute* triangles;
        // The nodes the copy was given to, with their default attribute index before.
        std::vector<std::pair<QelNode*, int>> nodes;
    };
    struct KeptCurveNode {
        QelAnimCurveNode* node;
        std::vector<float> values;
        std::vector<std::vector<QelAnimCurve*>> curves;
    };
    struct KeptPoints {
        QelGeometryBase* geometry;
        std::vector<QelVector4> points;
        std::vector<QelVector4> normals;
        QelAffineMatrix pivot;
    };
    struct KeptNode {
        QelNode* node;
        QelNode* copy; // detached, holding the node's properties and pivot sets
        int states[2];
    };
    void RestoreAttributes();
    void RestoreTransforms(const std::set<const QelObject*>& members);
    void DropKeptTransforms();
    void RestoreTextureConnections(const std::set<const QelObject*>& members);
    void RestoreLayers(const std::set<const QelObject*>& members);
    void RestoreNodeMaterials(const std::set<const QelObject*>& members);
    void RestorePivotStates(const std::set<const QelObject*>& members);

    QelManager* mManager;
    QelScene* mScene = nullptr;
    std::set<const QelObject*> mMembers;
    std::vector<std::pair<QelObject*, QelString>> mNames;
    std::vector<std::pair<QelNode*, std::vector<QelObject*>>> mNodeMaterials;
    // Each node with the states of its two pivot sets.
    std::vector<std::pair<QelNode*, std::array<int, 2>>> mPivotStates;
    std::vector<GeometrySlots> mGeometrySlots;
    std::map<const QelObject*, ChannelTextures> mMaterialTextures;
    std::map<const QelNodeAttribute*, Triangulated> mTriangulated;
    std::vector<QelObject*> mMade;
    std::vector<KeptNode> mKeptNodes;
    std::vector<KeptCurveNode> mKeptCurveNodes;
    std::vector<KeptPoints> mKeptPoints;
    // Each curve with a detached copy of its keys.
    std::vector<std::pair<QelAnimCurve*, QelAnimCurve*>> mKeptCurves;
    bool mTransformsKept = false;
};

// For a write that bakes pivots into the scene it writes: the scene noted with its transforms
// (RememberTransforms) while the write lasts, and put back however the write ends.
class QelWriterKeptTransforms {
public:
    QelWriterKeptTransforms(QelManager* manager, QelScene* scene) : mRecord(manager)
    {
        mRecord.Remember(scene);
        mRecord.RememberTransforms();
    }
    ~QelWriterKeptTransforms() { mRecord.Restore(); }
    QelWriterKeptTransforms(const QelWriterKeptTransforms&) = delete;
    QelWriterKeptTransforms& operator=(const QelWriterKeptTransforms&) = delete;

private:
    QelWriterSceneRecord mRecord;
};
