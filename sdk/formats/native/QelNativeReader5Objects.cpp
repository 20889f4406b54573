// QelNativeReader5: the objects of a version-5 file: the definitions and the "Objects" section of
// the 5.8 layout, the top-level "Model" records of the legacy layout with their hierarchy,
// cluster and target links, the collapse of duplicate textures and materials, and the scenes of
// character poses, read by a nested reader over the same file.
#include "sdk/formats/native/QelNativeReader5.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader5State.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>

namespace {

bool IsWord5(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

QelString ShortName5(const char* fullName)
{
    const char* colons = fullName ? std::strstr(fullName, "::") : nullptr;
    return QelString(colons ? colons + 2 : (fullName ? fullName : ""));
}

void SortByName(std::vector<QelNativeReader5State::NamedNode>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return std::strcmp(a.name.Buffer(), b.name.Buffer()) < 0; });
}

// What the comparisons look at first, so that only candidates that may be equal are compared.
size_t TextureKey(const QelFileTexture& texture)
{
    return std::hash<std::string>()(std::string(texture.GetFileName())) * 31u +
           std::hash<std::string>()(std::string(texture.GetMediaName().Buffer()));
}

size_t MaterialKey(const QelSurfaceMaterial& material)
{
    size_t key = std::hash<std::string>()(std::string(material.GetClassId().GetName()));
    int count = 0;
    for (QelProperty p = material.GetFirstProperty(); p.IsValid(); p = material.GetNextProperty(p)) ++count;
    key = key * 31u + size_t(count);
    if (const auto* lambert = QelCast<QelSurfaceLambert>(&material)) {
        const QelDouble3 diffuse = lambert->DiffuseColor.Get<QelDouble3>();
        for (int i = 0; i < 3; ++i) key = key * 31u + std::hash<double>()(diffuse[i] + 0.0);
    }
    return key;
}

} // namespace

// ---- Definitions and objects ------------------------------------------------------------------

void QelNativeReader5::ReadDefinitions5(QelArray<QelString*>& objectTypes)
{
    QelNativeFile& file = *GetFile();
    if (file.IsNestedSceneMode() || !file.BeginReadField("Definitions")) return;
    if (file.BeginReadBlock()) {
        while (file.BeginReadField("ObjectType")) {
            const QelString word = file.ReadString();
            bool known = false;
            for (int i = 0; i < objectTypes.GetCount() && !known; ++i) known = *objectTypes[i] == word;
            if (!known) {
                QelString* copy = QelNew<QelString>(word);
                if (copy && objectTypes.Add(copy) < 0) QelDelete(copy);
            }
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    file.RewindBlock();
}

void QelNativeReader5::ReadObjects5(QelScene* scene, const QelArray<QelString*>& objectTypes)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("Objects")) return;
    if (file.BeginReadBlock()) {
        for (int t = 0; t < objectTypes.GetCount(); ++t) {
            const char* type = objectTypes[t]->Buffer();
            while (file.BeginReadField(type)) {
                const QelString fullName = file.ReadString();
                const QelString subType = file.ReadString();
                if (file.BeginReadBlock()) {
                    ReadObject5(scene, type, subType, ShortName5(fullName), fullName);
                    file.EndReadBlock();
                }
                file.EndReadField();
            }
            file.RewindBlock();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
}

void QelNativeReader5::ReadObject5(QelScene* scene, const char* type, const char* subType, const char* shortName,
                                   const char* fullName)
{
    QelManager* manager = GetManager();
    QelNativeFile& file = *GetFile();
    if (!manager) return;
    // A name taken stays with its first object: a repeated record makes nothing.
    auto taken = [&] { return FindObject(fullName) != nullptr; };
    auto joined = [&](QelObject* object) {
        RegisterObject(fullName, object);
        scene->GetRootProperty().ConnectSourceObject(object);
    };

    if (IsWord5(type, "SceneInfo")) {
        if (QelDocumentInfo* info = ReadSceneInfo(subType)) scene->SetDocumentInfo(info);
    } else if (IsWord5(type, "Model")) {
        if (taken()) return;
        QelNode* node = QelNode::Create(manager, shortName);
        if (!node) return;
        scene->GetRootProperty().ConnectSourceObject(node);
        mState->AddModel(QelString(node->GetName()), node);
        GetImpl()->models.Add(node);
        ReadModel(node);
        RegisterObject(fullName, node);
    } else if (IsWord5(type, "Material")) {
        if (taken()) return;
        QelSurfacePhong* material = QelSurfacePhong::Create(manager, shortName);
        if (!material) return;
        ReadMaterial(material);
        joined(material);
    } else if (IsWord5(type, "Texture")) {
        if (taken()) return;
        QelFileTexture* texture = QelFileTexture::Create(manager, shortName);
        if (!texture) return;
        ReadTexture(texture);
        joined(texture);
    } else if (IsWord5(type, "Video")) {
        if (taken()) return;
        QelVideo* video = QelVideo::Create(manager, shortName);
        if (!video) return;
        ReadVideo5(video);
        joined(video);
    } else if (IsWord5(type, "Deformer")) {
        if (taken()) return;
        QelObject* deformer = nullptr;
        if (IsWord5(subType, "Skin")) {
            QelSkin* skin = QelSkin::Create(manager, shortName);
            if (skin) ReadDeformerSkin(skin);
            deformer = skin;
        } else if (IsWord5(subType, "Cluster")) {
            QelCluster* cluster = QelCluster::Create(manager, shortName);
            if (cluster) ReadDeformerCluster(cluster);
            deformer = cluster;
        }
        if (!deformer) return;
        joined(deformer);
    } else if (IsWord5(type, "Pose")) {
        if (IsWord5(subType, "CharacterPose")) {
            const int index = scene->CreateCharacterPose(shortName);
            QelCharacterPose* pose = index >= 0 ? scene->GetCharacterPose(index) : nullptr;
            if (pose && !ReadCharacterPoseScene(pose)) scene->DestroyCharacterPose(index);
        } else if (IsWord5(subType, "BindPose") || IsWord5(subType, "RestPose")) {
            QelPose* pose = QelPose::Create(manager, shortName);
            if (!pose) return;
            const bool bind = IsWord5(subType, "BindPose");
            pose->SetIsBindPose(bind);
            if (!ReadPoseNodes(scene, pose, bind) || !scene->AddPose(pose)) pose->Destroy();
        }
    } else if (IsWord5(type, "GenericNode")) {
        if (taken()) return;
        QelGenericNode* node = QelGenericNode::Create(manager, shortName);
        if (!node) return;
        file.ReadIntField("Version", 100);
        joined(node);
    } else if (IsWord5(type, "Constraint")) {
        if (taken()) return;
        if (IsWord5(subType, "Character")) {
            const int index = scene->CreateCharacter(shortName);
            QelCharacter* character = index >= 0 ? scene->GetCharacter(index) : nullptr;
            if (!character) return;
            int inputType = kQelCharacterInputNone;
            int inputIndex = -1;
            ReadCharacter(character, inputType, inputIndex);
            RegisterObject(fullName, character);
            return;
        }
        const QelClassId registered = manager->FindClassByFileType("Constraint", subType);
        QelObject* object = registered.IsValid() ? manager->CreateObject(registered, shortName) : nullptr;
        QelConstraint* constraint = QelCast<QelConstraint>(object);
        if (!constraint) {
            if (object) object->Destroy();
            return;
        }
        if (ReadConstraint(constraint)) {
            ReadProperties5(constraint);
            joined(constraint);
        } else {
            constraint->Destroy();
        }
    } else if (IsWord5(type, "ControlSetPlug")) {
        if (!IsWord5(subType, "ControlSetPlug") || taken()) return;
        const int index = scene->CreateControlSetPlug(shortName);
        QelControlSetPlug* plug = index >= 0 ? scene->GetControlSetPlug(index) : nullptr;
        if (!plug) return;
        file.ReadIntField("Version", 100);
        ReadProperties5(plug);
        RegisterObject(fullName, plug);
    }
}

void QelNativeReader5::ReadLegacyModels(QelScene* scene)
{
    QelManager* manager = GetManager();
    QelNativeFile& file = *GetFile();
    if (!manager) return;
    const int count = file.GetFieldInstanceCount("Model");
    for (int i = 0; i < count && file.BeginReadField("Model"); ++i) {
        const QelString name = ShortName5(file.ReadString());
        // A repeated model name would make a second node that links cannot tell apart: skipped.
        if (!mState->FindModel(name)) {
            QelNode* node = QelNode::Create(manager, name);
            if (node) {
                scene->GetRootProperty().ConnectSourceObject(node);
                mState->AddModel(name, node);
                GetImpl()->models.Add(node);
                if (file.BeginReadBlock()) {
                    ReadModel(node);
                    file.EndReadBlock();
                }
                RegisterObject(name, node);
            }
        }
        file.EndReadField();
    }
}

void QelNativeReader5::LinkLegacyModels(QelScene* scene)
{
    QelNode* root = scene->GetRootNode();
    if (!GetFile()->IsNestedSceneMode() || !root) return;
    QelNativeReader5State& s = *mState;
    // Parents in name order: a child named by two parents stays with the later one.
    std::vector<size_t> order(s.children.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::strcmp(s.children[a].name.Buffer(), s.children[b].name.Buffer()) < 0;
    });
    for (size_t i : order) {
        QelNode* child = s.FindModel(s.childNames[i]);
        if (child && child != s.children[i].node) s.children[i].node->AddChild(child);
    }
    for (const auto& entry : s.models)
        if (!entry.node->GetParent()) root->AddChild(entry.node);

    if (GetImpl()->GetBoolOption("Import|AdvOptGrp|FileFormat|Qel|Link", true)) {
        std::function<void(QelNode*)> visit = [&](QelNode* node) {
            QelGeometry* geometry = node->GetGeometry();
            QelSkin* skin = geometry ? static_cast<QelSkin*>(geometry->GetDeformer(0, kQelDeformerSkin)) : nullptr;
            for (int c = 0; skin && c < skin->GetClusterCount(); ++c) {
                QelCluster* cluster = skin->GetCluster(c);
                if (!cluster) continue;
                cluster->SetLink(root->FindChild(cluster->GetLinkName(), true));
                if (*cluster->GetAssociateModelName())
                    cluster->SetAssociateModel(root->FindChild(cluster->GetAssociateModelName(), true));
            }
            for (int i = 0; i < node->GetChildCount(); ++i) visit(node->GetChild(i));
        };
        visit(root);
    }
    SortByName(s.lookAtTargets);
    for (const auto& entry : s.lookAtTargets) entry.node->SetTarget(root->FindChild(entry.name, true));
    SortByName(s.upVectorTargets);
    for (const auto& entry : s.upVectorTargets) entry.node->SetTargetUp(root->FindChild(entry.name, true));
}

// ---- Duplicate textures and materials -----------------------------------------------------------

void QelNativeReader5::CollapseDuplicates(QelScene* scene)
{
    // Removed duplicates keep their names in the object map, now naming the kept object, so that
    // a later connection never reaches a destroyed one.
    auto redirect = [&](QelObject* removed, QelObject* kept) {
        auto& map = GetImpl()->objectsByFileName;
        for (auto* node = map.First(); node; node = map.Next(node))
            if (node->value == removed) node->value = kept;
    };
    auto replaceInLayers = [&](const std::map<void*, void*>& replaced, bool textures) {
        if (replaced.empty()) return;
        for (int g = 0; g < scene->GetGeometryCount(); ++g) {
            QelGeometry* geometry = scene->GetGeometry(g);
            for (int l = 0; geometry && l < geometry->GetLayerCount(); ++l) {
                QelLayer* layer = geometry->GetLayer(l);
                QelLayerElement* element = nullptr;
                if (layer) element = textures ? static_cast<QelLayerElement*>(layer->GetTextures(14))
                                              : static_cast<QelLayerElement*>(layer->GetMaterials());
                QelLayerElementArray* direct = element ? element->GetDirectArray() : nullptr;
                for (int i = 0; direct && i < direct->GetCount(); ++i) {
                    const auto found = replaced.find(direct->GetAt<void*>(i));
                    if (found != replaced.end()) direct->SetAt<void*>(i, found->second);
                }
            }
        }
    };

    // Textures: each keeps the first equal one before it; candidates share a key.
    std::map<void*, void*> replacedTextures;
    std::unordered_map<size_t, std::vector<QelFileTexture*>> kept;
    std::vector<QelFileTexture*> textures;
    for (int i = 0; i < scene->GetTextureCount(); ++i)
        if (auto* texture = QelCast<QelFileTexture>(scene->GetTexture(i))) textures.push_back(texture);
    for (QelFileTexture* texture : textures) {
        std::vector<QelFileTexture*>& group = kept[TextureKey(*texture)];
        QelFileTexture* equal = nullptr;
        for (QelFileTexture* candidate : group)
            if (candidate->IsEqual(*texture)) {
                equal = candidate;
                break;
            }
        if (!equal) {
            group.push_back(texture);
            continue;
        }
        scene->GetRootProperty().DisconnectSourceObject(texture);
        redirect(texture, equal);
        replacedTextures[texture] = equal;
        texture->Destroy();
    }
    replaceInLayers(replacedTextures, true);

    std::map<void*, void*> replacedMaterials;
    std::unordered_map<size_t, std::vector<QelSurfaceMaterial*>> keptMaterials;
    std::vector<QelSurfaceMaterial*> materials;
    for (int i = 0; i < scene->GetMaterialCount(); ++i)
        if (QelSurfaceMaterial* material = scene->GetMaterial(i)) materials.push_back(material);
    for (QelSurfaceMaterial* material : materials) {
        std::vector<QelSurfaceMaterial*>& group = keptMaterials[MaterialKey(*material)];
        QelSurfaceMaterial* equal = nullptr;
        for (QelSurfaceMaterial* candidate : group)
            if (candidate->ComparePropertyValues(material)) {
                equal = candidate;
                break;
            }
        if (!equal) {
            group.push_back(material);
            continue;
        }
        scene->GetRootProperty().DisconnectSourceObject(material);
        redirect(material, equal);
        replacedMaterials[material] = equal;
        material->Destroy();
    }
    replaceInLayers(replacedMaterials, false);
}

// ---- Character pose scenes ----------------------------------------------------------------------

bool QelNativeReader5::ReadCharacterPoseScene(QelCharacterPose* pose) { return ReadPoseScene(pose); }
