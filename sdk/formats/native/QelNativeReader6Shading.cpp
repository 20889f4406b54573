// QelNativeReader6 and QelNativeReader5: texture, layered-texture and material records. Older
// files store a UV translation and scaling v first and a texture's cropping in reverse order; old
// materials keep their colours under older property names, at full factor.
#include "sdk/formats/native/QelNativeReader5.h"
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelVector2.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader5State.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cctype>
#include <cstring>

namespace {

struct TextureWord {
    const char* word;
    int value;
};

constexpr TextureWord kAlphaSources[] = {{"None", 0}, {"RGB_Intensity", 1}, {"Alpha_Black", 2}};
constexpr TextureWord kMappingTypes[] = {{"None", 0}, {"Planar", 1}, {"Spherical", 2}, {"Cylindrical", 3},
                                         {"Box", 4},  {"Face", 5},   {"UV", 6},        {"Environment", 7}};
constexpr TextureWord kPlanarNormals[] = {{"X", 0}, {"Y", 1}, {"Z", 2}};
constexpr TextureWord kTextureUses[] = {{"Standard", 0},          {"ShadowMap", 1},          {"LightMap", 2},
                                        {"SphericalReflexionMap", 3}, {"SphereReflexionMap", 4}, {"BumpNormalMap", 5}};

template <size_t N> int WordValue(const TextureWord (&table)[N], const QelString& word)
{
    for (const TextureWord& row : table)
        if (word == row.word) return row.value;
    return 0;
}

QelString TextAfterPrefix(const QelString& text)
{
    const char* colons = std::strstr(text.Buffer(), "::");
    return colons ? QelString(colons + 2) : text;
}

double ClampAlpha(double value) { return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value); }

QelString Lowered(const QelString& text)
{
    std::string lowered(text.Buffer());
    for (char& c : lowered) c = char(std::tolower(static_cast<unsigned char>(c)));
    return QelString(lowered.c_str());
}

void SetColour(QelProperty& property, const double values[3])
{
    const QelDouble3 value(values[0], values[1], values[2]);
    property.Set(&value, kQelValueVector, true);
}

} // namespace

// ---- Fields every texture form shares ----------------------------------------------------------

namespace {

// UV translation and scaling: the first value is v, the second u.
void ReadTextureUVFields(QelNativeFile& file, QelTexture* texture)
{
    if (file.BeginReadField("ModelUVTranslation")) {
        const double v = file.ReadDouble();
        const double u = file.ReadDouble();
        texture->SetUVTranslation(QelVector2(u, v));
        file.EndReadField();
    }
    if (file.BeginReadField("ModelUVScaling")) {
        const double v = file.ReadDouble();
        const double u = file.ReadDouble();
        texture->SetUVScaling(QelVector2(u, v));
        file.EndReadField();
    }
}

// "Cropping" holds the four values last to first.
void ReadTextureCropping(QelNativeFile& file, QelTexture* texture)
{
    if (!file.BeginReadField("Cropping")) return;
    const int c1 = file.ReadInt();
    const int c2 = file.ReadInt();
    const int c3 = file.ReadInt();
    const int c4 = file.ReadInt();
    texture->SetCropping(c4, c3, c2, c1);
    file.EndReadField();
}

} // namespace

// ---- Version 6 --------------------------------------------------------------------------------

bool QelNativeReader6::ReadTexture(QelFileTexture* texture)
{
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
    // A texture missing where the file says is looked for beside the scene by its relative name;
    // only a regular file found there is taken.
    const QelString relative = texture->GetRelativeFileName();
    if (mImpl->GetBoolOption(QelNativeReader6Options::kExtractEmbedded, true) &&
        !QelFileUtils::Exists(texture->GetFileName()) && !relative.IsEmpty()) {
        const QelString beside = QelPathUtils::Normalize(file.GetFullPath(relative));
        if (QelNativeReader6Impl::IsRegularFile(beside)) texture->SetFileName(beside);
    }
    if (file.BeginReadField("Media")) {
        texture->SetMediaName(QelObject::StripPrefix(file.ReadString()));
        file.EndReadField();
    }
    ReadObjectProperties(texture);
    ReadTextureUVFields(file, texture);
    if (file.BeginReadField("Texture_Alpha_Source")) {
        texture->SetAlphaSource(WordValue(kAlphaSources, QelString(file.ReadString())));
        file.EndReadField();
    }
    ReadTextureCropping(file, texture);
    return true;
}

bool QelNativeReader6::ReadLayeredTexture(QelLayeredTexture* texture)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Version", 100);
    if (file.BeginReadField("BlendModes")) {
        const int layers = file.GetValueCount();
        texture->SetLayerCount(layers);
        for (int i = 0; i < layers; ++i) {
            const int mode = file.ReadInt();
            texture->SetTextureBlendMode(i, mode >= 0 && mode <= 30 ? mode : 5);
            texture->SetTextureAlpha(i, 1.0);
        }
        file.EndReadField();
    }
    return ReadObjectProperties(texture);
}

QelSurfaceMaterial* QelNativeReader6::ReadMaterial(const char* name, const char* shadingModel,
                                                   QelSurfaceMaterial* referenced)
{
    QelNativeFile& file = *GetFile();
    QelManager* manager = GetManager();
    if (!manager) return nullptr;
    const int version = file.ReadIntField("Version", 100);
    QelString model = shadingModel ? shadingModel : "";
    if (model.IsEmpty()) model = file.ReadStringField("ShadingModel", "Phong");
    QelSurfaceMaterial* material = nullptr;
    auto create = [&](const QelClassId& classId) {
        QelObject* object = classId.IsValid() ? manager->CreateObject(classId, name) : nullptr;
        material = QelCast<QelSurfaceMaterial>(object);
        if (!material && object) object->Destroy();
    };
    if (referenced) {
        QelObject* clone = referenced->Clone(1);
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
    } else {
        create(QelSurfaceMaterial::ClassId);
        if (material) material->ShadingModel.Set(model);
    }
    if (!material) return nullptr;
    material->MultiLayer.Set(file.ReadIntField("MultiLayer", 0) != 0);
    ReadObjectProperties(material);
    if (version < 102) QelUpgradeNativeLegacyMaterial(material);
    return material;
}

// ---- Version 5 --------------------------------------------------------------------------------

bool QelNativeReader5::ReadTexture(QelFileTexture* texture)
{
    QelNativeFile& file = *GetFile();
    if (file.IsNestedSceneMode()) return ReadLegacyTexture5(texture);
    texture->SetName(TextAfterPrefix(QelString(file.ReadStringField("TextureName", ""))));
    // Empty names change nothing.
    const QelString fileName = file.ReadStringField("FileName", "");
    const QelString relativeName = file.ReadStringField("RelativeFilename", "");
    if (!fileName.IsEmpty()) texture->SetFileName(fileName);
    if (!relativeName.IsEmpty()) texture->SetRelativeFileName(relativeName);
    texture->SetMediaName(TextAfterPrefix(QelString(file.ReadStringField("Media", ""))));
    ReadProperties5(texture);
    ReadTextureUVFields(file, texture);
    texture->SetAlphaSource(WordValue(kAlphaSources, QelString(file.ReadStringField("Texture_Alpha_Source", ""))));
    ReadTextureCropping(file, texture);
    return true;
}

bool QelNativeReader5::ReadLegacyTexture5(QelFileTexture* texture)
{
    // The field's value names the texture; its block holds the rest.
    QelNativeFile& file = *GetFile();
    texture->SetName(TextAfterPrefix(QelString(file.ReadString())));
    if (!file.BeginReadBlock()) return true;
    texture->SetMediaName(TextAfterPrefix(QelString(file.ReadStringField("Media", ""))));
    // Translation and scaling hold x and y; z is 0 and 1.
    struct Transform {
        const char* name;
        int values;
        double z;
    };
    static constexpr Transform kTransforms[] = {{"Translation", 2, 0.0}, {"Rotation", 3, 0.0}, {"Scaling", 2, 1.0}};
    for (const Transform& transform : kTransforms) {
        if (!file.BeginReadField(transform.name)) continue;
        double values[3] = {0.0, 0.0, transform.z};
        for (int i = 0; i < transform.values; ++i) values[i] = file.ReadDouble();
        QelProperty property = texture->FindProperty(transform.name);
        if (property.IsValid()) SetColour(property, values);
        file.EndReadField();
    }
    if (file.BeginReadField("TextureAlpha")) {
        texture->SetDefaultAlpha(ClampAlpha(file.ReadDouble()));
        file.EndReadField();
    }
    ReadTextureUVFields(file, texture);
    texture->SetAlphaSource(WordValue(kAlphaSources, QelString(file.ReadStringField("Texture_Alpha_Source", ""))));
    ReadTextureCropping(file, texture);
    texture->SetMappingType(WordValue(kMappingTypes, QelString(file.ReadStringField("Texture_Mapping_Type", ""))));
    texture->SetPlanarMappingNormal(
        WordValue(kPlanarNormals, QelString(file.ReadStringField("Texture_Planar_Mapping_Normal", ""))));
    texture->SetSwapUV(file.ReadBoolField("SwapUV", false));
    texture->SetMaterialUse(file.ReadIntField("MaterialMode", 0));
    texture->SetTextureUse(WordValue(kTextureUses, QelString(file.ReadStringField("TextureUse", ""))));
    const int wrapU = file.ReadIntField("WrapU", 0);
    texture->SetWrapMode(wrapU, file.ReadIntField("WrapV", 0));
    texture->SetBlendMode(file.ReadIntField("BlendMode", 0));
    file.EndReadBlock();
    return true;
}

bool QelNativeReader5::ReadMaterial(QelSurfaceMaterial* material)
{
    QelNativeFile& file = *GetFile();
    if (!file.IsNestedSceneMode()) {
        file.ReadIntField("Version", 100);
        material->ShadingModel.Set(Lowered(QelString(file.ReadStringField("ShadingModel", "phong"))));
        material->MultiLayer.Set(file.ReadIntField("MultiLayer", 0) != 0);
        ReadProperties5(material);
        return true;
    }
    // The legacy form: the field's value names the material, its block holds the colours.
    material->SetName(TextAfterPrefix(QelString(file.ReadString())));
    if (!file.BeginReadBlock()) return true;
    material->ShadingModel.Set(Lowered(QelString(file.ReadStringField("ShadingModel", "phong"))));
    auto* lambert = QelCast<QelSurfaceLambert>(material);
    auto* phong = QelCast<QelSurfacePhong>(material);
    struct Colour {
        const char* field;
        QelProperty QelSurfacePhong::*color;
        QelProperty QelSurfacePhong::*factor;
    };
    static constexpr Colour kColours[] = {
        {"Ambient", &QelSurfacePhong::AmbientColor, &QelSurfacePhong::AmbientFactor},
        {"Diffuse", &QelSurfacePhong::DiffuseColor, &QelSurfacePhong::DiffuseFactor},
        {"Specular", &QelSurfacePhong::SpecularColor, &QelSurfacePhong::SpecularFactor},
        {"Emissive", &QelSurfacePhong::EmissiveColor, &QelSurfacePhong::EmissiveFactor},
    };
    double values[3];
    for (const Colour& colour : kColours) {
        if (!phong || !file.ReadDouble3Field(colour.field, values)) continue;
        SetColour(phong->*colour.color, values);
        (phong->*colour.factor).Set(1.0);
    }
    if (phong && file.BeginReadField("Shininess")) {
        // Sections before version 3000 stored the exponent scaled by 1.28.
        const double shininess = file.ReadDouble();
        phong->ShininessExponent.Set(file.GetCurrentSectionVersion() < 3000 ? shininess / 1.28 : shininess);
        file.EndReadField();
    }
    if (phong && file.BeginReadField("Reflectivity")) {
        phong->ReflectionFactor.Set(file.ReadDouble());
        static constexpr double kWhite[3] = {1.0, 1.0, 1.0};
        SetColour(phong->ReflectionColor, kWhite);
        file.EndReadField();
    }
    if (lambert && file.BeginReadField("Alpha")) {
        const double alpha = file.ReadDouble();
        static constexpr double kWhite[3] = {1.0, 1.0, 1.0};
        SetColour(lambert->TransparentColor, kWhite);
        lambert->TransparencyFactor.Set(1.0 - alpha);
        file.EndReadField();
    }
    file.EndReadBlock();
    return true;
}
