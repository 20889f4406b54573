// QelTexture: the base of every texture. It says how an image is placed on a surface (transform,
// UV swap, wrap modes, mapping type with its planar axis, cropping), how it is combined (blend
// mode, alpha source, default alpha, premultiplied alpha) and what it is used for. Most of it is
// properties; the mapping type, planar normal, alpha source, cropping and model UV transform are
// plain members.
// Invariant: the mapping-type member pair and the index of "CurrentMappingType" follow each other
// through one fixed correspondence (see QelTexture.cpp), in both directions: the setters write
// the index, and any write of the index updates the members.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelObject.h"

// Where the alpha comes from.
enum QelTextureAlphaSource : int {
    kQelTextureAlphaNone = 0,
    kQelTextureAlphaRGBIntensity = 1,
    kQelTextureAlphaBlack = 2,
};
// How the texture is projected onto a surface.
enum QelTextureMappingType : int {
    kQelTextureMappingNone = 0,
    kQelTextureMappingPlanar = 1,
    kQelTextureMappingSpherical = 2,
    kQelTextureMappingCylindrical = 3,
    kQelTextureMappingBox = 4,
    kQelTextureMappingFace = 5,
    kQelTextureMappingUV = 6,
    kQelTextureMappingEnvironment = 7,
};
// The projection axis of planar mapping.
enum QelTexturePlanarMappingNormal : int {
    kQelTexturePlanarNormalX = 0,
    kQelTexturePlanarNormalY = 1,
    kQelTexturePlanarNormalZ = 2,
};
// What the texture is used for.
enum QelTextureUse : int {
    kQelTextureUseStandard = 0,
    kQelTextureUseShadowMap = 1,
    kQelTextureUseLightMap = 2,
    kQelTextureUseSphericalReflectionMap = 3,
    kQelTextureUseSphereReflectionMap = 4,
    kQelTextureUseBumpNormalMap = 5,
};
// The index of "WrapModeU" and "WrapModeV".
enum QelTextureWrapMode : int {
    kQelTextureWrapRepeat = 0,
    kQelTextureWrapClamp = 1,
};
// The index of "CurrentTextureBlendMode".
enum QelTextureBlendMode : int {
    kQelTextureBlendTranslucent = 0,
    kQelTextureBlendAdditive = 1,
    kQelTextureBlendModulate = 2,
    kQelTextureBlendModulate2 = 3,
};

// Field names and texts (by code) of the older native file versions.
inline constexpr const char* kQelTextureAlphaSourceField = "Texture_Alpha_Source";
inline constexpr const char* kQelTextureAlphaSourceTexts[] = {"None", "RGB_Intensity", "Alpha_Black"};
inline constexpr const char* kQelTextureMappingTypeField = "Texture_Mapping_Type";
inline constexpr const char* kQelTextureMappingTypeTexts[] = {"None", "Planar", "Spherical", "Cylindrical",
                                                              "Box",  "Face",   "UV",        "Environment"};
inline constexpr const char* kQelTexturePlanarMappingNormalField = "Texture_Planar_Mapping_Normal";
inline constexpr const char* kQelTexturePlanarMappingNormalTexts[] = {"X", "Y", "Z"};
inline constexpr const char* kQelTextureUseField = "TextureUse";
inline constexpr const char* kQelTextureUseTexts[] = {"Standard",          "ShadowMap",          "LightMap",
                                                      "SphericalReflexionMap", "SphereReflexionMap", "BumpNormalMap"};
inline constexpr const char* kQelTextureCroppingField = "Cropping";
inline constexpr const char* kQelTextureUVTranslationField = "ModelUVTranslation";
inline constexpr const char* kQelTextureUVScalingField = "ModelUVScaling";
inline constexpr const char* kQelTextureDefaultAlphaField = "TextureAlpha";
inline constexpr const char* kQelTextureSwapUVField = "SwapUV";
inline constexpr const char* kQelTextureWrapUField = "WrapU";
inline constexpr const char* kQelTextureWrapVField = "WrapV";
inline constexpr const char* kQelTextureBlendModeField = "BlendMode";

inline constexpr int kQelTexturePropertyCount = 14;

class QelTexture : public QelObject {
public:
    static QelClassId ClassId;

    static QelTexture* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelTexture* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From another texture of exactly this class: names, values, alpha source, mapping type and
    // normal, model UV scaling and translation. The cropping stays.
    QelObject& Copy(const QelObject& other) override;
    // The object's Construct, then Reset.
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    // A write of "CurrentMappingType" updates the mapping-type members.
    bool PropertyNotify(QelPropertyNotifyType type, QelProperty& property) override;
    // Members back to: cropping 0, alpha source none, mapping UV, normal X, UV scaling (1, 1),
    // UV translation (0, 0). Properties are not touched.
    virtual void Reset();

    // "TextureVideoClip", the type the native writers store.
    QelString GetTextureType() const;

    bool GetSwapUV() const;
    void SetSwapUV(bool value);
    bool GetPremultiplyAlpha() const;
    void SetPremultiplyAlpha(bool value);
    // Stored unchecked.
    int GetAlphaSource() const { return mAlphaSource; }
    void SetAlphaSource(int source) { mAlphaSource = source; }
    // Four integers kept by argument position; their meaning is the caller's.
    void SetCropping(int first, int second, int third, int fourth);
    int GetCroppingFirst() const { return mCropping[0]; }
    int GetCroppingSecond() const { return mCropping[1]; }
    int GetCroppingThird() const { return mCropping[2]; }
    int GetCroppingFourth() const { return mCropping[3]; }
    // Stores the type unchecked, then writes its "CurrentMappingType" index (planar: by normal).
    void SetMappingType(int type);
    int GetMappingType() const { return mMappingType; }
    // Stores the normal; while the type is planar also writes its index.
    void SetPlanarMappingNormal(int normal);
    int GetPlanarMappingNormal() const { return mPlanarNormal; }
    void SetTextureUse(int use);
    int GetTextureUse() const;
    void SetWrapMode(int u, int v);
    int GetWrapModeU() const;
    int GetWrapModeV() const;
    void SetBlendMode(int mode);
    int GetBlendMode() const;
    // No range limit.
    void SetDefaultAlpha(double alpha);
    double GetDefaultAlpha() const;
    // "Translation" = (u, v, 0).
    void SetTranslation(double u, double v);
    double GetTranslationU() const;
    double GetTranslationV() const;
    void SetRotation(double u, double v, double w);
    double GetRotationU() const;
    double GetRotationV() const;
    double GetRotationW() const;
    // "Scaling" = (u, v, 1).
    void SetScale(double u, double v);
    double GetScaleU() const;
    double GetScaleV() const;
    // The property's three components with w = 1.
    QelVector4 GetTranslation() const;
    QelVector4 GetRotation() const;
    QelVector4 GetScale() const;
    void SetUVTranslation(const QelVector2& translation) { mUVTranslation = translation; }
    QelVector2& GetUVTranslation() { return mUVTranslation; }
    const QelVector2& GetUVTranslation() const { return mUVTranslation; }
    void SetUVScaling(const QelVector2& scaling) { mUVScaling = scaling; }
    QelVector2& GetUVScaling() { return mUVScaling; }
    const QelVector2& GetUVScaling() const { return mUVScaling; }

    // Names without their trailing digits and blanks, placement values (exactly), cropping,
    // alpha source, mapping, use, swap, premultiply and model UV transform. Wrap and blend modes,
    // pivots, UV set and the derived classes' members are not compared.
    bool IsEqual(const QelTexture& other) const;

    // The "CurrentMappingType" index for a mapping type and planar normal; -1 when nothing is
    // written (planar with a normal other than X, Y, Z).
    static int MappingIndexFor(int type, int normal);
    // The members an index stands for; the normal is written only when planarNormal is not -1.
    static void MappingFromIndex(int index, int& type, int& planarNormal);
    // "TextureTypeUse" index for a use, and back: the correspondence is its own inverse.
    static int TextureUseIndex(int use);

    QelProperty TextureTypeUse, Alpha, CurrentMappingType, WrapModeU, WrapModeV, UVSwap, PremultiplyAlpha;
    QelProperty Translation, Rotation, Scaling, RotationPivot, ScalingPivot, CurrentTextureBlendMode, UVSet;

protected:
    QelTexture(QelManager* manager, const char* name);
    ~QelTexture() override;

private:
    int mCropping[4] = {0, 0, 0, 0};
    int mAlphaSource = kQelTextureAlphaNone;
    int mMappingType = kQelTextureMappingUV;
    int mPlanarNormal = kQelTexturePlanarNormalX;
    QelVector2 mUVScaling;     // (0, 0) until Construct
    QelVector2 mUVTranslation;
};
