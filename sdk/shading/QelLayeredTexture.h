// QelLayeredTexture: a stack of textures. Every texture connected as a source object of its root
// property is one layer; layer record i (blend mode and alpha) belongs to the i-th such texture
// in connection order. The records follow the connections: a texture connected adds a record
// ("Normal", alpha 1), one about to leave takes its record with it.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/shading/QelTexture.h"

// How a layer is combined with those below it.
enum QelLayeredTextureBlendMode : int {
    kQelLayerBlendTranslucent = 0,
    kQelLayerBlendAdd,
    kQelLayerBlendModulate,
    kQelLayerBlendModulate2,
    kQelLayerBlendOver,
    kQelLayerBlendNormal,
    kQelLayerBlendDissolve,
    kQelLayerBlendDarken,
    kQelLayerBlendColorBurn,
    kQelLayerBlendLinearBurn,
    kQelLayerBlendDarkerColor,
    kQelLayerBlendLighten,
    kQelLayerBlendScreen,
    kQelLayerBlendColorDodge,
    kQelLayerBlendLinearDodge,
    kQelLayerBlendLighterColor,
    kQelLayerBlendSoftLight,
    kQelLayerBlendHardLight,
    kQelLayerBlendVividLight,
    kQelLayerBlendLinearLight,
    kQelLayerBlendPinLight,
    kQelLayerBlendHardMix,
    kQelLayerBlendDifference,
    kQelLayerBlendExclusion,
    kQelLayerBlendSubtract,
    kQelLayerBlendDivide,
    kQelLayerBlendHue,
    kQelLayerBlendSaturation,
    kQelLayerBlendColor,
    kQelLayerBlendLuminosity,
    kQelLayerBlendOverlay,
    kQelLayerBlendModeCount, // names no mode
};

class QelLayeredTexture : public QelTexture {
public:
    static QelClassId ClassId;

    static QelLayeredTexture* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelLayeredTexture* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // The texture's copy, then the layer records (not the connections).
    QelObject& Copy(const QelObject& other) override;
    // Keeps the layer records in step with the texture sources of the root property.
    bool ConnectNotify(const QelConnectEvent& event) override;

    // Layer records. False for a layer outside 0..count-1; a mode below 0 (no upper bound) or an
    // alpha outside 0..1 (NaN too) is refused.
    int GetLayerCount() const { return mLayers.GetCount(); }
    // Sizes the layer records ahead of the connections that bring the textures (readers give them
    // their modes first); new records are "Normal" and opaque. False for a negative count.
    bool SetLayerCount(int count);
    bool SetTextureBlendMode(int layer, int mode);
    bool GetTextureBlendMode(int layer, int& mode) const;
    bool SetTextureAlpha(int layer, double alpha);
    bool GetTextureAlpha(int layer, double& alpha) const;

    // Same texture sources in the same order with equal blend modes, then the texture's
    // equality. Alphas are not compared.
    bool IsEqual(const QelLayeredTexture& other) const;

    // The native files' texts: "Screen\t" and "Hardlight\t" keep their tab. Null outside 0..30.
    static const char* GetBlendModeText(int mode);
    // A reader's mapping: unknown texts and values outside 0..30 give "Normal" (5).
    static int GetBlendModeFromText(const char* text);
    static int GetBlendModeFromValue(int value);

protected:
    QelLayeredTexture(QelManager* manager, const char* name);
    ~QelLayeredTexture() override;

private:
    struct Layer {
        int blendMode;
        double alpha;
    };
    // The texture sources of the root property, this texture excluded.
    int TextureSourceCount() const;
    QelObject* TextureSource(int index) const;

    QelArray<Layer> mLayers;
};
