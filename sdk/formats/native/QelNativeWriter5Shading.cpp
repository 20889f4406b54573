// Version-5 media, texture, material and cluster records. The media record names every file
// texture's and camera back plate's media (the texture and camera records use the names); the
// texture and material records list their animated properties from flags gathered once per export.
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelLegacyAnim.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter5.h"
#include "sdk/object/QelDataType.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <vector>

namespace {

struct TextureFlags {
    bool set[4];
};
struct MaterialFlags {
    bool set[7];
};

bool AnyChannel(QelObject* object, const char* property)
{
    for (const char* channel : {"X", "Y", "Z"})
        if (QelLegacyAnim::IsPropertyAnimated(object, property, channel)) return true;
    return false;
}

// The media lists: normalised paths and their names, one to one.
struct MediaLists {
    std::vector<QelString> paths;
    std::vector<QelString> names;

    // The name of the path, made unique when the path is new; base alone when either is empty.
    QelString NameFor(const QelString& path, const QelString& base)
    {
        if (path.IsEmpty() || base.IsEmpty()) return base;
        for (size_t i = 0; i < paths.size(); ++i)
            if (paths[i] == path) return names[i];
        QelString name = base;
        for (int counter = 1; Taken(name); ++counter) {
            name = base;
            name += counter;
        }
        paths.push_back(path);
        names.push_back(name);
        return name;
    }
    bool Taken(const QelString& name) const
    {
        for (const QelString& existing : names)
            if (existing == name) return true;
        return false;
    }
};

const char* Pick(const char* const* texts, int count, int index, int fallback)
{
    return index >= 0 && index < count ? texts[index] : texts[fallback];
}

void WritePair(QelNativeFile& file, const char* name, double a, double b)
{
    file.BeginWriteField(name);
    file.WriteDouble(a);
    file.WriteDouble(b);
    file.EndWriteField();
}

void WriteTriple(QelNativeFile& file, const char* name, const QelDouble3& v)
{
    file.BeginWriteField(name);
    for (double d : v.data) file.WriteDouble(d);
    file.EndWriteField();
}

QelDouble3 Times(const QelDouble3& color, double factor)
{
    return QelDouble3(color.data[0] * factor, color.data[1] * factor, color.data[2] * factor);
}

} // namespace

// ---- Animated flags ---------------------------------------------------------------------------

void QelNativeWriter5::CollectAnimatedFlags(QelScene* scene)
{
    ReleaseAnimatedFlags();
    for (int i = 0; i < scene->GetTextureCount(); ++i) {
        QelTexture* texture = scene->GetTexture(i);
        auto* flags = texture ? QelNew<TextureFlags>() : nullptr;
        if (!flags) continue;
        const char* names[] = {"Translation", "Rotation", "Scaling"};
        for (int f = 0; f < 3; ++f) flags->set[f] = AnyChannel(texture, names[f]);
        flags->set[3] = false;
        if (!mTextureFlags.Add(uint64_t(uintptr_t(texture)), flags)) QelDelete(flags);
    }
    for (int i = 0; i < scene->GetMaterialCount(); ++i) {
        QelSurfaceMaterial* material = scene->GetMaterial(i);
        auto* flags = material ? QelNew<MaterialFlags>() : nullptr;
        if (!flags) continue;
        const char* names[] = {"Ambient", "Diffuse", "Specular", "Emissive"};
        for (int f = 0; f < 4; ++f) flags->set[f] = AnyChannel(material, names[f]);
        for (int f = 4; f < 7; ++f) flags->set[f] = false;
        if (!mMaterialFlags.Add(uint64_t(uintptr_t(material)), flags)) QelDelete(flags);
    }
}

void QelNativeWriter5::ReleaseAnimatedFlags()
{
    for (int i = mTextureFlags.GetCount() - 1; i >= 0; --i) QelDelete(static_cast<TextureFlags*>(mTextureFlags.GetAt(i)));
    mTextureFlags.Clear();
    for (int i = mMaterialFlags.GetCount() - 1; i >= 0; --i)
        QelDelete(static_cast<MaterialFlags*>(mMaterialFlags.GetAt(i)));
    mMaterialFlags.Clear();
}

// ---- Media ------------------------------------------------------------------------------------

bool QelNativeWriter5::WriteClip(const QelString& path, bool embed)
{
    const bool embedding = embed && mFile->IsBinary();
    if (embedding) {
        mFile->WriteIntField("Version", 101);
        mFile->WriteBoolField("OriginalFormat", true);
        mFile->WriteStringField("OriginalFilename", path);
    }
    mFile->WriteStringField("Filename", path);
    const QelString relative(mFile->GetRelativePath(path));
    mFile->WriteStringField("RelativeFilename", relative);
    if (!embedding) return true;
    mFile->BeginWriteField("Content");
    const bool copied = mFile->WriteEmbeddedFile(path, relative);
    mFile->EndWriteField();
    return copied;
}

bool QelNativeWriter5::WriteMedia(QelScene* scene, bool embed, int& mediaCount)
{
    MediaLists media;
    for (int i = 0; i < scene->GetTextureCount(); ++i) {
        auto* texture = QelCast<QelFileTexture>(scene->GetTexture(i));
        if (!texture) continue;
        const QelString path = QelPathUtils::Normalize(texture->GetFileName());
        const QelString base = QelPathUtils::GetFileName(path, false);
        texture->SetMediaName(media.NameFor(path, base));
    }
    const QelProperty& members = scene->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(QelCamera::ClassId); ++i) {
        auto* camera = static_cast<QelCamera*>(members.GetSourceObject(QelCamera::ClassId, i));
        const char* file = camera ? camera->GetBackgroundFileName() : nullptr;
        if (!camera) continue;
        const QelString path = QelPathUtils::Normalize(file ? file : "");
        const QelString base = QelPathUtils::GetFileName(path, true);
        camera->SetBackgroundMediaName(media.NameFor(path, base));
    }
    mFile->BeginWriteField("Media");
    mFile->BeginWriteBlock();
    mFile->BeginWriteField("Video");
    mFile->BeginWriteBlock();
    for (size_t i = 0; i < media.names.size(); ++i) {
        mFile->BeginWriteField("Video");
        mFile->WriteString(media.names[i]);
        mFile->BeginWriteBlock();
        mFile->WriteStringField("Type", "Clip");
        WriteClip(media.paths[i], embed);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    mediaCount = int(media.names.size());
    return true;
}

// ---- Textures and materials -------------------------------------------------------------------

bool QelNativeWriter5::WriteTexture(QelTexture* texture)
{
    static constexpr const char* kAlphaSources[] = {"None", "RGB_Intensity", "Alpha_Black"};
    static constexpr const char* kMappings[] = {"None", "Planar", "Spherical", "Cylindrical",
                                                "Box",  "Face",   "UV",        "Environment"};
    static constexpr const char* kNormals[] = {"X", "Y", "Z"};
    static constexpr const char* kUses[] = {"Standard",  "ShadowMap", "LightMap", "SphericalReflexionMap",
                                            "SphereReflexionMap", "BumpNormalMap"};
    auto* file = QelCast<QelFileTexture>(texture);
    const QelString name = texture->GetNameWithTypePrefix();
    mFile->BeginWriteField("Texture");
    mFile->WriteString(name);
    mFile->BeginWriteBlock();
    mFile->WriteStringField("Type", "TextureVideoClip");
    mFile->WriteIntField("Version", 202);
    mFile->WriteStringField("TextureName", name);
    mFile->WriteStringField("Media", file ? file->GetMediaName() : QelString());
    const QelDouble3 translation = texture->Translation.Get<QelDouble3>();
    const QelDouble3 scaling = texture->Scaling.Get<QelDouble3>();
    WritePair(*mFile, "Translation", translation.data[0], translation.data[1]);
    WritePair(*mFile, "Scaling", scaling.data[0], scaling.data[1]);
    WritePair(*mFile, "ModelUVTranslation", texture->GetUVTranslation().x, texture->GetUVTranslation().y);
    WritePair(*mFile, "ModelUVScaling", texture->GetUVScaling().x, texture->GetUVScaling().y);
    WriteTriple(*mFile, "Rotation", texture->Rotation.Get<QelDouble3>());
    mFile->WriteDoubleField("TextureAlpha", texture->Alpha.Get<double>());
    mFile->WriteStringField("Texture_Alpha_Source", Pick(kAlphaSources, 3, texture->GetAlphaSource(), 0));
    mFile->BeginWriteField("Cropping");
    for (int c : {texture->GetCroppingFirst(), texture->GetCroppingSecond(), texture->GetCroppingThird(),
                  texture->GetCroppingFourth()})
        mFile->WriteInt(c);
    mFile->EndWriteField();
    mFile->WriteStringField("Texture_Mapping_Type", Pick(kMappings, 8, texture->GetMappingType(), 6));
    mFile->WriteStringField("Texture_Planar_Mapping_Normal", Pick(kNormals, 3, texture->GetPlanarMappingNormal(), 0));
    mFile->WriteIntField("SwapUV", texture->UVSwap.Get<bool>() ? 1 : 0);
    mFile->WriteIntField("MaterialMode", file && !file->UseMaterial.Get<bool>() ? 1 : 0);
    mFile->WriteStringField("TextureUse", Pick(kUses, 6, texture->GetTextureUse(), 0));
    mFile->WriteIntField("WrapU", texture->WrapModeU.Get<int>());
    mFile->WriteIntField("WrapV", texture->WrapModeV.Get<int>());
    mFile->WriteIntField("BlendMode", texture->CurrentTextureBlendMode.Get<int>());
    if (auto* flags = static_cast<TextureFlags*>(mTextureFlags.Find(uint64_t(uintptr_t(texture))))) {
        static constexpr const char* kNames[] = {"Translation", "Rotation", "Scaling", "Alpha"};
        if (flags->set[0] || flags->set[1] || flags->set[2] || flags->set[3]) {
            for (const char* field : {"AnimatedProperty", "Animated"}) {
                mFile->BeginWriteField(field);
                for (int f = 0; f < 4; ++f)
                    if (flags->set[f]) mFile->WriteString(kNames[f]);
                mFile->EndWriteField();
            }
        }
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter5::WriteMaterial(QelSurfaceMaterial* material)
{
    QelDouble3 ambient, diffuse, specular, emissive;
    double shininess = 0.0, alpha = 1.0, reflectivity = 0.0;
    auto alphaFrom = [](const QelDouble3* transparent, const double* factor) {
        const double average = transparent ? (transparent->data[0] + transparent->data[1] + transparent->data[2]) / 3.0 : 1.0;
        if (!transparent && !factor) return 1.0;
        return 1.0 - average * (factor ? *factor : 1.0);
    };
    if (auto* lambert = QelCast<QelSurfaceLambert>(material)) {
        ambient = Times(lambert->AmbientColor.Get<QelDouble3>(), lambert->AmbientFactor.Get<double>());
        diffuse = Times(lambert->DiffuseColor.Get<QelDouble3>(), lambert->DiffuseFactor.Get<double>());
        emissive = Times(lambert->EmissiveColor.Get<QelDouble3>(), lambert->EmissiveFactor.Get<double>());
        const QelDouble3 t = lambert->TransparentColor.Get<QelDouble3>();
        const double factor = lambert->TransparencyFactor.Get<double>();
        alpha = alphaFrom(&t, &factor);
        if (auto* phong = QelCast<QelSurfacePhong>(material)) {
            specular = Times(phong->SpecularColor.Get<QelDouble3>(), phong->SpecularFactor.Get<double>());
            shininess = phong->ShininessExponent.Get<double>();
            reflectivity = phong->ReflectionFactor.Get<double>();
        }
    } else {
        const QelDataType& color = QelGetStandardDataType(kQelDataTypeColor);
        const QelDataType& number = QelGetStandardDataType(kQelDataTypeNumber);
        auto scaled = [&](const char* colorName, const char* factorName) {
            const QelProperty c = material->FindProperty(colorName, color);
            const QelProperty f = material->FindProperty(factorName, number);
            if (!c.IsValid()) return QelDouble3();
            return Times(c.Get<QelDouble3>(), f.IsValid() ? f.Get<double>() : 1.0);
        };
        ambient = scaled("AmbientColor", "AmbientFactor");
        diffuse = scaled("DiffuseColor", "DiffuseFactor");
        specular = scaled("SpecularColor", "SpecularFactor");
        emissive = scaled("EmissiveColor", "EmissiveFactor");
        const QelProperty exponent = material->FindProperty("ShininessExponent", number);
        if (exponent.IsValid()) shininess = exponent.Get<double>();
        const QelProperty t = material->FindProperty("TransparentColor", color);
        const QelProperty f = material->FindProperty("TransparencyFactor", number);
        const QelDouble3 tValue = t.IsValid() ? t.Get<QelDouble3>() : QelDouble3();
        const double fValue = f.IsValid() ? f.Get<double>() : 1.0;
        alpha = alphaFrom(t.IsValid() ? &tValue : nullptr, f.IsValid() ? &fValue : nullptr);
        const QelProperty r = material->FindProperty("ReflectionFactor", number);
        if (r.IsValid()) reflectivity = r.Get<double>();
    }
    mFile->BeginWriteField("Material");
    mFile->WriteString(material->GetNameWithTypePrefix());
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    mFile->WriteStringField("ShadingModel", material->ShadingModel.Get<QelString>().ToLower());
    WriteTriple(*mFile, "Ambient", ambient);
    WriteTriple(*mFile, "Diffuse", diffuse);
    WriteTriple(*mFile, "Specular", specular);
    WriteTriple(*mFile, "Emissive", emissive);
    mFile->WriteDoubleField("Shininess", shininess);
    mFile->WriteDoubleField("Alpha", alpha);
    mFile->WriteDoubleField("Reflectivity", reflectivity);
    if (auto* flags = static_cast<MaterialFlags*>(mMaterialFlags.Find(uint64_t(uintptr_t(material))))) {
        static constexpr int kOrder[] = {3, 0, 1, 2, 4, 6, 5};
        static constexpr const char* kNames[] = {"Ambient", "Diffuse", "Specular",    "Emissive",
                                                 "Opacity", "Shininess", "Reflectivity"};
        bool any = false;
        for (bool set : flags->set) any = any || set;
        if (any) {
            for (const char* field : {"AnimatedProperty", "Animated"}) {
                mFile->BeginWriteField(field);
                for (int f : kOrder)
                    if (flags->set[f]) mFile->WriteString(kNames[f]);
                mFile->EndWriteField();
            }
        }
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter5::WriteCluster(QelCluster* cluster)
{
    if (!cluster || !cluster->GetLink()) return false;
    return QelWriteNativeClusterRecord(*this, cluster);
}
