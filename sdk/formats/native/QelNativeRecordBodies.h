// Record bodies the native writers of versions 6 and 7 write alike: materials (with the colour
// values of older material records), file textures, the model fields "Shading" and "Culling", type
// flags, cameras, camera switchers, lights, selection nodes and selection-set members, the links of
// characters and the bodies of geometry weighted maps. A writer
// hands in its own object header and property block through QelNativeObjectRecords.
#pragma once

#include <cstdint>
#include <functional>

class QelBindingTableBase;
class QelCamera;
class QelCluster;
class QelLayeredTexture;
class QelCharacter;
class QelCharacterLink;
class QelGeometry;
class QelGeometryWeightedMap;
class QelIdMap;
class QelLayerElement;
class QelScene;
class QelCameraSwitcher;
class QelFileTexture;
class QelNativeFile;
class QelNode;
class QelObject;
class QelDocument;
class QelReferenceNameList;
class QelSelectionNode;
class QelSelectionSet;
class QelSurfaceMaterial;
class QelThumbnail;
class QelDocumentInfo;

// A character record's single links (field, link node id) and link groups (field, group), in the
// order the record writes them.
struct QelNativeCharacterSingleLink {
    const char* field;
    int nodeId;
};
inline constexpr QelNativeCharacterSingleLink kQelNativeCharacterSingleLinks[] = {
    {"REFERENCE", 67}, {"LEFT_FLOOR", 68}, {"RIGHT_FLOOR", 69}, {"LEFT_HANDFLOOR", 96}, {"RIGHT_HANDFLOOR", 97},
};
struct QelNativeCharacterGroupField {
    const char* field;
    int group;
};
inline constexpr QelNativeCharacterGroupField kQelNativeCharacterGroups[] = {
    {"BASE", 0},     {"AUXILIARY", 1}, {"SPINE", 2},     {"NECK", 9},       {"ROLL", 3},  {"SPECIAL", 4},
    {"LEFTHAND", 5}, {"RIGHTHAND", 6}, {"LEFTFOOT", 10}, {"RIGHTFOOT", 11}, {"PROPS", 7},
};

// What a record body needs of the writer that writes it.
class QelNativeObjectRecords {
public:
    virtual ~QelNativeObjectRecords() = default;
    virtual QelNativeFile& GetRecordFile() = 0;
    // Opens the object's field with the version's header values; false when the header is refused
    // (the field is open all the same).
    virtual bool WriteRecordHeader(QelObject* object, const char* typeName) = 0;
    // The progress step and the version's property block.
    virtual bool WriteRecordProperties(QelObject* object) = 0;
    // A list field in the version's style: runs of single values in version 6 (the field written
    // even when empty), arrays in version 7 (no field for an empty list).
    virtual void WriteRecordInts(const char* name, int count, const int* values) = 0;
    virtual void WriteRecordDoubles(const char* name, int count, const double* values) = 0;
    // The version's thumbnail record.
    virtual bool WriteRecordThumbnail(QelThumbnail* thumbnail) = 0;
};

// A thumbnail record's fields: version, format, size, encoding and the image bytes, one value
// each (the older layouts) or as one byte array.
void QelWriteNativeThumbnailFields(QelNativeFile& file, QelThumbnail* thumbnail, bool byteArray);

// Whole records: header, block, fields and property block, closed. A record of an object made as a
// reference of another carries only what differs from its source.
bool QelWriteNativeMaterialRecord(QelNativeObjectRecords& records, QelSurfaceMaterial* material);
// Version-6 readers take "Cropping" last to first, so version-6 files write it that way round.
bool QelWriteNativeFileTextureRecord(QelNativeObjectRecords& records, QelFileTexture* texture,
                                     bool croppingLastToFirst = false);
// A layered texture: its blend modes, and with alphas (version 101) the layers' alphas too.
bool QelWriteNativeLayeredTextureRecord(QelNativeObjectRecords& records, QelLayeredTexture* texture, bool alphas);
// The "SceneInfo" field: the scene thumbnail, the document's meta data and its property block.
void QelWriteNativeSceneInfo(QelNativeObjectRecords& records, QelDocumentInfo* info);
// A cluster deformer: mode, user data, indexes and weights, and its matrices relative to its link.
bool QelWriteNativeClusterRecord(QelNativeObjectRecords& records, QelCluster* cluster);

// Fields of model and node-attribute records.
void QelWriteNativeTypeFlags(QelNativeFile& file, const QelObject* object);
// The "Shading" letter of the node's mode (none for a mode without one) and its "Culling" text.
void QelWriteNativeShading(QelNativeFile& file, const QelNode* node);
void QelWriteNativeCulling(QelNativeFile& file, const QelNode* node);
// False (nothing written) for a camera held by no node.
bool QelWriteNativeCamera(QelNativeFile& file, QelCamera* camera);
void QelWriteNativeCameraSwitcher(QelNativeFile& file, QelCameraSwitcher* switcher);
void QelWriteNativeLight(QelNativeFile& file);

// The body of a selection node after its property block, and the member list of a selection set.
void QelWriteNativeSelectionNodeBody(QelNativeFile& file, QelSelectionNode* node);
void QelWriteNativeSelectionSetMembers(QelNativeFile& file, QelSelectionSet* set);

// The single links and groups of a character's record (each written link: name, offsets, rotation
// space), for the links whose node lies in the scene or that name a template.
void QelWriteNativeCharacterLinks(QelNativeFile& file, QelCharacter* character, QelScene* scene);
// The link of a node id that is written for the scene: one whose node lies in that scene, or that
// names a template; null otherwise.
const QelCharacterLink* QelNativeWrittenCharacterLink(QelCharacter* character, int nodeId, const QelScene* scene);
// The translation, rotation, scaling and parent-rotation offsets as written: from the link's offset
// properties where it has them.
void QelNativeCharacterLinkOffsets(const QelCharacterLink& link, struct QelVector4 offsets[4]);
// "Version", the counts and one "IndexMapping" per source element with relations.
void QelWriteNativeWeightedMapBody(QelNativeFile& file, QelGeometryWeightedMap* map);

// The typed index the element was written under (its entry in the element-index map), 0 when it
// was not written.
int QelNativeLayerElementIndex(QelIdMap& map, const QelLayerElement* element);
// One "Layer" record per layer holding any element, listing its elements by kind and typed index.
void QelWriteNativeLayerRecords(QelNativeFile& file, QelGeometry* geometry, QelIdMap& map);
// One "Entry" field per entry of a binding table or operator: source, its type, destination, its
// type.
void QelWriteNativeBindingEntries(QelNativeFile& file, QelBindingTableBase* table);

// The "References" field: a "FilePathUrl" per referenced document that has a source, then a
// "Reference" per object taken from a referenced document, named "Reference_<n>" and added to the
// list. Version 6 nests a referenced document's chain in "Document" fields and gives each object
// field an empty block; version 7 writes the chain as one "DocumentPath" and heads the object field
// of an internal reference with the object's id (objectId).
void QelWriteNativeReferences(QelNativeFile& file, QelDocument* document, QelReferenceNameList* references,
                              int version, const std::function<int64_t(const QelObject*)>& objectId);
