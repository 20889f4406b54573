// Surface materials: the material base and its two shading models, Lambert and Phong (Lambert plus
// specular, shininess and reflection). Everything a material holds is a property; the public
// members are handles on them, kept in member order (which differs from the creation order in one
// place: "NormalMap" is a member before "Bump" but created after it).
// Invariant: once constructed, "ShadingModel" names the most derived of the three classes
// ("Unknown", "Lambert", "Phong"), whatever values the class template holds.
#pragma once

#include "sdk/object/QelObject.h"

class QelSurfaceMaterial : public QelObject {
public:
    static QelClassId ClassId;

    // Property names, as readers, writers and the viewer look them up.
    static constexpr const char* kShadingModel = "ShadingModel";
    static constexpr const char* kMultiLayer = "MultiLayer";
    static constexpr const char* kEmissive = "EmissiveColor";
    static constexpr const char* kEmissiveFactor = "EmissiveFactor";
    static constexpr const char* kAmbient = "AmbientColor";
    static constexpr const char* kAmbientFactor = "AmbientFactor";
    static constexpr const char* kDiffuse = "DiffuseColor";
    static constexpr const char* kDiffuseFactor = "DiffuseFactor";
    static constexpr const char* kBump = "Bump";
    static constexpr const char* kNormalMap = "NormalMap";
    static constexpr const char* kBumpFactor = "BumpFactor";
    static constexpr const char* kTransparentColor = "TransparentColor";
    static constexpr const char* kTransparencyFactor = "TransparencyFactor";
    static constexpr const char* kDisplacementColor = "DisplacementColor";
    static constexpr const char* kDisplacementFactor = "DisplacementFactor";
    static constexpr const char* kVectorDisplacementColor = "VectorDisplacementColor";
    static constexpr const char* kVectorDisplacementFactor = "VectorDisplacementFactor";
    static constexpr const char* kSpecular = "SpecularColor";
    static constexpr const char* kSpecularFactor = "SpecularFactor";
    static constexpr const char* kShininess = "ShininessExponent";
    static constexpr const char* kReflection = "ReflectionColor";
    static constexpr const char* kReflectionFactor = "ReflectionFactor";
    static constexpr const char* kShadingModelDefault = "Unknown";

    // Texture channel 14 + i of the layers is connected to the material property ChannelNames[i].
    static constexpr int kChannelCount = 17;
    static constexpr const char* ChannelNames[kChannelCount] = {
        kDiffuse,         kDiffuseFactor,      kEmissive,   kEmissiveFactor,   kAmbient,          kAmbientFactor,
        kSpecular,        kSpecularFactor,     kShininess,  kNormalMap,        kBump,             kTransparentColor,
        kTransparencyFactor, kReflection,      kReflectionFactor, kDisplacementColor, kVectorDisplacementColor};

    static QelSurfaceMaterial* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelSurfaceMaterial* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;

    QelProperty ShadingModel;
    QelProperty MultiLayer;

protected:
    QelSurfaceMaterial(QelManager* manager, const char* name);
    ~QelSurfaceMaterial() override;
};

class QelSurfaceLambert : public QelSurfaceMaterial {
public:
    static QelClassId ClassId;

    static QelSurfaceLambert* Create(QelManager* manager, const char* name);
    static QelSurfaceLambert* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;

    QelProperty EmissiveColor;
    QelProperty EmissiveFactor;
    QelProperty AmbientColor;
    QelProperty AmbientFactor;
    QelProperty DiffuseColor;
    QelProperty DiffuseFactor;
    QelProperty NormalMap;
    QelProperty Bump;
    QelProperty BumpFactor;
    QelProperty TransparentColor;
    QelProperty TransparencyFactor;
    QelProperty DisplacementColor;
    QelProperty DisplacementFactor;
    QelProperty VectorDisplacementColor;
    QelProperty VectorDisplacementFactor;

protected:
    QelSurfaceLambert(QelManager* manager, const char* name);
    ~QelSurfaceLambert() override;
};

class QelSurfacePhong : public QelSurfaceLambert {
public:
    static QelClassId ClassId;

    static QelSurfacePhong* Create(QelManager* manager, const char* name);
    static QelSurfacePhong* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;

    QelProperty SpecularColor;
    QelProperty SpecularFactor;
    QelProperty ShininessExponent;
    QelProperty ReflectionColor;
    QelProperty ReflectionFactor;

protected:
    QelSurfacePhong(QelManager* manager, const char* name);
    ~QelSurfacePhong() override;
};
