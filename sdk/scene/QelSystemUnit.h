// QelSystemUnit: a unit of length as the number of centimetres in one unit (the scale factor) and
// a multiplier applied to the scaling of converted nodes (1.0 unless set). A plain value that owns
// nothing; the default is the centimetre (1.0, 1.0). Units compare equal when both fields are
// within 1e-6.
// Converting a scene to this unit scales its top-level nodes (translation, scaling, pivots
// recomputed so each lands where the scaled node would) and adjusts, below the root, what scaling
// does not reach. A conversion never collapses or mirrors a scene: a unit whose scale factor or
// multiplier is zero, negative or not finite is refused with a status and nothing is changed.
#pragma once

#include "sdk/core/QelString.h"

class QelNode;
class QelScene;
class QelStatus;

// What a conversion adjusts on every node below the root besides the top-level transforms.
struct QelSystemUnitConversionOptions {
    bool AdjustUninheritedScaling = true; // "InheritType" 2 nodes below the top level
    bool AdjustLimits = true;             // translation and scaling limits
    bool AdjustClusters = true;           // skin cluster matrices
    bool AdjustLightIntensity = true;     // animated intensity by decay type
    bool AdjustPhotometricProperties = true;
    bool AdjustCameraClipPlanes = true;
};

class QelSystemUnit {
public:
    QelSystemUnit() = default;
    explicit QelSystemUnit(double scaleFactor, double multiplier = 1.0)
        : mScaleFactor(scaleFactor), mMultiplier(multiplier)
    {
    }
    QelSystemUnit(const QelSystemUnit& other) = default;
    QelSystemUnit& operator=(const QelSystemUnit& other) = default;
    ~QelSystemUnit() = default;

    static const QelSystemUnit Millimeter;
    static const QelSystemUnit Decimeter;
    static const QelSystemUnit Centimeter;
    static const QelSystemUnit Meter;
    static const QelSystemUnit Kilometer;
    static const QelSystemUnit Inch;
    static const QelSystemUnit Foot;
    static const QelSystemUnit Mile;
    static const QelSystemUnit Yard;
    // Millimeter, centimeter, decimeter, meter, kilometer, inch, foot, yard, mile: the order of the
    // unit choice lists.
    static const QelSystemUnit PredefinedUnits[9];
    // Every adjustment on.
    static const QelSystemUnitConversionOptions DefaultConversionOptions;

    double GetScaleFactor() const { return mScaleFactor; }
    double GetMultiplier() const { return mMultiplier; }
    // A scale factor a scene can be converted by: finite and above zero.
    static bool IsUsableScaleFactor(double scaleFactor);

    bool operator==(const QelSystemUnit& other) const;
    bool operator!=(const QelSystemUnit& other) const { return !(*this == other); }

    // This scale factor over the target's; a zero numerator counts as a signed epsilon so the
    // factor is never 0.
    double GetConversionFactorTo(const QelSystemUnit& target) const;
    double GetConversionFactorFrom(const QelSystemUnit& source) const;

    // The first predefined unit this one equals: its name ("meter") or abbreviation ("m"), else
    // "custom unit"; its label ("Meters"), else "Custom unit".
    QelString GetUnitName(bool abbreviated = false) const;
    QelString GetUnitLabel() const;

    // Converts the scene to this unit: nodes and bind poses when the scene's unit differs, then in
    // every case the global settings report this unit and keep the previous one as the original
    // unit. False with a status for a null scene (code 3 without a status message) or an unusable
    // unit (this one or the scene's), nothing changed; false with code 2 when memory ran out.
    bool ConvertScene(QelScene* scene, const QelSystemUnitConversionOptions& options = DefaultConversionOptions,
                      QelStatus* status = nullptr) const;
    // The whole conversion carried by one node under the scene's root, whose name contains
    // "Qel_Root": its scaling becomes the conversion factor, the top-level step is skipped, the
    // bind poses are converted and the original unit is not written. True without change for such a node when the units are equal.
    bool ConvertScene(QelScene* scene, QelNode* rootNode,
                      const QelSystemUnitConversionOptions& options = DefaultConversionOptions,
                      QelStatus* status = nullptr) const;
    // The node conversion from source to this unit below root: the top-level step on root's
    // children, then the adjustments on every node below root (each skin's clusters once, however
    // many nodes share its geometry). Poses are left to ConvertScene.
    bool ConvertChildren(QelNode* root, const QelSystemUnit& source,
                         const QelSystemUnitConversionOptions& options = DefaultConversionOptions,
                         QelStatus* status = nullptr) const;
    // Multiplies "Lcl Scaling" of node (or of each of its children) by the multiplier; nothing for
    // a multiplier of exactly 1.0, and refused (false) for one that is zero, negative or not finite.
    bool ApplyMultiplier(QelNode* node, bool children) const;

private:
    bool IsUsable() const;
    bool ConvertNodes(QelNode* root, const QelSystemUnit& source, bool skipTopLevel,
                      const QelSystemUnitConversionOptions& options) const;

    double mScaleFactor = 1.0;
    double mMultiplier = 1.0;
};
