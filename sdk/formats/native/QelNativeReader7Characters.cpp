// QelNativeReader7: character, character pose, bind and rest pose, thumbnail, selection node and
// selection set records. Character links are stored by group and position, or by name, and land
// in the character's fixed table of node ids.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeCharacterReading.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterLink.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelWeightedMapping.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"

#include <cstring>

namespace {

// Custom thumbnails above the largest standard one must bring their pixels.
constexpr int64_t kMaxUnbackedThumbnailBytes = 128 * 128 * 4;

} // namespace

// ---- Characters -------------------------------------------------------------------------------

bool QelNativeReader7::ReadCharacter(QelCharacter* character)
{
    QelNativeFile& file = *GetFile();
    character->SetVersion(file.ReadIntField("Version", 0));
    ReadObjectProperties(character);
    const bool lockTransform = file.ReadBoolField("LOCK_XFORM", false);
    const bool lockPick = file.ReadBoolField("LOCK_PICK", false);
    QelProperty lock = character->FindProperty("LockXForm");
    if (lock.IsValid()) lock.Set(lockTransform);
    lock = character->FindProperty("LockPick");
    if (lock.IsValid()) lock.Set(lockPick);
    QelReadNativeCharacterRecords(file, QelNativeCharacterForm::Character, false, [&](int nodeId) {
        // Links are changed in place: the character made them with their properties.
        QelCharacterLink* link = character->GetCharacterLink(nodeId);
        if (!link) return;
        QelReadNativeCharacterLinkFields(file, *link);
        QelStoreNativeCharacterLinkOffsets(*link);
    });
    return true;
}

// ---- Poses ------------------------------------------------------------------------------------

bool QelNativeReader7::ReadPoseNodeProperty(QelProperty& property, int index)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadFieldInstance("P", index)) return false;
    file.ReadString();
    const QelString typeWord = file.ReadString();
    const QelString dataTypeWord = file.ReadString();
    const QelString flags = file.ReadString();
    QelDataType type = QelGetDataTypeFromName(GetManager(), dataTypeWord.IsEmpty() ? typeWord : dataTypeWord);
    if (!type.IsValid() && !dataTypeWord.IsEmpty()) type = QelGetDataTypeFromName(GetManager(), typeWord);
    property.ModifyFlag(kQelPropertyFlagAnimatable, flags.Find('A') >= 0);
    property.ModifyFlag(kQelPropertyFlagUserDefined, flags.Find('U') >= 0);
    property.ModifyFlag(kQelPropertyFlagAnimated, flags.Find('+') >= 0);
    property.ModifyFlag(kQelPropertyFlagHidden, flags.Find('H') >= 0);
    if (type.IsValid() && type.GetType() == kQelValueVector) {
        QelDouble3 value;
        for (double& v : value.data) v = file.ReadDouble();
        property.Set(&value, kQelValueVector, true);
    }
    file.EndReadField();
    return true;
}

bool QelNativeReader7::ReadCharacterPose(QelCharacterPose* pose)
{
    QelNativeFile& file = *GetFile();
    ReadObjectProperties(pose);
    if (!file.BeginReadField("PoseScene")) return false;
    bool result = false;
    QelScene* scene = pose->GetPoseScene();
    if (scene && file.BeginReadBlock()) {
        if (file.GetFileVersion() > 7299) {
            QelArray<QelNode*> made;
            const int count = file.ReadIntField("NbPoseNodes", 0);
            for (int i = 0; i < count && file.BeginReadField("PoseNode"); ++i) {
                if (file.BeginReadBlock()) {
                    const QelString nodeName = file.ReadStringField("Node", "");
                    const QelString parentName = file.ReadStringField("Parent", "");
                    QelNode* node = QelNode::CreateInContainer(scene, nodeName);
                    if (node) {
                        made.Add(node);
                        ReadPoseNodeProperty(node->LclTranslation, 0);
                        ReadPoseNodeProperty(node->LclRotation, 1);
                        ReadPoseNodeProperty(node->LclScaling, 2);
                        QelNode* parent = parentName == "RootNode" ? scene->GetRootNode() : nullptr;
                        for (int j = made.GetCount() - 1; !parent && j >= 0; --j)
                            if (parentName == made[j]->GetName()) parent = made[j];
                        // A node whose parent is neither the root nor a node of this pose stays
                        // in the pose scene without a parent.
                        if (parent && parent != node) parent->AddChild(node);
                    }
                    file.EndReadBlock();
                }
                file.EndReadField();
            }
            if (QelCharacter* character = pose->GetCharacter()) ReadCharacter(character);
            result = true;
        } else {
            result = ReadNestedPoseScene(scene);
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    return result;
}

bool QelNativeReader7::ReadNestedPoseScene(QelScene* scene)
{
    return QelReadNativeNestedPoseScene(GetManager(), GetIOSettings(), *GetFile(), scene);
}

bool QelNativeReader7::ReadPose(QelScene*, QelPose* pose, bool bindPose)
{
    QelNativeFile& file = *GetFile();
    ReadObjectProperties(pose);
    const int count = file.ReadIntField("NbPoseNodes", 0);
    for (int i = 0; i < count && file.BeginReadField("PoseNode"); ++i) {
        if (file.BeginReadBlock()) {
            const int64_t id = file.ReadLongLongField("Node", 0);
            bool present = false;
            const QelMatrix matrix = ReadMatrixField("Matrix", present);
            const bool local = !bindPose && file.ReadIntField("Local", 0) != 0;
            QelNode* node = id != -1 ? QelCast<QelNode>(GetObjectFromId(id)) : nullptr;
            if (node) pose->Add(node, matrix, local, true);
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    return true;
}

// ---- Thumbnails -------------------------------------------------------------------------------

bool QelNativeReader7::ReadThumbnailContent(QelThumbnail* thumbnail, bool sceneInfo)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Version", 100);
    if (file.BeginReadField("Format")) {
        thumbnail->SetDataFormat(uint32_t(file.ReadInt()));
        file.EndReadField();
    }
    int size = 0;
    if (file.BeginReadField("Size")) {
        size = file.ReadInt();
        file.EndReadField();
    }
    const int encoding = file.ReadIntField("ImageEncoding", 0);
    const bool readPixels = !sceneInfo || encoding == 0;
    int available = 0;
    const unsigned char* data = nullptr;
    const bool hasData = readPixels && file.BeginReadField("ImageData");
    if (hasData) data = file.ReadArrayUChar(available);
    // A custom size comes from properties a file also holds; a size its data does not back would
    // only allocate, so such a thumbnail gets no pixels.
    if (size == -1) {
        const int64_t width = thumbnail->FindProperty("CustomWidth").Get<int>();
        const int64_t height = thumbnail->FindProperty("CustomHeight").Get<int>();
        const int64_t bytes = width * height * (thumbnail->GetDataFormat() == 0 ? 3 : 4);
        if (bytes > available && bytes > kMaxUnbackedThumbnailBytes) {
            ReportRecord("Thumbnail %s: custom size without the data for it", thumbnail->GetName());
            size = 0;
        }
    }
    if (size != 0) thumbnail->SetSize(size);
    if (hasData) {
        const int bytes = thumbnail->GetSizeInBytes();
        uint8_t* pixels = thumbnail->GetThumbnailImage();
        if (thumbnail->GetSize() != 0 && pixels && bytes > 0) {
            if (available != bytes)
                ReportRecord("Thumbnail %s: %d bytes of image data for %d", thumbnail->GetName(), available, bytes);
            // As many bytes as the image holds; missing ones zero, surplus ones left.
            const int taken = available < bytes ? available : bytes;
            if (taken > 0) std::memcpy(pixels, data, size_t(taken));
            std::memset(pixels + taken, 0, size_t(bytes - taken));
        }
        file.EndReadField();
    }
    ReadObjectProperties(thumbnail);
    return encoding == 0;
}

bool QelNativeReader7::ReadThumbnail(QelThumbnail* thumbnail)
{
    ReadThumbnailContent(thumbnail, false);
    return thumbnail->GetSize() != 0;
}

QelThumbnail* QelNativeReader7::ReadSceneInfoThumbnail()
{
    QelNativeFile& file = *GetFile();
    if (!GetManager() || !file.BeginReadField("Thumbnail")) return nullptr;
    QelThumbnail* thumbnail = QelThumbnail::Create(GetManager(), "");
    bool keep = false;
    if (thumbnail && file.BeginReadBlock()) {
        keep = ReadThumbnailContent(thumbnail, true) && thumbnail->GetSize() != 0;
        file.EndReadBlock();
    }
    file.EndReadField();
    if (!keep && thumbnail) {
        thumbnail->Destroy();
        thumbnail = nullptr;
    }
    return thumbnail;
}

// ---- Selections -------------------------------------------------------------------------------

bool QelNativeReader7::ReadSelectionNode(QelSelectionNode* node)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("SelectionNode", 100);
    ReadObjectProperties(node);
    QelReadNativeSelectionNodeFields(file, node);
    return true;
}

bool QelNativeReader7::ReadSelectionSet(QelSelectionSet* set)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Collection", 100);
    ReadObjectProperties(set);
    file.ReadIntField("NbSelectionNodes", 0);
    return true;
}

// ---- Weighted maps ----------------------------------------------------------------------------

namespace {

// Element counts beyond this are refused: each element gets a list of its own on both sides.
constexpr int kMaxWeightedMapElements = 1 << 22;

} // namespace

bool QelNativeReader7::ReadGeometryWeightedMap(QelGeometryWeightedMap* map)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Version", 100);
    const int sources = file.ReadIntField("SourceCount", 0);
    const int destinations = file.ReadIntField("DestinationCount", 0);
    ReadObjectProperties(map);
    if (sources <= 0 && destinations <= 0) return true;
    if (sources < 0 || destinations < 0 || sources > kMaxWeightedMapElements ||
        destinations > kMaxWeightedMapElements) {
        ReportRecord("Weighted map %s: %d source and %d destination elements", map->GetName(), sources, destinations);
        return true;
    }
    QelWeightedMapping mapping(sources, destinations);
    bool refused = false;
    while (file.BeginReadField("IndexMapping")) {
        // Source index, entry count, then (destination index, weight) per entry.
        const int source = file.GetRemainingValueCount() > 0 ? file.ReadInt() : -1;
        const int count = file.GetRemainingValueCount() > 0 ? file.ReadInt() : 0;
        for (int k = 0; k < count && file.GetRemainingValueCount() >= 2; ++k) {
            const int destination = file.ReadInt();
            const double weight = file.ReadDouble();
            if (mapping.Add(source, destination, weight) < 0) refused = true;
        }
        file.EndReadField();
    }
    if (refused) ReportRecord("Weighted map %s: entries outside its elements left out", map->GetName());
    map->SetValues(&mapping);
    return true;
}
