// QelMaterialConverter: moves a scene's textures between the two ways it can hold them. Older
// files and the OBJ, ULV and COLLADA formats keep textures in per-geometry texture layer elements
// (one per channel, mapped per polygon or for the whole geometry, with a blend mode) and choose
// materials per polygon with the material element; the object model connects textures to the
// channel properties of surface materials instead, several on one channel combined in a layered
// texture. ConnectTexturesToMaterials goes from the first form to the second, cloning each
// material once per distinct (material, slot, textures, blend modes) record;
// AssignTexturesToLayerElements goes back. Polygons that share a material but differ in textures
// get one clone each (they are not folded onto one clone of that material).
// Both accept one layout only: a material element on layer 0 and on no other layer, every material
// and texture element index-to-direct and mapped per polygon (meshes only) or for all, every index
// in range or -1, materials that are surface materials and textures that are textures. A node
// whose elements differ is left as it is (short texture index arrays are padded with -1) and makes
// the result false; the other nodes are still converted. One converter serves one pass.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"

class QelGeometry;
class QelLayeredTexture;
class QelManager;
class QelNode;
class QelObject;
class QelScene;
class QelStatus;
class QelSurfaceMaterial;

class QelMaterialConverter {
public:
    // Texture channels 14 .. 30 of the layers, each connected to the material property of the
    // same index in QelSurfaceMaterial::ChannelNames.
    static constexpr int kChannelCount = 17;

    // The status is kept, never written: callers look only at the results.
    QelMaterialConverter(QelManager* manager, QelStatus* status);
    ~QelMaterialConverter();
    QelMaterialConverter(const QelMaterialConverter&) = delete;
    QelMaterialConverter& operator=(const QelMaterialConverter&) = delete;

    // Layer elements to material connections; true when every node converted. Materials no node
    // uses afterwards are destroyed.
    bool ConnectTexturesToMaterials(QelScene* scene);
    // Material connections to layer elements; per-node failures leave those nodes as they are.
    void AssignTexturesToLayerElements(QelScene* scene);

    bool ConnectNodeTextures(QelNode* node);
    bool AssignNodeTextures(QelNode* node);
    // The node's material textures into the elements of a geometry of the caller's choice (a copy
    // of the node's geometry, say), leaving the node and its materials as they are.
    bool AssignGeometryTextures(QelNode& node, QelGeometry& geometry);

    // The blend-mode numbering shared by texture elements and layered textures: 0..4 and 6..30
    // stay, anything else is 5, the mode of textures without blend information.
    static int BlendModeOf(int mode);

    // One layer's texturing of one polygon: compared and ordered as a whole.
    struct Record {
        QelObject* material;
        int slot;
        QelObject* textures[kChannelCount];
        int modes[kChannelCount];
    };
    struct RecordLess {
        bool operator()(const Record& a, const Record& b) const;
    };

private:
    bool ConnectGeometryTextures(QelNode& node, QelGeometry& geometry, QelScene* scene);
    QelSurfaceMaterial* DefaultMaterial();
    // The layered texture equal to this one met before in the pass, or this one (now recorded).
    QelObject* SharedLayeredTexture(QelLayeredTexture* texture, bool madeHere);
    QelObject* CloneFor(const Record& record, QelScene* scene);

    QelManager* mManager;
    [[maybe_unused]] QelStatus* mStatus; // kept for the callers' symmetry, never written
    QelSurfaceMaterial* mDefaultMaterial = nullptr;
    QelArray<QelLayeredTexture*> mLayeredTextures;
    QelRedBlackTree<Record, QelObject*, RecordLess> mMaterialClones;
};
