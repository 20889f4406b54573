// Shading records of version-7 files: materials (with the colour values of older material records
// given for the time of the property block only), file, layered and procedural textures,
// thumbnails and video clips with their media embedded on request. Records of objects made as
// references of others carry only what differs from their source.
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelVideo.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelProceduralTexture.h"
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

} // namespace

bool QelNativeWriter7Impl::WriteMaterial(QelSurfaceMaterial* material)
{
    WriteObjectHeader(material, "Material");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 102);
    const QelSurfaceMaterial* source = SourceOf<QelSurfaceMaterial>(material);
    if (!source || !source->ShadingModel.CompareValue(material->ShadingModel))
        mFile->WriteStringField("ShadingModel", material->ShadingModel.Get<QelString>().ToLower());
    if (!source || !source->MultiLayer.CompareValue(material->MultiLayer))
        mFile->WriteIntField("MultiLayer", material->MultiLayer.Get<bool>() ? 1 : 0);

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
    StepAndWriteObjectProperties(material);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteFileTexture(QelFileTexture* texture)
{
    const QelFileTexture* source = SourceOf<QelFileTexture>(texture);
    WriteObjectHeader(texture, "Texture");
    mFile->BeginWriteBlock();
    const QelString type = texture->GetTextureType();
    if (!source || source->GetTextureType().Compare(type) != 0) mFile->WriteStringField("Type", type);
    mFile->WriteIntField("Version", 202);
    const QelString name = texture->GetNameWithTypePrefix();
    if (!source || source->GetNameWithTypePrefix().Compare(name) != 0) mFile->WriteStringField("TextureName", name);
    StepAndWriteObjectProperties(texture);
    if (!source || source->GetMediaName().Compare(texture->GetMediaName()) != 0)
        mFile->WriteStringField("Media", QelString("Video::") + texture->GetMediaName());
    if (!source || std::strcmp(source->GetFileName(), texture->GetFileName()) != 0)
        mFile->WriteStringField("FileName", texture->GetFileName());
    if (!source || std::strcmp(source->GetRelativeFileName(), texture->GetRelativeFileName()) != 0)
        mFile->WriteStringField("RelativeFilename", texture->GetRelativeFileName());
    auto pair = [&](const char* field, const QelVector2& value, const QelVector2* other) {
        if (other && other->x == value.x && other->y == value.y) return;
        mFile->BeginWriteField(field);
        mFile->WriteDouble(value.x);
        mFile->WriteDouble(value.y);
        mFile->EndWriteField();
    };
    pair("ModelUVTranslation", texture->GetUVTranslation(), source ? &source->GetUVTranslation() : nullptr);
    pair("ModelUVScaling", texture->GetUVScaling(), source ? &source->GetUVScaling() : nullptr);
    if (!source || source->GetAlphaSource() != texture->GetAlphaSource())
        mFile->WriteStringField("Texture_Alpha_Source", AlphaSourceText(texture->GetAlphaSource()));
    const int cropping[4] = {texture->GetCroppingFirst(), texture->GetCroppingSecond(), texture->GetCroppingThird(),
                             texture->GetCroppingFourth()};
    const bool sameCropping = source && source->GetCroppingFirst() == cropping[0] &&
                              source->GetCroppingSecond() == cropping[1] && source->GetCroppingThird() == cropping[2] &&
                              source->GetCroppingFourth() == cropping[3];
    if (!sameCropping) {
        mFile->BeginWriteField("Cropping");
        for (int c : cropping) mFile->WriteInt(c);
        mFile->EndWriteField();
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteLayeredTexture(QelLayeredTexture* texture)
{
    const bool newer = mWriter->GetTargetVersion() > 201100;
    WriteObjectHeader(texture, "LayeredTexture");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("LayeredTexture", newer ? 101 : 100);
    StepAndWriteObjectProperties(texture);
    mFile->BeginWriteField("BlendModes");
    for (int i = 0; i < texture->GetLayerCount(); ++i) {
        int mode = 0;
        texture->GetTextureBlendMode(i, mode);
        mFile->WriteInt(mode);
    }
    mFile->EndWriteField();
    if (newer) {
        mFile->BeginWriteField("Alphas");
        for (int i = 0; i < texture->GetLayerCount(); ++i) {
            double alpha = 1.0;
            texture->GetTextureAlpha(i, alpha);
            mFile->WriteDouble(alpha);
        }
        mFile->EndWriteField();
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteProceduralTexture(QelProceduralTexture* texture)
{
    WriteObjectHeader(texture, "ProceduralTexture");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("ProceduralTexture", 100);
    StepAndWriteObjectProperties(texture);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteThumbnail(QelThumbnail* thumbnail)
{
    if (thumbnail->GetSize() == 0) return false;
    const QelThumbnail* source = SourceOf<QelThumbnail>(thumbnail);
    const int bytes = thumbnail->GetSizeInBytes();
    const uint8_t* image = thumbnail->GetThumbnailImage();
    bool differs = !source || source->GetDataFormat() != thumbnail->GetDataFormat() ||
                   source->GetSize() != thumbnail->GetSize() || source->GetSizeInBytes() != bytes;
    if (!differs) {
        const uint8_t* other = source->GetThumbnailImage();
        differs = (image == nullptr) != (other == nullptr) || (image && bytes > 0 && std::memcmp(image, other, size_t(bytes)) != 0);
    }
    WriteObjectHeader(thumbnail, "Thumbnail");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    if (differs) {
        mFile->WriteIntField("Format", int(thumbnail->GetDataFormat()));
        mFile->WriteIntField("Size", thumbnail->GetSize());
        mFile->WriteIntField("ImageEncoding", 0);
        if (bytes > 0 && image) {
            mFile->BeginWriteField("ImageData");
            mFile->WriteArrayUChar(bytes, image);
            mFile->EndWriteField();
        }
    }
    StepAndWriteObjectProperties(thumbnail);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteVideos(QelDocument* document)
{
    QelObjectDepthArray videos;
    CollectObjectsOfClass(document, QelVideo::ClassId, videos);
    if (videos.GetCount() == 0) return true;
    const bool embed = GetOption(QelNativeExportOptions::kEmbedded, false);
    for (int i = 0; i < videos.GetCount() && !mAborted; ++i) {
        auto* video = QelCast<QelVideo>(videos[i].object);
        if (!video) continue;
        WriteObjectHeader(video, "Video");
        mFile->BeginWriteBlock();
        // An image sequence is never embedded.
        WriteVideo(video, video->GetFileName(), embed && !video->GetImageSequence());
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    return true;
}

bool QelNativeWriter7Impl::WriteVideo(QelVideo* video, const QelString& fileName, bool embed)
{
    if (video->GetReferenceSource()) return StepAndWriteObjectProperties(video);
    const QelString type = video->GetTypeName();
    mFile->WriteStringField("Type", type);
    // The name relative to the file being written goes into the record only: the clip keeps its own
    // (its property block carries the absolute name, which is the one given).
    const QelString relative = mFile->GetRelativePath(fileName);
    StepAndWriteObjectProperties(video);
    mFile->WriteIntField("UseMipMap", video->GetUseMipMap() ? 1 : 0);
    mFile->WriteStringField("Filename", fileName);
    mFile->WriteStringField("RelativeFilename", relative);
    if (!embed) return true;
    if (QelFileUtils::Exists(fileName) || QelFileUtils::Exists(relative)) {
        mFile->BeginWriteField("Content");
        const bool written = mFile->WriteEmbeddedFile(fileName, relative);
        mFile->EndWriteField();
        return written;
    }
    if (QelUserNotification* notification = mManager ? mManager->GetUserNotification() : nullptr)
        notification->AddDetail(kQelNotificationMediaNotEmbedded, fileName);
    return false;
}
