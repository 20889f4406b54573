// The settings of an animation layer's blend: its blend mode and its rotation and scaling
// accumulation modes. The arithmetic is QelAnimEvalClassic::BlendTranslation, BlendRotation and
// BlendScaling (defined in QelAnimLayerBlend.cpp).
#pragma once

enum QelAnimBlendMode : int {
    kQelBlendAdditive = 0,
    kQelBlendOverride = 1,
    kQelBlendOverridePassthrough = 2,
};

enum QelAnimRotationAccumulation : int {
    kQelRotationByLayer = 0,
    kQelRotationByChannel = 1,
};

enum QelAnimScaleAccumulation : int {
    kQelScaleMultiply = 0,
    kQelScaleAdditive = 1,
};
