// QelColladaElement and QelColladaAnimationElement: one COLLADA element with its id and declared
// unit, and the sampler data of one <animation> (key times, output values and their stride,
// interpolation names, in- and out-tangents). Every array holds exactly count items of its
// stride: a source with more values gives its first ones, one with fewer leaves zeros.
#pragma once

#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/scene/QelSystemUnit.h"

#include <utility>
#include <vector>

struct _xmlNode;
typedef struct _xmlNode xmlNode;

class QelAnimCurve;
class QelAnimLayer;
class QelManager;
class QelNode;

class QelColladaElement {
public:
    virtual ~QelColladaElement() = default;
    // Empty when the element has no id.
    QelString GetId() const;
    // The unit of the element's <asset><unit>; false when it declares none.
    bool GetUnit(QelSystemUnit& unit) const;

    xmlNode* element = nullptr;
};

class QelColladaAnimationElement : public QelColladaElement {
public:
    // Reads the sampler of the element's first channel on target, or of its first channel when none
    // is given or none targets it (a null element keeps the one read before). Sources that claim
    // more than they hold refuse the animation (count 0), with a warning to the manager when one is
    // given.
    void Read(xmlNode* animation, const QelColladaIdMap<xmlNode*>& sources, QelManager* manager = nullptr,
              const char* target = nullptr);
    // The same for a sampler of the animation found already (null reads nothing).
    void ReadSampler(xmlNode* animation, xmlNode* sampler, const QelColladaIdMap<xmlNode*>& sources,
                     QelManager* manager = nullptr);
    int GetOutputStride() const { return outputStride; }
    // Matrices rebuilt at key times (ticks to compare, seconds as read): the times put in order,
    // each once, and an element of stride 16 with room for them, its times and values still empty.
    static QelColladaAnimationElement ForMatrices(std::vector<std::pair<QelTime, double>>& times);
    // Keys of output channel `channel` on the curve, values times factor; warnings go to manager.
    void FillCurve(QelAnimCurve* curve, int channel, double factor, QelManager* manager) const;
    // The node's nine translation, rotation and scaling curves from 16-value matrices.
    void FillTransformCurves(QelNode* node, QelAnimLayer* layer, double factor) const;
    // Writing side: the curve's keys (values divided by divisor), tangents as (time, value) pairs
    // when a key is cubic; strides 1.
    void FillFromCurve(QelAnimCurve* curve, double divisor);
    // An <animation> under parent (id base + "-anim") with the sampler's sources, its sampler (id
    // base = idPrefix + "-" + suffix) and a channel targeting nodeId + "/" + suffix.
    xmlNode* Write(xmlNode* parent, const char* idPrefix, const char* nodeId, const char* suffix) const;

    int count = 0;
    std::vector<double> times;
    std::vector<double> values;
    int outputStride = 0;
    std::vector<QelString> interpolations;
    int interpolationStride = 0;
    std::vector<double> inTangents;
    int inTangentStride = 0;
    std::vector<double> outTangents;
    int outTangentStride = 0;
};
