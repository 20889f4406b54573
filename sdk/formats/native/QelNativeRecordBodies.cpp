#include "sdk/formats/native/QelNativeRecordBodies.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelReferenceNameList.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelLibrary.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/object/QelStringList.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/rigging/QelCharacterLink.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelWeightedMapping.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cstring>

namespace {

// The reference source of the object when it is of the class, else null.
template <typename T> T* SourceOf(const QelObject* object) { return QelCast<T>(object->GetReferenceSource()); }

bool SameColor(const QelProperty& a, const QelProperty& b)
{
    const QelDouble3 x = a.Get<QelDouble3>(), y = b.Get<QelDouble3>();
    return x.data[0] == y.data[0] && x.data[1] == y.data[1] && x.data[2] == y.data[2];
}

// One colour value of older material records, kept only while the property block is written:
// made for it and destroyed again, or an existing property of the name set and given back its
// value, or (when the reference source holds the same inputs) an existing one left out.
class LegacyProperty {
public:
    LegacyProperty(QelSurfaceMaterial* material, const char* name, const QelDataType& type)
        : mMaterial(material), mName(name), mType(type)
    {
        mExisting = material->FindProperty(name);
    }
    ~LegacyProperty() { Restore(); }
    LegacyProperty(const LegacyProperty&) = delete;
    LegacyProperty& operator=(const LegacyProperty&) = delete;

    template <typename T> void Set(const T& value)
    {
        if (mExisting.IsValid()) {
            mSaved = true;
            mExisting.Get(mBackup, mExisting.GetDataType().GetType());
            mExisting.Set(value);
            return;
        }
        mCreated = QelProperty::Create(mMaterial, mType, mName, "", true);
        mCreated.Set(value);
    }
    // The source holds the same inputs: the value is not written, and a property of the name is not
    // either.
    void Skip()
    {
        if (mExisting.IsValid() && !mExisting.GetFlag(kQelPropertyFlagNotSavable)) {
            mExisting.ModifyFlag(kQelPropertyFlagNotSavable, true);
            mHidden = true;
        }
    }
    void Restore()
    {
        if (mCreated.IsValid()) mCreated.Destroy();
        mCreated = QelProperty();
        if (mSaved) mExisting.Set(mBackup, mExisting.GetDataType().GetType(), true);
        if (mHidden) mExisting.ModifyFlag(kQelPropertyFlagNotSavable, false);
        mSaved = mHidden = false;
    }

private:
    QelSurfaceMaterial* mMaterial;
    const char* mName;
    const QelDataType& mType;
    QelProperty mExisting;
    QelProperty mCreated;
    // Room for a vector or a number, the only legacy value types.
    alignas(QelDouble3) unsigned char mBackup[sizeof(QelDouble3)] = {};
    bool mSaved = false;
    bool mHidden = false;
};

QelDouble3 Scaled(const QelProperty& color, const QelProperty& factor)
{
    QelDouble3 c = color.Get<QelDouble3>();
    const double f = factor.Get<double>();
    for (double& d : c.data) d *= f;
    return c;
}

const char* AlphaSourceText(int source)
{
    static constexpr const char* kTexts[] = {"None", "RGB_Intensity", "Alpha_Black"};
    return source >= 0 && source <= 2 ? kTexts[source] : kTexts[0];
}

// The "Shading" letter of a node's shading mode 1 to 5; none for any other mode.
char ShadingLetter(int mode)
{
    static constexpr char kLetters[] = {'W', 'F', 'Y', 'T', 'U'};
    return mode >= 1 && mode <= 5 ? kLetters[mode - 1] : '\0';
}

const char* CullingText(int mode)
{
    static constexpr const char* kTexts[] = {"CullingOff", "CullingOnCCW", "CullingOnCW"};
    return mode >= 0 && mode <= 2 ? kTexts[mode] : kTexts[0];
}

} // namespace

bool QelWriteNativeMaterialRecord(QelNativeObjectRecords& records, QelSurfaceMaterial* material)
{
    QelNativeFile* file = &records.GetRecordFile();
    records.WriteRecordHeader(material, "Material");
    file->BeginWriteBlock();
    file->WriteIntField("Version", 102);
    const QelSurfaceMaterial* source = SourceOf<QelSurfaceMaterial>(material);
    if (!source || !source->ShadingModel.CompareValue(material->ShadingModel))
        file->WriteStringField("ShadingModel", material->ShadingModel.Get<QelString>().ToLower());
    if (!source || !source->MultiLayer.CompareValue(material->MultiLayer))
        file->WriteIntField("MultiLayer", material->MultiLayer.Get<bool>() ? 1 : 0);

    const QelDataType& vector = QelGetStandardDataType(kQelDataTypeVector);
    const QelDataType& number = QelGetStandardDataType(kQelDataTypeNumber);
    auto* phong = QelCast<QelSurfacePhong>(material);
    auto* lambert = QelCast<QelSurfaceLambert>(material);
    // The source counts when it is of the material's own model.
    const QelSurfaceLambert* same = phong ? SourceOf<QelSurfacePhong>(material)
                                          : lambert ? SourceOf<QelSurfaceLambert>(material) : nullptr;
    LegacyProperty emissive(material, "Emissive", vector), ambient(material, "Ambient", vector),
        diffuse(material, "Diffuse", vector), specular(material, "Specular", vector),
        shininess(material, "Shininess", number), opacity(material, "Opacity", number),
        reflectivity(material, "Reflectivity", number);
    auto colorValue = [&](LegacyProperty& legacy, const QelProperty& color, const QelProperty& factor,
                          const QelProperty* sourceColor, const QelProperty* sourceFactor) {
        if (same && SameColor(*sourceColor, color) && sourceFactor->Get<double>() == factor.Get<double>())
            legacy.Skip();
        else
            legacy.Set(Scaled(color, factor));
    };
    if (lambert) {
        colorValue(emissive, lambert->EmissiveColor, lambert->EmissiveFactor, same ? &same->EmissiveColor : nullptr,
                   same ? &same->EmissiveFactor : nullptr);
        colorValue(ambient, lambert->AmbientColor, lambert->AmbientFactor, same ? &same->AmbientColor : nullptr,
                   same ? &same->AmbientFactor : nullptr);
        colorValue(diffuse, lambert->DiffuseColor, lambert->DiffuseFactor, same ? &same->DiffuseColor : nullptr,
                   same ? &same->DiffuseFactor : nullptr);
    }
    if (phong) {
        auto* samePhong = static_cast<const QelSurfacePhong*>(same);
        colorValue(specular, phong->SpecularColor, phong->SpecularFactor, samePhong ? &samePhong->SpecularColor : nullptr,
                   samePhong ? &samePhong->SpecularFactor : nullptr);
        if (samePhong && samePhong->ShininessExponent.Get<double>() == phong->ShininessExponent.Get<double>())
            shininess.Skip();
        else
            shininess.Set(phong->ShininessExponent.Get<double>());
    }
    if (lambert) {
        const QelDouble3 t = lambert->TransparentColor.Get<QelDouble3>();
        const bool sameInputs = same && SameColor(same->TransparentColor, lambert->TransparentColor) &&
                                same->TransparencyFactor.Get<double>() == lambert->TransparencyFactor.Get<double>();
        if (sameInputs) opacity.Skip();
        else opacity.Set(1.0 - ((t.data[0] + t.data[1] + t.data[2]) / 3.0) * lambert->TransparencyFactor.Get<double>());
    }
    if (phong) {
        auto* samePhong = static_cast<const QelSurfacePhong*>(same);
        const bool sameInputs = samePhong && SameColor(samePhong->ReflectionColor, phong->ReflectionColor) &&
                                samePhong->ReflectionFactor.Get<double>() == phong->ReflectionFactor.Get<double>();
        if (sameInputs) {
            reflectivity.Skip();
        } else {
            // The factor enters twice, as older records carry it.
            const QelDouble3 r = Scaled(phong->ReflectionColor, phong->ReflectionFactor);
            reflectivity.Set((r.data[0] + r.data[1] + r.data[2]) / 3.0 * phong->ReflectionFactor.Get<double>());
        }
    }
    records.WriteRecordProperties(material);
    file->EndWriteBlock();
    file->EndWriteField();
    return true;
}

bool QelWriteNativeFileTextureRecord(QelNativeObjectRecords& records, QelFileTexture* texture,
                                     bool croppingLastToFirst)
{
    QelNativeFile* file = &records.GetRecordFile();
    const QelFileTexture* source = SourceOf<QelFileTexture>(texture);
    records.WriteRecordHeader(texture, "Texture");
    file->BeginWriteBlock();
    const QelString type = texture->GetTextureType();
    if (!source || source->GetTextureType().Compare(type) != 0) file->WriteStringField("Type", type);
    file->WriteIntField("Version", 202);
    const QelString name = texture->GetNameWithTypePrefix();
    if (!source || source->GetNameWithTypePrefix().Compare(name) != 0) file->WriteStringField("TextureName", name);
    records.WriteRecordProperties(texture);
    if (!source || source->GetMediaName().Compare(texture->GetMediaName()) != 0)
        file->WriteStringField("Media", QelString("Video::") + texture->GetMediaName());
    if (!source || std::strcmp(source->GetFileName(), texture->GetFileName()) != 0)
        file->WriteStringField("FileName", texture->GetFileName());
    if (!source || std::strcmp(source->GetRelativeFileName(), texture->GetRelativeFileName()) != 0)
        file->WriteStringField("RelativeFilename", texture->GetRelativeFileName());
    auto pair = [&](const char* field, const QelVector2& value, const QelVector2* other) {
        if (other && other->x == value.x && other->y == value.y) return;
        file->BeginWriteField(field);
        file->WriteDouble(value.x);
        file->WriteDouble(value.y);
        file->EndWriteField();
    };
    pair("ModelUVTranslation", texture->GetUVTranslation(), source ? &source->GetUVTranslation() : nullptr);
    pair("ModelUVScaling", texture->GetUVScaling(), source ? &source->GetUVScaling() : nullptr);
    if (!source || source->GetAlphaSource() != texture->GetAlphaSource())
        file->WriteStringField("Texture_Alpha_Source", AlphaSourceText(texture->GetAlphaSource()));
    const int cropping[4] = {texture->GetCroppingFirst(), texture->GetCroppingSecond(), texture->GetCroppingThird(),
                             texture->GetCroppingFourth()};
    const bool sameCropping = source && source->GetCroppingFirst() == cropping[0] &&
                              source->GetCroppingSecond() == cropping[1] && source->GetCroppingThird() == cropping[2] &&
                              source->GetCroppingFourth() == cropping[3];
    if (!sameCropping) {
        file->BeginWriteField("Cropping");
        for (int i = 0; i < 4; ++i) file->WriteInt(cropping[croppingLastToFirst ? 3 - i : i]);
        file->EndWriteField();
    }
    file->EndWriteBlock();
    file->EndWriteField();
    return true;
}


void QelWriteNativeTypeFlags(QelNativeFile& file, const QelObject* object)
{
    const QelStringList flags = object->GetTypeFlags();
    file.BeginWriteField("TypeFlags");
    for (int i = 0; i < flags.GetCount(); ++i) file.WriteString(flags.GetStringAt(i));
    file.EndWriteField();
}

void QelWriteNativeShading(QelNativeFile& file, const QelNode* node)
{
    if (const char letter = ShadingLetter(node->GetShadingMode())) file.WriteCharField("Shading", letter);
}

void QelWriteNativeCulling(QelNativeFile& file, const QelNode* node)
{
    file.WriteStringField("Culling", CullingText(node->GetCullingMode()));
}

bool QelWriteNativeCamera(QelNativeFile& file, QelCamera* camera)
{
    QelNode* node = camera ? camera->GetNode(0) : nullptr;
    if (!node) return false;
    QelWriteNativeTypeFlags(file, node);
    file.WriteIntField("GeometryVersion", 124);
    auto vector = [&](const char* name, const QelProperty& property) {
        const QelDouble3 v = property.Get<QelDouble3>();
        file.BeginWriteField(name);
        for (double d : v.data) file.WriteDouble(d);
        file.EndWriteField();
    };
    vector("Position", camera->Position);
    vector("Up", camera->UpVector);
    vector("LookAt", camera->InterestPosition);
    file.WriteBoolField("ShowInfoOnMoving", camera->ShowInfoOnMoving.Get<bool>());
    file.WriteBoolField("ShowAudio", camera->ShowAudio.Get<bool>());
    vector("AudioColor", camera->AudioColor);
    file.WriteDoubleField("CameraOrthoZoom", camera->OrthoZoom.Get<double>());
    return true;
}

void QelWriteNativeCameraSwitcher(QelNativeFile& file, QelCameraSwitcher* switcher)
{
    file.WriteIntField("Version", 101);
    file.WriteStringField("Name", "Model::Camera Switcher");
    file.WriteIntField("CameraId", switcher->CameraIndex.Get<int>());
    file.WriteIntField("CameraName", 100);
    file.BeginWriteField("CameraIndexName");
    for (int i = 0; i < switcher->GetCameraNameCount(); ++i) file.WriteString(switcher->GetCameraName(i));
    file.EndWriteField();
}

void QelWriteNativeLight(QelNativeFile& file)
{
    file.WriteStringField("TypeFlags", "Light");
    file.WriteIntField("GeometryVersion", 124);
}

void QelWriteNativeSelectionNodeBody(QelNativeFile& file, QelSelectionNode* node)
{
    const QelObject* selected = node->GetSelectionObject();
    file.WriteStringField("Node", QelString("Model::") + (selected ? selected : node)->GetName());
    file.WriteBoolField("IsTheNodeInSet", node->IsTheNodeInSet);
    auto list = [&](const char* name, const QelArray<int>& indices) {
        if (indices.GetCount() == 0) return;
        file.BeginWriteField(name);
        for (int i = 0; i < indices.GetCount(); ++i) file.WriteInt(indices[i]);
        file.EndWriteField();
    };
    list("VertexIndexArray", node->VertexIndexArray);
    list("EdgeIndexArray", node->EdgeIndexArray);
    list("PolygonIndexArray", node->PolygonIndexArray);
}

void QelWriteNativeSelectionSetMembers(QelNativeFile& file, QelSelectionSet* set)
{
    file.WriteIntField("NbMembers", set->GetRootProperty().GetSourceObjectCount());
    QelArray<QelObject*> nodes, objects;
    set->GetMembersByKind(nodes, objects);
    for (int i = 0; i < nodes.GetCount(); ++i)
        file.WriteStringField("Member", QelString("SelectionNode::") + nodes[i]->GetName());
    for (int i = 0; i < objects.GetCount(); ++i)
        file.WriteStringField("Member", QelString("Model::") + objects[i]->GetName());
}

namespace {

constexpr int kMaxNodeId = 200;

// An offset as written: the value of its property when the link has one.
QelVector4 Offset(const QelVector4& stored, const QelProperty& property)
{
    return property.IsValid() ? QelVector4(property.Get<QelDouble3>().data[0], property.Get<QelDouble3>().data[1],
                                           property.Get<QelDouble3>().data[2], stored.w)
                              : stored;
}

void WriteCharacterRotationSpace(QelNativeFile& file, const QelCharacterLink& link)
{
    auto triple = [&](const char* name, double x, double y, double z) {
        file.BeginWriteField(name);
        file.WriteDouble(x);
        file.WriteDouble(y);
        file.WriteDouble(z);
        file.EndWriteField();
    };
    file.BeginWriteField("ROTATIONSPACE");
    file.BeginWriteBlock();
    triple("PRE", link.mPreRotation.x, link.mPreRotation.y, link.mPreRotation.z);
    triple("POST", link.mPostRotation.x, link.mPostRotation.y, link.mPostRotation.z);
    file.WriteDoubleField("AXISLEN", link.mAxisLen);
    file.WriteIntField("ORDER", link.mRotOrder);
    const QelLimits& limits = link.mRLimits;
    file.WriteIntField("XMINENABLE", limits.GetMinXActive());
    file.WriteIntField("YMINENABLE", limits.GetMinYActive());
    file.WriteIntField("ZMINENABLE", limits.GetMinZActive());
    file.WriteIntField("XMAXENABLE", limits.GetMaxXActive());
    file.WriteIntField("YMAXENABLE", limits.GetMaxYActive());
    file.WriteIntField("ZMAXENABLE", limits.GetMaxZActive());
    triple("MIN", limits.GetMin().data[0], limits.GetMin().data[1], limits.GetMin().data[2]);
    triple("MAX", limits.GetMax().data[0], limits.GetMax().data[1], limits.GetMax().data[2]);
    file.EndWriteBlock();
    file.EndWriteField();
}

void WriteCharacterLink(QelNativeFile& file, QelCharacter* character, int nodeId, QelScene* scene)
{
    const QelCharacterLink* link = QelNativeWrittenCharacterLink(character, nodeId, scene);
    if (!link) return;
    if (!link->mTemplateName.IsEmpty()) file.WriteStringField("NAME", link->mTemplateName);
    QelVector4 offsets[4];
    QelNativeCharacterLinkOffsets(*link, offsets);
    static constexpr const char* kNames[4][3] = {{"TOFFSETX", "TOFFSETY", "TOFFSETZ"},
                                                 {"ROFFSETX", "ROFFSETY", "ROFFSETZ"},
                                                 {"SOFFSETX", "SOFFSETY", "SOFFSETZ"},
                                                 {"PARENTROFFSETX", "PARENTROFFSETY", "PARENTROFFSETZ"}};
    for (int o = 0; o < 4; ++o) {
        file.WriteDoubleField(kNames[o][0], offsets[o].x);
        file.WriteDoubleField(kNames[o][1], offsets[o].y);
        file.WriteDoubleField(kNames[o][2], offsets[o].z);
    }
    if (link->mHasRotSpace) WriteCharacterRotationSpace(file, *link);
}

void WriteCharacterGroup(QelNativeFile& file, QelCharacter* character, int group, QelScene* scene)
{
    for (int i = 0; i < QelCharacter::GetGroupMemberCount(group); ++i) {
        const int nodeId = QelCharacter::GetGroupMemberNodeId(group, i);
        if (!QelNativeWrittenCharacterLink(character, nodeId, scene)) continue;
        file.BeginWriteField("LINK");
        file.WriteString(QelCharacter::GetGroupMemberName(group, i));
        file.BeginWriteBlock();
        WriteCharacterLink(file, character, nodeId, scene);
        file.EndWriteBlock();
        file.EndWriteField();
    }
}

} // namespace

const QelCharacterLink* QelNativeWrittenCharacterLink(QelCharacter* character, int nodeId, const QelScene* scene)
{
    if (nodeId < 0 || nodeId > kMaxNodeId) return nullptr;
    const QelCharacterLink* link = character->GetCharacterLink(nodeId);
    if (!link || link->IsEmpty()) return nullptr;
    if (!link->mTemplateName.IsEmpty()) return link;
    return link->mNode && link->mNode->GetScene() == scene ? link : nullptr;
}

void QelNativeCharacterLinkOffsets(const QelCharacterLink& link, QelVector4 offsets[4])
{
    // Offsets held by properties are written from them; the link itself is left as it is.
    offsets[0] = Offset(link.mOffsetT, link.mPropertyOffsetT);
    offsets[1] = Offset(link.mOffsetR, link.mPropertyOffsetR);
    offsets[2] = Offset(link.mOffsetS, link.mPropertyOffsetS);
    offsets[3] = Offset(link.mParentROffset, link.mPropertyParentOffsetR);
}

void QelWriteNativeCharacterLinks(QelNativeFile& file, QelCharacter* character, QelScene* scene)
{
    for (const QelNativeCharacterSingleLink& single : kQelNativeCharacterSingleLinks) {
        file.BeginWriteField(single.field);
        file.BeginWriteBlock();
        WriteCharacterLink(file, character, single.nodeId, scene);
        file.EndWriteBlock();
        file.EndWriteField();
    }
    for (const QelNativeCharacterGroupField& group : kQelNativeCharacterGroups) {
        file.BeginWriteField(group.field);
        file.BeginWriteBlock();
        WriteCharacterGroup(file, character, group.group, scene);
        file.EndWriteBlock();
        file.EndWriteField();
    }
}

void QelWriteNativeWeightedMapBody(QelNativeFile& file, QelGeometryWeightedMap* map)
{
    file.WriteIntField("Version", 100);
    const QelWeightedMapping* mapping = map->GetValues();
    const int sources = mapping ? mapping->GetElementCount(0) : 0;
    file.WriteIntField("SourceCount", sources);
    file.WriteIntField("DestinationCount", mapping ? mapping->GetElementCount(1) : 0);
    for (int i = 0; i < sources; ++i) {
        const int count = mapping->GetRelationCount(0, i);
        if (count <= 0) continue;
        file.BeginWriteField("IndexMapping");
        file.WriteInt(i);
        file.WriteInt(count);
        for (int k = 0; k < count; ++k) {
            const QelWeightedMapping::Element* entry = mapping->GetRelation(0, i, k);
            file.WriteInt(entry ? entry->mIndex : 0);
            file.WriteDouble(entry ? entry->mWeight : 0.0);
        }
        file.EndWriteField();
    }
}

namespace {

void WriteLayerEntry(QelNativeFile& file, const char* type, int typedIndex)
{
    file.BeginWriteField("LayerElement");
    file.BeginWriteBlock();
    file.WriteStringField("Type", type);
    file.WriteIntField("TypedIndex", typedIndex);
    file.EndWriteBlock();
    file.EndWriteField();
}

} // namespace

int QelNativeLayerElementIndex(QelIdMap& map, const QelLayerElement* element)
{
    return int(reinterpret_cast<intptr_t>(map.Find(uint64_t(reinterpret_cast<uintptr_t>(element)))));
}

void QelWriteNativeLayerRecords(QelNativeFile& file, QelGeometry* geometry, QelIdMap& map)
{
    int written = 0;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        QelLayer* layer = geometry->GetLayer(l);
        if (!layer) continue;
        bool any = false;
        for (int kind = 1; kind <= kQelLayerElementTypeLast && !any; ++kind)
            any = layer->GetLayerElementOfType(kind) != nullptr;
        for (int channel = kQelTextureChannelFirst; channel <= kQelTextureChannelLast && !any; ++channel)
            any = layer->GetTextures(channel) || layer->GetUVs(channel);
        if (!any) continue;
        file.BeginWriteField("Layer");
        file.WriteInt(written++);
        file.BeginWriteBlock();
        file.WriteIntField("Version", 100);
        for (int kind = 1; kind <= kQelLayerElementTypeLast; ++kind) {
            if (kind == int(QelLayerElementType::UV)) continue;
            if (QelLayerElement* element = layer->GetLayerElementOfType(kind))
                WriteLayerEntry(file, QelLayerElement::TypeNames[kind], QelNativeLayerElementIndex(map, element));
        }
        for (int channel = kQelTextureChannelFirst; channel <= kQelTextureChannelLast; ++channel) {
            const int slot = channel - kQelTextureChannelFirst;
            if (QelLayerElement* texture = layer->GetTextures(channel))
                WriteLayerEntry(file, QelLayerElement::TextureNames[slot], QelNativeLayerElementIndex(map, texture));
            if (QelLayerElement* uv = layer->GetUVs(channel))
                WriteLayerEntry(file, QelLayerElement::UVNames[slot], QelNativeLayerElementIndex(map, uv));
        }
        file.EndWriteBlock();
        file.EndWriteField();
    }
}

void QelWriteNativeBindingEntries(QelNativeFile& file, QelBindingTableBase* table)
{
    for (uint64_t i = 0; i < table->GetEntryCount(); ++i) {
        const QelBindingTableEntry& entry = table->GetEntry(i);
        file.BeginWriteField("Entry");
        file.WriteString(entry.GetSource());
        file.WriteString(entry.GetEntryType(true));
        file.WriteString(entry.GetDestination());
        file.WriteString(entry.GetEntryType(false));
        file.EndWriteField();
    }
}

namespace {

// The documents of the chain, outermost first: version 6 nests one "Document" field per document,
// version 7 lists their names in one "DocumentPath".
void WriteReferencedDocumentPath(QelNativeFile& file, const QelDocument* document, int version)
{
    QelArray<QelDocument*> chain;
    document->GetDocumentChain(chain);
    if (version >= 7) {
        file.BeginWriteField("DocumentPath");
        for (int i = 0; i < chain.GetCount(); ++i) file.WriteString(chain[i]->GetNameWithoutNameSpace());
        file.EndWriteField();
        return;
    }
    for (int i = 0; i < chain.GetCount(); ++i) {
        file.BeginWriteField("Document");
        file.WriteString(chain[i]->GetNameWithoutNameSpace());
        file.BeginWriteBlock();
    }
    for (int i = 0; i < chain.GetCount(); ++i) {
        file.EndWriteBlock();
        file.EndWriteField();
    }
}

} // namespace

void QelWriteNativeReferences(QelNativeFile& file, QelDocument* document, QelReferenceNameList* references,
                              int version, const std::function<int64_t(const QelObject*)>& objectId)
{
    file.BeginWriteField("References");
    file.BeginWriteBlock();
    QelArray<QelDocument*> referenced;
    document->GetReferencedDocuments(referenced);
    for (int i = 0; i < referenced.GetCount(); ++i) {
        QelDocument* other = referenced[i];
        QelDocumentInfo* info = other ? other->GetDocumentInfo() : nullptr;
        const QelString url = info ? info->SrcDocumentUrl.Get<QelString>() : QelString();
        if (url.IsEmpty()) continue;
        const QelString full = QelPathUtils::GetFullPath(url);
        file.BeginWriteField("FilePathUrl");
        file.WriteString(file.GetRelativePath(full));
        file.BeginWriteBlock();
        const bool library = other->GetRuntimeClassId() == QelLibrary::ClassId;
        file.WriteStringField("ObjectType", library ? "Library" : other->GetRuntimeClassId().GetFileTypeName(true));
        WriteReferencedDocumentPath(file, other, version);
        file.EndWriteBlock();
        file.EndWriteField();
    }
    int n = 1;
    for (int i = 0; i < referenced.GetCount(); ++i) {
        QelDocument* other = referenced[i];
        if (!other) continue;
        QelArray<QelObject*> objects;
        document->GetReferencedObjects(other, objects);
        QelArray<QelDocument*> chain;
        other->GetDocumentChain(chain);
        const bool internal = chain.Find(document) >= 0;
        for (int k = 0; k < objects.GetCount(); ++k) {
            QelObject* object = objects[k];
            const QelString name = QelString("Reference_") + n++;
            if (references) references->Add(object, name);
            file.BeginWriteField("Reference");
            file.WriteString(name);
            file.WriteString(internal ? "Internal" : "External");
            file.BeginWriteBlock();
            file.BeginWriteField("Object");
            if (internal && objectId) file.WriteLongLong(objectId(object));
            file.WriteString(object->GetNameWithTypePrefix());
            if (version < 7) {
                file.BeginWriteBlock();
                file.EndWriteBlock();
            }
            file.EndWriteField();
            WriteReferencedDocumentPath(file, other, version);
            file.EndWriteBlock();
            file.EndWriteField();
        }
    }
    file.EndWriteBlock();
    file.EndWriteField();
}

bool QelWriteNativeLayeredTextureRecord(QelNativeObjectRecords& records, QelLayeredTexture* texture, bool alphas)
{
    QelNativeFile& file = records.GetRecordFile();
    records.WriteRecordHeader(texture, "LayeredTexture");
    file.BeginWriteBlock();
    file.WriteIntField("LayeredTexture", alphas ? 101 : 100);
    records.WriteRecordProperties(texture);
    file.BeginWriteField("BlendModes");
    for (int i = 0; i < texture->GetLayerCount(); ++i) {
        int mode = 0;
        texture->GetTextureBlendMode(i, mode);
        file.WriteInt(mode);
    }
    file.EndWriteField();
    if (alphas) {
        file.BeginWriteField("Alphas");
        for (int i = 0; i < texture->GetLayerCount(); ++i) {
            double alpha = 1.0;
            texture->GetTextureAlpha(i, alpha);
            file.WriteDouble(alpha);
        }
        file.EndWriteField();
    }
    file.EndWriteBlock();
    file.EndWriteField();
    return true;
}

bool QelWriteNativeClusterRecord(QelNativeObjectRecords& records, QelCluster* cluster)
{
    QelNativeFile& file = records.GetRecordFile();
    records.WriteRecordHeader(cluster, "Deformer");
    file.BeginWriteBlock();
    file.WriteIntField("Version", 100);
    records.WriteRecordProperties(cluster);
    if (cluster->GetMode() == 1) file.WriteStringField("Mode", "Additive");
    else if (cluster->GetMode() == 2) file.WriteStringField("Mode", "Total1");
    file.BeginWriteField("UserData");
    file.WriteString(cluster->GetUserDataId());
    file.WriteString(cluster->GetUserData());
    file.EndWriteField();
    const int count = cluster->GetIndexCount();
    records.WriteRecordInts("Indexes", count, cluster->GetIndexes());
    records.WriteRecordDoubles("Weights", count, cluster->GetWeights());
    const QelAffineMatrix link = cluster->GetTransformLinkMatrix();
    const QelAffineMatrix toLink = link.Inverse();
    records.WriteRecordDoubles("Transform", 16, (toLink * cluster->GetTransformMatrix()).data);
    records.WriteRecordDoubles("TransformLink", 16, link.data);
    const QelProperty model = cluster->FindProperty("SrcModelReference");
    if (model.IsValid() && model.GetSourceObject(QelNode::ClassId, 0)) {
        file.BeginWriteField("AssociateModel");
        file.BeginWriteBlock();
        records.WriteRecordDoubles("Transform", 16, (toLink * cluster->GetTransformAssociateModelMatrix()).data);
        file.EndWriteBlock();
        file.EndWriteField();
    }
    if (cluster->IsTransformParentSet())
        records.WriteRecordDoubles("TransformParent", 16, cluster->GetTransformParentMatrix().data);
    file.EndWriteBlock();
    file.EndWriteField();
    return true;
}

void QelWriteNativeSceneInfo(QelNativeObjectRecords& records, QelDocumentInfo* info)
{
    if (!info) return;
    QelNativeFile& file = records.GetRecordFile();
    file.BeginWriteField("SceneInfo");
    file.WriteString("SceneInfo::GlobalInfo");
    file.WriteString("UserData");
    file.BeginWriteBlock();
    file.WriteStringField("Type", "UserData");
    file.WriteIntField("Version", 100);
    if (QelThumbnail* thumbnail = info->GetSceneThumbnail()) records.WriteRecordThumbnail(thumbnail);
    file.BeginWriteField("MetaData");
    file.BeginWriteBlock();
    file.WriteIntField("Version", 100);
    file.WriteStringField("Title", info->Title);
    file.WriteStringField("Subject", info->Subject);
    file.WriteStringField("Author", info->Author);
    file.WriteStringField("Keywords", info->Keywords);
    file.WriteStringField("Revision", info->Revision);
    file.WriteStringField("Comment", info->Comment);
    file.EndWriteBlock();
    file.EndWriteField();
    records.WriteRecordProperties(info);
    file.EndWriteBlock();
    file.EndWriteField();
}

void QelWriteNativeThumbnailFields(QelNativeFile& file, QelThumbnail* thumbnail, bool byteArray)
{
    file.WriteIntField("Version", 100);
    file.WriteIntField("Format", int(thumbnail->GetDataFormat()));
    file.WriteIntField("Size", thumbnail->GetSize());
    file.WriteIntField("ImageEncoding", 0);
    file.BeginWriteField("ImageData");
    const int bytes = thumbnail->GetSizeInBytes();
    const uint8_t* image = thumbnail->GetThumbnailImage();
    if (byteArray) {
        file.WriteArrayUChar(image ? bytes : 0, image);
    } else {
        for (int i = 0; image && i < bytes; ++i) file.WriteInt(image[i]);
    }
    file.EndWriteField();
}
