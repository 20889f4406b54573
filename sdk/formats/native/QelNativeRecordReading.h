// QelNativeRecordReading: the reading the native file readers of several versions share.
#pragma once

#include "sdk/io/QelReader.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"
#include "sdk/core/QelString.h"

#include <cstdint>
#include <cstring>

class QelIOSettings;

class QelDocumentInfo;
class QelFile;
class QelBindingTableBase;
class QelCamera;
class QelContainer;
class QelLayerContainer;
class QelMarker;
class QelMesh;
class QelNode;
class QelNull;
class QelSelectionNode;
class QelSkeleton;
class QelSurfaceMaterial;
class QelFileStatistics;
class QelNativeFile;
class QelProperty;

// A copy of one text of a record: the short texts of nearly every record stay in place, a longer
// one goes to the heap.
class QelNativeRecordText {
public:
    explicit QelNativeRecordText(const char* text)
    {
        const size_t length = text ? std::strlen(text) : 0;
        if (length < sizeof mInline) {
            if (length) std::memcpy(mInline, text, length);
            mInline[length] = 0;
        } else {
            mLong = text;
        }
    }
    QelNativeRecordText(const QelNativeRecordText&) = delete;
    QelNativeRecordText& operator=(const QelNativeRecordText&) = delete;

    const char* Get() const { return mLong.IsEmpty() ? mInline : mLong.Buffer(); }
    operator const char*() const { return Get(); }
    bool IsEmpty() const { return Get()[0] == 0; }

private:
    char mInline[64];
    QelString mLong;
};

// A native reader's Read(document): a null document fails with "Invalid document handle"; a scene is
// read between the plug-ins' before- and after-read hooks. Numbers are read without the process
// locale (the file layer parses ASCII numbers with from_chars), so nothing process-wide is switched.
template <typename ReadFn> bool QelReadNativeDocument(QelReader& reader, QelDocument* document, QelStatus* status, ReadFn read)
{
    if (!document) {
        if (status) status->SetCode(kQelStatusFailure, "Invalid document handle");
        return false;
    }
    QelScene* scene = QelCast<QelScene>(document);
    if (scene) reader.NotifyExtensionsBeforeRead(scene);
    const bool result = read();
    if (scene) reader.NotifyExtensionsAfterRead(scene);
    return result;
}

// True when the file has no password or the reader's password option opens it; else status 5
// "Wrong password".
bool QelCheckNativePassword(QelNativeFile* file, const char* password, QelStatus* status);

// Closes the reader's file; a caller's file object goes back to where the open found it, since a
// probe must leave it there. Both pointers are null afterwards.
bool QelCloseNativeReaderFile(QelNativeFile*& file, QelFile*& callerFile, int64_t callerFilePosition);

// The "MetaData" block of a scene information record, when there is one, into the information.
void QelReadNativeDocumentMetaData(QelNativeFile& file, QelDocumentInfo& info);

// The count of each object type the "Definitions" section of the open section names, added to the
// statistics. Version 7 reads the section's "Version" field before its types.
void QelCountNativeObjectTypes(QelNativeFile& file, QelFileStatistics& statistics, bool readVersion);

// Connects a link of a legacy file: the source's property (or the source itself, without one) to the
// destination's property (or its root property, without one), unless they are connected already.
void QelConnectNativeLink(QelObject& source, const QelProperty& sourceProperty, QelObject& destination,
                          const QelProperty& destinationProperty);

// ---- Fields of model and node-attribute records the versions share ----
// "Shading": the first letter 'W' 1, 'F' 2, 'Y' 3, 'T' 4, 'U' 5, else (and without the field) 0.
void QelReadNativeModelShading(QelNativeFile& file, QelNode* node);
// "Culling": "CullingOnCCW" 1, "CullingOnCW" 2, else 0.
void QelReadNativeModelCulling(QelNativeFile& file, QelNode* node);
// "PostTargetRotation" and "UpTargetRotation", zero when absent.
void QelReadNativeModelTargetRotations(QelNativeFile& file, QelNode* node);
// "Size" of a "Properties" block.
void QelReadNativeNullFields(QelNativeFile& file, QelNull* null);
// By the skeleton's type: limb length, "Properties" size and limb colour, a limb node's record
// "Size" in hundredths when it has no "Properties".
void QelReadNativeSkeletonFields(QelNativeFile& file, QelSkeleton* skeleton);
// A "Properties" block, else the "Color" channel's defaults; IK effectors get their reach values
// (and, with pulls, their pull values), the properties made where missing.
void QelReadNativeMarkerFields(QelNativeFile& file, QelMarker* marker, bool pulls);
// "Position", "Up", "LookAt", the display fields, "AudioColor" (green when absent) and
// "CameraOrthoZoom" (1 when absent).
void QelReadNativeCameraFields(QelNativeFile& file, QelCamera* camera);

// Materials of records before version 102 keep their colours under older property names ("Diffuse",
// "Opacity" ...): they move to the current ones, at full factor.
void QelUpgradeNativeLegacyMaterial(QelSurfaceMaterial* material);

// After a selection node's property block: "IsTheNodeInSet" and the vertex, edge and polygon index
// lists (each value of a field, an int or an array of ints, appended).
void QelReadNativeSelectionNodeFields(QelNativeFile& file, QelSelectionNode* node);
// Every "Entry" field of a binding table or operator: source, source type, destination and
// destination type, missing ones empty.
void QelReadNativeBindingEntries(QelNativeFile& file, QelBindingTableBase* table);

// A container's embedded template and the templates it extends, each into the templates folder of
// its name below the media folder (of the extract folder, when one is named); "templatePath" names
// the first. Names whose parts are no plain names are refused with code 1. The result of the last
// extraction, true when none ran.
bool QelExtractNativeContainerTemplates(QelNativeFile& file, QelContainer* container, const char* extractFolder,
                                        QelStatus* status);

// Reads the version-5 scene nested in a pose record ("PoseScene") of the open file into scene,
// through an importer of its own with the options a pose scene is read without switched off (and
// restored afterwards). Pose scenes nest inside pose scenes of the same file: past a fixed depth a
// crafted file gets false instead of recursing without end.
bool QelReadNativeNestedPoseScene(QelManager* manager, QelIOSettings* settings, QelNativeFile& file, QelScene* scene);

// Checks of what a record built, shared by the readers of every version. Each sets code 1 with a
// message in the status (when given) for what it takes out, and the read goes on.
// A corner that names no control point drops the mesh's polygons and edges; an edge that names no
// corner drops the edges.
void QelCheckNativeMeshTopology(QelMesh* mesh, QelStatus* status);
// Elements whose arrays do not cover what their mapping asks for leave the geometry.
void QelCheckNativeLayerElements(QelLayerContainer* geometry, QelStatus* status);
// Skins' clusters and blend entries lose the indices that name no control point of their geometry.
void QelCheckNativeDeformerIndices(QelScene* scene, QelStatus* status);

// The object a record makes, before any template: the referenced object when it is a T (itself
// while its content loads, else its clone of cloneType under the record's name), else one of the
// named class when that is a T, else a plain T. Null when there is no manager or nothing is made.
template <typename T>
T* QelCreateNativeRecordObject(QelManager* manager, const char* name, QelObject* referenced, const char* className,
                               int cloneType)
{
    if (!manager) return nullptr;
    T* result = nullptr;
    if (referenced && referenced->GetClassId().Is(T::ClassId)) {
        if (!referenced->IsContentLoaded() && referenced->ContentLoad() == 0) {
            result = static_cast<T*>(referenced);
        } else {
            QelObject* clone = referenced->Clone(cloneType);
            result = QelCast<T>(clone);
            if (result) {
                result->SetInitialName(name);
                result->SetName(name);
            } else if (clone) {
                clone->Destroy();
            }
        }
    }
    if (!result && className && *className) {
        const QelClassId classId = QelManager::FindClass(className);
        if (classId.IsValid()) {
            QelObject* object = manager->CreateObject(classId, name);
            result = QelCast<T>(object);
            if (!result && object) object->Destroy();
        }
    }
    if (!result) result = static_cast<T*>(QelCast<T>(manager->CreateObject(T::ClassId, name)));
    return result;
}
