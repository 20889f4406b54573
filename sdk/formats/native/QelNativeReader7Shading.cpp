// QelNativeReader7: texture, layered and procedural texture, material, video, container,
// implementation and binding records. Files a texture or video names that are missing where the
// file says are looked for beside the scene file; embedded media and container templates are
// extracted into the media folder (through the file layer's confined extraction).
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelVector2.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelVideo.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cmath>
#include <cstring>

namespace {

// Blend modes beyond the known ones read as "Normal".
int LayerBlendMode(int value) { return value >= 0 && value <= 30 ? value : 5; }

double LayerAlpha(double value)
{
    if (!(value > 0.0)) return 0.0;
    return value >= 1.0 ? 1.0 : value;
}

} // namespace

bool QelNativeReader7::FindBesideScene(const char* relative, QelString& found)
{
    if (!relative || !*relative) return false;
    const QelString path = QelPathUtils::Normalize(GetFile()->GetFullPath(relative));
    if (path.IsEmpty() || !QelFileUtils::Exists(path) || QelPathUtils::FolderExists(path)) return false;
    found = path;
    return true;
}

// ---- Textures ---------------------------------------------------------------------------------

bool QelNativeReader7::ReadTexture(QelFileTexture* texture)
{
    QelNativeReader7Impl& s = *mImpl;
    QelNativeFile& file = *GetFile();
    if (file.BeginReadField("TextureName")) {
        texture->SetName(QelObject::StripPrefix(file.ReadString()));
        file.EndReadField();
    }
    if (file.BeginReadField("FileName")) {
        texture->SetFileName(QelString(file.ReadString()));
        file.EndReadField();
    }
    if (file.BeginReadField("RelativeFilename")) {
        texture->SetRelativeFileName(QelString(file.ReadString()));
        file.EndReadField();
    }
    QelString beside;
    if (s.GetBoolOption(QelNativeReader7Options::kExtractEmbedded, true) && !QelFileUtils::Exists(texture->GetFileName()) &&
        FindBesideScene(texture->GetRelativeFileName(), beside))
        texture->SetFileName(beside);
    if (file.BeginReadField("Media")) {
        texture->SetMediaName(QelObject::StripPrefix(file.ReadString()));
        file.EndReadField();
    }
    ReadObjectProperties(texture);
    double pair[2];
    if (file.BeginReadField("ModelUVTranslation")) {
        file.ReadDoubleArray(pair, 2);
        texture->SetUVTranslation(QelVector2(pair[0], pair[1]));
        file.EndReadField();
    }
    if (file.BeginReadField("ModelUVScaling")) {
        file.ReadDoubleArray(pair, 2);
        texture->SetUVScaling(QelVector2(pair[0], pair[1]));
        file.EndReadField();
    }
    if (file.BeginReadField("Texture_Alpha_Source")) {
        const QelString word = file.ReadString();
        texture->SetAlphaSource(word == "RGB_Intensity" ? 1 : word == "Alpha_Black" ? 2 : 0);
        file.EndReadField();
    }
    if (file.BeginReadField("Cropping")) {
        // The four values as the writer stores them: the getters' order, which is the setter's.
        const int first = file.ReadInt();
        const int second = file.ReadInt();
        const int third = file.ReadInt();
        const int fourth = file.ReadInt();
        texture->SetCropping(first, second, third, fourth);
        file.EndReadField();
    }
    return true;
}

bool QelNativeReader7::ReadLayeredTexture(QelLayeredTexture* texture)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Version", 100);
    int layers = 0;
    if (file.BeginReadField("BlendModes")) {
        layers = file.GetValueCount();
        texture->SetLayerCount(layers);
        for (int i = 0; i < layers; ++i) {
            texture->SetTextureBlendMode(i, LayerBlendMode(file.ReadInt()));
            texture->SetTextureAlpha(i, 1.0);
        }
        file.EndReadField();
    }
    if (file.BeginReadField("Alphas")) {
        const int count = std::min(file.GetValueCount(), layers);
        for (int i = 0; i < count; ++i) texture->SetTextureAlpha(i, LayerAlpha(file.ReadDouble()));
        file.EndReadField();
    }
    return ReadObjectProperties(texture);
}

bool QelNativeReader7::ReadProceduralTexture(QelObject* texture) { return ReadObjectProperties(texture); }

// ---- Materials --------------------------------------------------------------------------------

QelSurfaceMaterial* QelNativeReader7::ReadMaterial(const char* name, const char* subType, QelSurfaceMaterial* referenced)
{
    QelNativeFile& file = *GetFile();
    QelManager* manager = GetManager();
    if (!manager) return nullptr;
    const int version = file.ReadIntField("Version", 100);
    const QelString model = subType && *subType ? QelString(subType) : QelString(file.ReadStringField("ShadingModel", "Phong"));
    QelSurfaceMaterial* material = nullptr;
    auto create = [&](const QelClassId& classId) {
        QelObject* object = classId.IsValid() ? manager->CreateObject(classId, name) : nullptr;
        material = QelCast<QelSurfaceMaterial>(object);
        if (!material && object) object->Destroy();
    };
    if (referenced) {
        QelObject* clone = referenced->Clone(0);
        material = QelCast<QelSurfaceMaterial>(clone);
        if (material) {
            material->SetInitialName(name);
            material->SetName(name);
        } else if (clone) {
            clone->Destroy();
        }
    } else if (QelManager::FindClass("HLVRSurfaceMaterialDefinition").IsValid()) {
        create(QelManager::FindClass("HLVRSurfaceMaterialDefinition"));
    } else if (model.CompareNoCase("Phong") == 0 || model.CompareNoCase("Blinn") == 0) {
        create(QelSurfacePhong::ClassId);
    } else if (model.CompareNoCase("Lambert") == 0) {
        create(QelSurfaceLambert::ClassId);
    } else if (QelManager::FindClass(model).IsValid()) {
        create(QelManager::FindClass(model));
    } else {
        create(QelSurfaceMaterial::ClassId);
        if (material) material->ShadingModel.Set(model);
    }
    if (!material) return nullptr;
    ApplyTemplates(mImpl->templates, material);
    material->MultiLayer.Set(file.ReadIntField("MultiLayer", 0) != 0);
    ReadObjectProperties(material);
    if (version < 102) UpgradeLegacyMaterial(material);
    return material;
}

void QelNativeReader7::UpgradeLegacyMaterial(QelSurfaceMaterial* material) { QelUpgradeNativeLegacyMaterial(material); }

// ---- Videos and containers --------------------------------------------------------------------

bool QelNativeReader7::ReadVideo(QelVideo* video)
{
    QelNativeReader7Impl& s = *mImpl;
    QelNativeFile& file = *GetFile();
    if (QelCast<QelVideo>(video->GetReferenceSource())) return ReadObjectProperties(video);
    ReadObjectProperties(video);
    video->SetUseMipMap(file.ReadBoolField("UseMipMap", false));
    file.ReadStringField("Filename", "");
    QelString fileName = video->GetFileName();
    QelString relative = file.ReadStringField("RelativeFilename", "");
    video->SetOriginalFormat(true);
    video->SetOriginalFilename(fileName);
    const bool extract = s.GetBoolOption(QelNativeReader7Options::kExtractEmbedded, true);
    if (extract && file.BeginReadField("Content")) {
        const QelString media = CreateMediaFolder();
        if (!media.IsEmpty()) file.ExtractEmbeddedFile(fileName, relative, media, nullptr);
        file.EndReadField();
    }
    video->SetFileName(fileName);
    video->SetRelativeFileName(relative);
    QelString beside;
    if (extract && !QelFileUtils::Exists(video->GetFileName()) && FindBesideScene(video->GetRelativeFileName(), beside))
        video->SetFileName(beside);
    return !fileName.IsEmpty();
}

bool QelNativeReader7::ReadContainer(QelContainer* container)
{
    QelNativeReader7Impl& s = *mImpl;
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Version", 100);
    ReadObjectProperties(container);
    if (!s.GetBoolOption(QelNativeReader7Options::kExtractEmbedded, true)) return true;
    const QelString folder = s.GetStringOption(QelNativeReader7Options::kExtractFolder);
    return QelExtractNativeContainerTemplates(file, container, folder, mStatus);
}

// ---- Implementations and bindings -------------------------------------------------------------

bool QelNativeReader7::ReadImplementation(QelImplementation* implementation)
{
    GetFile()->ReadIntField("Version", 100);
    return ReadObjectProperties(implementation);
}

bool QelNativeReader7::ReadBindingEntries(QelBindingTableBase* table)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Version", 100);
    const bool result = ReadObjectProperties(table);
    QelReadNativeBindingEntries(file, table);
    return result;
}

bool QelNativeReader7::ReadBindingTable(QelBindingTable* table) { return ReadBindingEntries(table); }

bool QelNativeReader7::ReadBindingOperator(QelBindingOperator* bindingOperator)
{
    return ReadBindingEntries(bindingOperator);
}
