// QelNativeReader5: the reader of native scene files below major version 6, in both of their
// layouts: the 5.8 layout ("Definitions", "Objects", "Connections", global settings in a
// "Version5" block) and the legacy layout ("Model" records at the top level, user properties in
// the model records, global settings at the top level). The file object's nested-scene mode is the
// legacy-layout flag; it is also on while a character pose's scene is read inside another file.
// It shares opening, the summary, the take list and the scene information with the version-6
// reader and keeps its own rules where version 5 differs.
#pragma once

#include "sdk/formats/native/QelNativeReader6.h"

class QelAnimLayer;
class QelCharacter;
class QelCharacterPose;
class QelControlSet;
class ZFCurveNode;
class QelNode;
class QelNativeReader5State;

class QelNativeReader5 : public QelNativeReader6 {
public:
    QelNativeReader5(QelManager* manager, QelImporter* importer, int formatId, QelStatus* status);
    ~QelNativeReader5() override;

    // The open flags are not used: nothing beyond the header is read at open.
    bool OpenFile(const char* fileName, int openFlags) override;
    using QelNativeReader6::OpenFile;
    using QelNativeReader6::Read;
    bool Read(QelDocument* document) override;
    bool GetAxisInfo(QelAxisSystem* axisSystem, QelSystemUnit* systemUnit) override;
    bool GetStatistics(QelStatistics* statistics) override;
    bool GetTimeMode(int& timeMode) override;

    using QelNativeReader6::GetReadOptions;
    bool GetReadOptions(QelNativeFile* file, bool parse) override;
    // The read driver; a given file with a section open is read from where it stands.
    bool Read(QelDocument* document, QelNativeFile* file) override;

    // On below 5.8, for 5.8.0 without "Definitions" (section 0 must be open to look), off above.
    static bool IsLegacyLayout(int major, int minor, int revision, bool hasDefinitions);

    // ---- Definitions, objects and links ----
    void ReadDefinitions5(QelArray<QelString*>& objectTypes);
    void ReadObjects5(QelScene* scene, const QelArray<QelString*>& objectTypes);
    void ReadObject5(QelScene* scene, const char* type, const char* subType, const char* shortName,
                     const char* fullName);
    void ReadLegacyModels(QelScene* scene);
    void LinkLegacyModels(QelScene* scene);
    void CollapseDuplicates(QelScene* scene);
    // The pose's scene, read by a nested reader over this file in the legacy layout.
    bool ReadCharacterPoseScene(QelCharacterPose* pose);

    // ---- Characters ----
    // Every "CHARACTER" record of a legacy file into the character it names (made when the scene
    // has none of that name), then each character's input.
    void ReadCharacters(QelScene* scene);
    // One character block: the property block (newer layout) or the input, parameters and control
    // set (legacy layout), and the links. The input type and index are those of legacy blocks.
    bool ReadCharacter(QelCharacter* character, int& inputType, int& inputIndex);

    // ---- Models and their attributes ----
    // The current model record into the node: visibility, shading, culling, target names and
    // rotations, child names, the attribute "Type" names, limits and pivots (legacy layout) or
    // the property block, and the channels' static values; always true.
    bool ReadModel(QelNode* node);
    // The attribute of the model's "Type" (a mesh without one) with its fields, on the node.
    bool ReadNodeAttribute(QelNode* node);
    // The camera's vectors and display fields; the legacy layout's long list of settings.
    bool ReadCamera(QelCamera* camera);
    // Points and polygons, then layers, or the legacy layout's pre-layer fields; then the checks.
    bool ReadMesh(QelMesh* mesh);
    // A "Nurb" attribute: an unknown form word is reported with code 3 and the exact knot counts
    // are wanted. False after a data error.
    bool ReadNurbs(QelNurbs* nurbs);
    // A "Patch" attribute; always true.
    bool ReadPatch(QelPatch* patch);

    // The texture of a "Texture" object, or of a legacy geometry's "Texture" field (current field).
    bool ReadTexture(QelFileTexture* texture);
    // The material of a "Material" object, or of a legacy geometry's "Material" field.
    bool ReadMaterial(QelSurfaceMaterial* material);

    // Skin and cluster objects carry a multi-layer flag and a version-5 property block.
    bool ReadDeformerSkin(QelSkin* skin);
    bool ReadDeformerCluster(QelCluster* cluster);

    // A "Video" object: property block, flags, embedded content into the media folder; true when it
    // ends with a file name. The legacy layout's videos come from the media section instead.
    bool ReadVideo5(QelVideo* video);
    // The legacy layout's "Media" section: each clip's file (its embedded content extracted into
    // the media folder, else found by name beside the scene), then the textures, camera
    // backgrounds and light files that name the clip take its file. Always true; an empty folder
    // name extracts into the file layer's own media folder.
    bool ReadMediaSection(QelScene* scene, const char* folder);
    // One clip record: its file name, empty for none.
    QelString ReadClip(const char* folder = nullptr);
    // The file name, else the relative name, beside the scene when a file is there; else the first
    // of them that is not empty, joined to the scene's folder.
    QelString ResolveMediaFile(const char* fileName, const char* relativeName);
    // The "GoboManager" block: each "LightGobo" gives the named light its gobo's path and draw flags.
    void ReadGobos(QelScene* scene);

    // ---- Property blocks, user properties, connections ----
    bool ReadProperties5(QelObject* object);
    bool ReadUserProperties5(QelObject* object);
    bool ReadConnections5();

    // ---- Takes and animation channels ----
    // Every selected take with a description; false when one of them fails.
    bool ReadTakes5(QelScene* scene);
    bool ReadTake5(QelScene* scene, QelTakeInfo* take);
    bool ReadTakeContent5(QelNativeFile* file, QelScene* scene, QelTakeInfo* take);
    // The channels of the current block applied to every property of the object (their static
    // values alone with valuesOnly, else with their curves on the current layer).
    void ApplyChannels5(QelNativeFile* file, QelObject* object, bool valuesOnly = false);
    // The channel named like the property gives its value and, unless valuesOnly, its curves on the layer.
    static void ApplyPropertyChannel5(ZFCurveNode* tree, QelProperty& property, bool valuesOnly, QelAnimLayer* layer);

protected:
    int RecordVersion() const override { return 5; }

private:
    void ReadLimits5(QelNode* node);
    bool ReadLegacyTexture5(QelFileTexture* texture);
    void ReadPivots5(QelNode* node);
    void ReadLegacyNormals5(QelMesh* mesh);
    void ReadLegacyPolygonGroups5(QelMesh* mesh);
    void ReadLegacyVertexColors5(QelMesh* mesh);
    void ReadLegacyMaterials5(QelMesh* mesh);
    void ReadMaterialList5(QelLayerContainer* geometry);
    void ReadTextureList5(QelLayerContainer* geometry);
    // The layers and lists of a surface: those of the newer layout, or the legacy lists followed
    // by an empty layer.
    void ReadSurfaceLists5(QelGeometry* geometry);
    void ReadOptionsFromSection5();
    // A "PARAM" record of a legacy character's filter set into the solver property it names.
    void ReadCharacterParameter5(QelCharacter* character);
    void ReadControlSet5(QelControlSet& controlSet);
    // Every "GeometryLayer" record's "LayerTextureInfo" into a new layer (without any, a mesh's
    // legacy textures go to layer 0); false when a record held a mode or index it cannot take.
    bool ReadGeometryLayers5(QelGeometry* geometry);
    // One "LayerTextureInfo" block: the layer's texture element by "TextureMode" and "TextureId"
    // (ids into the legacy texture list), then its UV element by "UVMode", "UV" and "UVId". Ids and
    // UV indices that name nothing become 0 and make the result false.
    bool ReadLayerTextureInfo5(QelGeometry* geometry, int layerIndex);
    // "TextureId" into layer 0's texture indices, or the last texture's index without it.
    void ReadLegacyTextureIds5(QelMesh* mesh);
    // "GeometryUVInfo": mapping, "TextureUV" and "TextureVertexIndex" of layer 0, with textures only.
    void ReadLegacyUVs5(QelMesh* mesh);
    // Meshes of geometry version 123 and below with texture elements on several layers: each
    // element's direct array grows to hold the textures its indices name.
    void FixLegacyTextures5(QelMesh* mesh);
    // Texture indices past their element's textures become -1 (no texture), reported.
    void CheckLegacyTextureIndices5(QelLayerContainer* geometry);
    // The model a legacy link names ("Model::" and all).
    QelNode* FindLinkNode5(const char* name) const;
    void SetLegacyLayoutFromVersion();
    QelNativeReader5State* mState;
};
