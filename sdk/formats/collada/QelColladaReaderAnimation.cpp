// The COLLADA reader's animations: the index of sources and channel targets, the sampler of one
// animation, its conversion into curve keys (LINEAR, STEP, BEZIER and HERMITE), matrix animations
// (whole or element by element) decomposed into translation, rotation and scaling curves, and the
// stack and layer of each animation from the document's clips.
#include "sdk/formats/collada/QelColladaAnimationElement.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace {

constexpr float kDaeDefaultWeight = 0.3333333432674408f;
constexpr double kDaeEpsilon = 2.220446049250313e-16;
constexpr uint32_t kDaeConstant = 2;
constexpr uint32_t kDaeLinear = 4;
constexpr uint32_t kDaeCubic = 8;
constexpr uint32_t kDaeTangentAuto = 0x100;
constexpr uint32_t kDaeTangentUser = 0x400;
constexpr uint32_t kDaeWeightedRight = 0x1000000;
constexpr uint32_t kDaeWeightedNextLeft = 0x2000000;
// Tangents hold at most two values per output value.
constexpr int kDaeMaxTupleStride = 32;

} // namespace

// ---- Sampler record --------------------------------------------------------------------------------

QelString QelColladaElement::GetId() const { return QelColladaGetAttribute(element, "id"); }

bool QelColladaElement::GetUnit(QelSystemUnit& unit) const
{
    xmlNode* found = QelColladaFindChild(QelColladaFindChild(element, "asset"), "unit");
    if (!found) return false;
    unit = QelColladaGetUnit(found);
    return true;
}

void QelColladaAnimationElement::Read(xmlNode* animation, const QelColladaIdMap<xmlNode*>& sources,
                                      QelManager* manager, const char* target)
{
    if (animation) element = animation;
    if (!element) return;
    count = 0;
    // An animation may hold several samplers, each with the channel it drives: the one asked for.
    xmlNode* channel = QelColladaFindChild(element, "channel");
    for (xmlNode* other = channel; target && other; other = QelColladaFindChild(element, "channel", other))
        if (QelColladaGetTarget(other) == QelString(target)) {
            channel = other;
            break;
        }
    const QelString samplerId = QelColladaGetSourceRef(channel);
    ReadSampler(nullptr, QelColladaFindChildReferenced(element, samplerId), sources, manager);
}

void QelColladaAnimationElement::ReadSampler(xmlNode* animation, xmlNode* sampler,
                                             const QelColladaIdMap<xmlNode*>& sources, QelManager* manager)
{
    if (animation) element = animation;
    if (!element) return;
    count = 0;
    // The first input of each semantic read, found in one walk of the sampler's inputs.
    static constexpr const char* kSemantics[] = {"INPUT", "OUTPUT", "INTERPOLATION", "IN_TANGENT", "OUT_TANGENT"};
    constexpr int kSemanticCount = int(sizeof(kSemantics) / sizeof(kSemantics[0]));
    xmlNode* inputs[kSemanticCount] = {};
    for (xmlNode* input = QelColladaFindChild(sampler, "input"); input; input = QelColladaFindChild(sampler, "input", input)) {
        const QelColladaAttributeView semantic(input, "semantic");
        for (int i = 0; i < kSemanticCount; ++i)
            if (!inputs[i] && QelColladaIs(semantic, kSemantics[i])) inputs[i] = input;
    }
    auto find = [&](const char* semantic) -> xmlNode* {
        for (int i = 0; i < kSemanticCount; ++i)
            if (QelColladaIs(semantic, kSemantics[i]) && inputs[i]) {
                xmlNode* const* found = QelColladaFindReferenced(sources, QelColladaAttributeView(inputs[i], "source", true));
                return found ? *found : nullptr;
            }
        return nullptr;
    };
    xmlNode* input = find("INPUT");
    xmlNode* output = find("OUTPUT");
    if (!input || !output) return;
    const QelColladaSource inputSource(input, QelColladaSource::kFloat, manager);
    const QelColladaSource outputSource(output, QelColladaSource::kFloat, manager);
    // An output that holds fewer keys than the input gives would have its missing keys made up.
    if (inputSource.countCut || outputSource.countCut || outputSource.count < inputSource.count) {
        if (manager && !inputSource.countCut && !outputSource.countCut)
            QelColladaReportWarning(manager, "The animation \"" + GetId() +
                                                 "\" has fewer output values than keys; it is not read.");
        return;
    }
    count = inputSource.count;
    times = inputSource.ReadDoubles(1);
    outputStride = outputSource.stride;
    // Readers use outputs of 1, 3 and 16 values; other strides are kept only to be refused, so a
    // huge stride makes no allocation.
    if (outputStride != 1 && outputStride != 3 && outputStride != 16) return;
    values.assign(size_t(count) * size_t(outputStride), 0.0);
    QelColladaReadDoubleList(outputSource.text, values.data(), int64_t(values.size()), 0, outputStride, outputStride, 0,
                             outputStride, outputStride, 0.0);
    if (xmlNode* interpolation = find("INTERPOLATION")) {
        const QelColladaSource names(interpolation, QelColladaSource::kName, manager);
        interpolationStride = names.stride;
        if (interpolationStride > kDaeMaxTupleStride) interpolationStride = 1;
        interpolations.assign(size_t(count) * size_t(interpolationStride), QelString());
        QelColladaReadTokenList(names.text, interpolations.data(), int64_t(interpolations.size()), 0,
                                interpolationStride, interpolationStride, 0, interpolationStride, interpolationStride,
                                QelString());
    }
    auto readTangents = [&](xmlNode* sourceElement, std::vector<double>& out, int& stride) {
        if (!sourceElement) return;
        const QelColladaSource source(sourceElement, QelColladaSource::kFloat, manager);
        if (source.stride > kDaeMaxTupleStride) return;
        stride = source.stride;
        out.assign(size_t(count) * size_t(stride), 0.0);
        QelColladaReadDoubleList(source.text, out.data(), int64_t(out.size()), 0, stride, stride, 0, stride, stride, 0.0);
    };
    readTangents(find("IN_TANGENT"), inTangents, inTangentStride);
    readTangents(find("OUT_TANGENT"), outTangents, outTangentStride);
}

void QelColladaAnimationElement::FillCurve(QelAnimCurve* curve, int channel, double factor, QelManager* manager) const
{
    if (!curve || count <= 0 || channel < 0 || channel >= outputStride) return;
    auto value = [&](int k) { return values[size_t(outputStride) * size_t(k) + size_t(channel)]; };
    curve->KeyModifyBegin();
    curve->ResizeKeyBuffer(count);
    for (int i = 0; i < count; ++i) {
        QelTime time;
        time.SetSeconds(times[size_t(i)]);
        const float keyValue = float(factor * value(i));
        // Names are compared in place: a copy per key would cost more than the key.
        const char* name = interpolations.empty() ? "LINEAR" : interpolations[size_t(i)].Buffer();
        const bool hasTangents = !inTangents.empty() || !outTangents.empty();
        if (QelColladaIs(name, "LINEAR") || QelColladaIs(name, "STEP")) {
            const bool step = QelColladaIs(name, "STEP");
            curve->KeySetAll(i, time, keyValue, step ? kDaeConstant : kDaeLinear, kDaeTangentAuto, 0, 0, 0, kDaeDefaultWeight,
                             kDaeDefaultWeight, 0, 0);
            if (step) curve->KeySetConstantMode(i, 0);
            continue;
        }
        const bool hermite = QelColladaIs(name, "HERMITE");
        if (!hermite && !QelColladaIs(name, "BEZIER"))
            QelColladaReportWarning(manager, "This interpolation type is not supported: " + QelString(name) +
                                                 " It will be interpreted as BEZIER.");
        if (!hasTangents) {
            curve->KeySetAll(i, time, keyValue, kDaeCubic, kDaeTangentAuto, 0, 0, 0, kDaeDefaultWeight, kDaeDefaultWeight, 0, 0);
            continue;
        }
        float rightSlope = 0.0f;
        float nextLeftSlope = 0.0f;
        float rightWeight = kDaeDefaultWeight;
        float nextLeftWeight = kDaeDefaultWeight;
        uint32_t weighted = 0;
        if (i < count - 1) {
            const double dt = times[size_t(i) + 1] - times[size_t(i)];
            const int inBase = inTangentStride == 1 ? 0 : (inTangentStride / outputStride) * channel;
            const int outBase = outTangentStride == 1 ? 0 : (outTangentStride / outputStride) * channel;
            const bool inSingle = inTangentStride == 1 || inTangentStride == outputStride;
            const bool outSingle = outTangentStride == 1 || outTangentStride == outputStride;
            auto inAt = [&](size_t j) { return j < inTangents.size() ? inTangents[j] : 0.0; };
            auto outAt = [&](size_t j) { return j < outTangents.size() ? outTangents[j] : 0.0; };
            const size_t inIndex = size_t(inTangentStride) * size_t(i + 1) + size_t(inBase);
            const size_t outIndex = size_t(outTangentStride) * size_t(i) + size_t(outBase);
            // Slopes of the values as the keys hold them: scaled by the factor as the values are.
            const double rise = factor * (value(i + 1) - value(i));
            if (hermite) {
                if (!inTangents.empty()) {
                    nextLeftSlope = float(rise * inAt(inIndex) / dt);
                    weighted |= kDaeWeightedNextLeft;
                }
                if (!outTangents.empty()) {
                    rightSlope = float(rise * outAt(outIndex) / dt);
                    weighted |= kDaeWeightedRight;
                }
            } else {
                const char* next = interpolations.empty() ? "LINEAR" : interpolations[size_t(i) + 1].Buffer();
                if (QelColladaIs(next, "LINEAR")) {
                    nextLeftSlope = float(rise / dt);
                } else if (!inTangents.empty()) {
                    weighted |= kDaeWeightedNextLeft;
                    if (inSingle) {
                        nextLeftSlope = float(factor * inAt(inIndex) / (double(kDaeDefaultWeight) * dt));
                    } else {
                        const double dv = (value(i + 1) - inAt(inIndex + 1)) * factor;
                        const double dtLeft = times[size_t(i) + 1] - inAt(inIndex);
                        if (std::fabs(dtLeft) < kDaeEpsilon) {
                            nextLeftSlope = 0.0f;
                            nextLeftWeight = 0.0f;
                        } else {
                            nextLeftSlope = float(dv / dtLeft);
                            nextLeftWeight = float(dtLeft / dt);
                        }
                    }
                }
                if (!outTangents.empty()) {
                    weighted |= kDaeWeightedRight;
                    if (outSingle) {
                        rightSlope = float(factor * outAt(outIndex) / (double(kDaeDefaultWeight) * dt));
                    } else {
                        const double dv = (outAt(outIndex + 1) - value(i)) * factor;
                        const double dtRight = outAt(outIndex) - times[size_t(i)];
                        if (std::fabs(dtRight) < kDaeEpsilon) {
                            rightSlope = 0.0f;
                            rightWeight = 0.0f;
                        } else {
                            rightSlope = float(dv / dtRight);
                            rightWeight = float(dtRight / dt);
                        }
                    }
                }
            }
        }
        curve->KeySetAll(i, time, keyValue, kDaeCubic, kDaeTangentUser, rightSlope, nextLeftSlope, weighted,
                         hermite ? kDaeDefaultWeight : rightWeight, hermite ? kDaeDefaultWeight : nextLeftWeight, 0, 0);
    }
    curve->KeyModifyEnd();
}

void QelColladaAnimationElement::FillTransformCurves(QelNode* node, QelAnimLayer* layer, double factor) const
{
    if (!node || count <= 0 || outputStride != 16) return;
    static constexpr const char* kChannels[3] = {"X", "Y", "Z"};
    QelProperty* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
    static constexpr const char* kNames[3] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};
    QelAnimCurve* curves[9] = {};
    for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 3; ++c) {
            QelAnimCurve* curve = properties[p]->GetCurve(layer, kNames[p], kChannels[c], true);
            curves[p * 3 + c] = curve;
            if (!curve) continue;
            curve->KeyModifyBegin();
            curve->ResizeKeyBuffer(count);
        }
    for (int i = 0; i < count; ++i) {
        QelAffineMatrix m;
        for (int k = 0; k < 16; ++k) m.data[(k % 4) * 4 + k / 4] = values[size_t(i) * 16 + size_t(k)];
        // The unit factor converts lengths: the translation scales, rotation and scaling do not.
        const QelVector4 parts[3] = {m.GetTranslation(), m.GetRotation(), m.GetScaling()};
        QelTime time;
        time.SetSeconds(times[size_t(i)]);
        for (int p = 0; p < 3; ++p) {
            const double scale = p == 0 ? factor : 1.0;
            const double components[3] = {parts[p].x * scale, parts[p].y * scale, parts[p].z * scale};
            for (int c = 0; c < 3; ++c)
                if (QelAnimCurve* curve = curves[p * 3 + c])
                    curve->KeySetAll(i, time, float(components[c]), kDaeLinear, kDaeTangentAuto, 0, 0, 0, kDaeDefaultWeight,
                                     kDaeDefaultWeight, 0, 0);
        }
    }
    for (QelAnimCurve* curve : curves)
        if (curve) curve->KeyModifyEnd();
}

// ---- Reader side -----------------------------------------------------------------------------------

namespace {

// A target that ends in two selectors, "owner(row)(column)": false for any other. An index that
// is no number from 0 to 3 comes out as -1.
bool DaeSplitElementSelector(std::string_view target, std::string_view& owner, int& row, int& column)
{
    auto index = [](std::string_view text) {
        // Leading zeros are allowed, so the length does not bound the value by itself.
        int value = text.empty() ? -1 : 0;
        for (const char c : text) {
            if (c < '0' || c > '9') return -1;
            value = std::min(value * 10 + (c - '0'), 4);
        }
        return value > 3 ? -1 : value;
    };
    if (target.empty() || target.back() != ')') return false;
    const size_t second = target.rfind('(');
    if (second == std::string_view::npos || second == 0 || target[second - 1] != ')') return false;
    const size_t first = target.rfind('(', second - 1);
    if (first == std::string_view::npos) return false;
    owner = target.substr(0, first);
    row = index(target.substr(first + 1, second - 2 - first));
    column = index(target.substr(second + 1, target.size() - 2 - second));
    return true;
}

} // namespace

void QelColladaReader::IndexAnimations(xmlNode* root)
{
    // Only the libraries that hold them are walked, as their elements are many and nest: the
    // animations and sources of every animation library, then the sources of the geometry and
    // controller libraries, each kind in document order.
    static constexpr const char* kLibraries[3] = {"library_animations", "library_geometries", "library_controllers"};
    struct Gathered {
        bool inAnimations = false; // walking an animation library
        std::vector<xmlNode*> animations;
        std::vector<xmlNode*> sources;
    } gathered;
    auto visit = [](xmlNode* node, void* context) {
        if (node->type != XML_ELEMENT_NODE || !node->name) return;
        Gathered& g = *static_cast<Gathered*>(context);
        const char* name = reinterpret_cast<const char*>(node->name);
        if (name[0] == 's' && std::strcmp(name, "source") == 0)
            g.sources.push_back(node);
        else if (g.inAnimations && name[0] == 'a' && std::strcmp(name, "animation") == 0)
            g.animations.push_back(node);
    };
    for (int kind = 0; kind < 3; ++kind) {
        gathered.inAnimations = kind == 0;
        for (xmlNode* library = QelColladaFindChild(root, kLibraries[kind]); library;
             library = QelColladaFindChild(root, kLibraries[kind], library))
            QelColladaVisitDescendants(library, visit, &gathered);
    }
    const std::vector<xmlNode*>& animations = gathered.animations;
    for (xmlNode* source : gathered.sources) {
        QelString joined;
        const char* id = QelColladaAttributeText(source, "id", joined);
        if (!id || !*id) continue;
        mSources.Get(id) = source;
    }
    QelColladaChildrenById children;
    // Children of the enclosing animations, indexed once each, for channels whose sampler sits in
    // an animation that holds their own.
    std::unordered_map<xmlNode*, std::unique_ptr<QelColladaChildrenById>> enclosing;
    auto findSampler = [&](xmlNode* animation, const char* fragment) {
        xmlNode* sampler = children.FindReferenced(fragment);
        for (xmlNode* outer = animation->parent; !sampler && QelColladaIsNamed(outer, "animation"); outer = outer->parent) {
            std::unique_ptr<QelColladaChildrenById>& outerChildren = enclosing[outer];
            if (!outerChildren) {
                outerChildren = std::make_unique<QelColladaChildrenById>();
                outerChildren->Reset(outer);
            }
            sampler = outerChildren->FindReferenced(fragment);
        }
        return sampler;
    };
    for (xmlNode* animation : animations) {
        children.Reset(animation);
        xmlNode* unit = QelColladaFindChild(QelColladaFindChild(animation, "asset"), "unit");
        for (xmlNode* channel = QelColladaFindChild(animation, "channel"); channel;
             channel = QelColladaFindChild(animation, "channel", channel)) {
            // The target read in place, as QelColladaGetTarget gives it but without a copy per channel.
            QelString joined;
            const char* attribute = QelColladaAttributeText(channel, "target", joined);
            const char* hash = attribute ? std::strchr(attribute, '#') : nullptr;
            const char* text = !attribute ? "" : hash ? hash + 1 : attribute;
            std::vector<QelColladaChannel>& list = mChannels.Get(text);
            // A second channel of this animation on the target reads the first one again.
            if (!list.empty() && list.back().channel->parent == animation) {
                list.push_back(list.back());
                continue;
            }
            list.push_back({channel, findSampler(animation, QelColladaAttributeView(channel, "source", true)), unit});
            for (const char* slash = std::strchr(text, '/'); slash; slash = std::strchr(slash + 1, '/'))
                mChannelOwners.Get(std::string_view(text, size_t(slash - text))) = true;
            std::string_view matrix;
            int row = -1;
            int column = -1;
            if (!DaeSplitElementSelector(text, matrix, row, column)) continue;
            if (row < 0 || column < 0) {
                ReportWarning("The channel targeting \"" + QelString(text) + "\" names no element of a 4x4 matrix; it is skipped.");
                continue;
            }
            mMatrixElementChannels.Get(matrix).push_back({row, column, list.back()});
        }
    }
}

QelAnimLayer* QelColladaReader::GetAnimationLayer(xmlNode* animation)
{
    // A clip names the animation that holds the channel or any animation it sits in; most
    // documents have no clips, and their channels look for none.
    QelColladaClip* clip = nullptr;
    for (xmlNode* element = mClipOfAnimation.GetCount() > 0 ? animation : nullptr;
         element && !clip && QelColladaIsNamed(element, "animation"); element = element->parent)
        if (auto* found = mClipOfAnimation.Find(QelColladaGetAttribute(element, "id"))) clip = found->value;
    if (clip) {
        if (!clip->layer && mScene) {
            QelAnimStack* stack = QelAnimStack::CreateInContainer(mScene, clip->id);
            clip->layer = stack ? QelAnimLayer::CreateInContainer(mScene, "Layer0") : nullptr;
            if (stack && clip->layer) stack->AddMember(clip->layer);
            if (stack && clip->hasSpan) {
                QelTime start;
                QelTime end;
                start.SetSeconds(clip->start);
                end.SetSeconds(clip->end);
                stack->SetLocalTimeSpan(QelTimeSpan(start, end));
                stack->SetReferenceTimeSpan(QelTimeSpan(start, end));
            }
        }
        return clip->layer;
    }
    return mDefaultLayer;
}

namespace {

// The factor from the unit of the channel's animation to the scene's, whose unit is asked for
// only when the animation declares one.
template <typename SceneUnit> double DaeAnimationFactor(const QelColladaChannel& channel, SceneUnit sceneUnit)
{
    return channel.unit ? QelColladaGetUnit(channel.unit).GetConversionFactorTo(sceneUnit()) : 1.0;
}

} // namespace

double QelColladaReader::ChannelUnitFactor(const QelColladaChannel& channel)
{
    return DaeAnimationFactor(channel, [this] { return SceneUnit(); });
}

QelColladaAnimationElement QelColladaAnimationElement::ForMatrices(std::vector<std::pair<QelTime, double>>& times)
{
    std::sort(times.begin(), times.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    times.erase(std::unique(times.begin(), times.end(),
                            [](const auto& a, const auto& b) { return a.first.Get() == b.first.Get(); }),
                times.end());
    QelColladaAnimationElement rebuilt;
    rebuilt.count = int(times.size());
    rebuilt.outputStride = 16;
    rebuilt.times.reserve(times.size());
    rebuilt.values.reserve(times.size() * 16);
    return rebuilt;
}

bool QelColladaReader::ReadPropertyAnimation(QelProperty& property, const char* target, const char* channel,
                                             double scale, bool length)
{
    const std::vector<QelColladaChannel>* found = mChannels.Find(target);
    if (!found || !property.IsValid()) return false;
    const char* name = property.GetNameAsCStr();
    for (const QelColladaChannel& entry : *found) {
        QelColladaAnimationElement animation;
        animation.ReadSampler(entry.channel->parent, entry.sampler, mSources, mManager);
        QelAnimLayer* layer = GetAnimationLayer(animation.element);
        const double factor = length ? scale * DaeAnimationFactor(entry, [this] { return SceneUnit(); }) : scale;
        if (animation.outputStride == 1) {
            animation.FillCurve(property.GetCurve(layer, name, channel, true), 0, factor, mManager);
        } else if (animation.outputStride == 3) {
            static constexpr const char* kChannels[3] = {"X", "Y", "Z"};
            for (int c = 0; c < 3; ++c)
                animation.FillCurve(property.GetCurve(layer, name, kChannels[c], true), c, factor, mManager);
        } else {
            return false;
        }
    }
    return true;
}

void QelColladaReader::ReadMatrixAnimation(QelNode* node, const char* target)
{
    const std::vector<QelColladaChannel>* found = mChannels.Find(target);
    if (!found) return;
    for (const QelColladaChannel& entry : *found) {
        QelColladaAnimationElement animation;
        animation.ReadSampler(entry.channel->parent, entry.sampler, mSources, mManager);
        if (animation.outputStride != 16) continue;
        animation.FillTransformCurves(node, GetAnimationLayer(animation.element), DaeAnimationFactor(entry, [this] { return SceneUnit(); }));
    }
}

bool QelColladaReader::ReadMatrixElementAnimation(QelNode* node, const QelAffineMatrix& matrix, const char* target,
                                                  const std::vector<QelString>& wholeTargets)
{
    const std::vector<QelColladaMatrixElementChannel>* found = mMatrixElementChannels.Find(target);
    if (!found || !node) return false;
    // The elements of each layer make one matrix animation; a curve per element evaluates it
    // between its own keys, as channels of one matrix need not share their key times.
    struct Element {
        int row;
        int column;
        QelAnimCurve* curve;
    };
    struct Layer {
        QelAnimLayer* layer;
        std::vector<Element> elements;
        std::vector<std::pair<QelTime, double>> times; // ticks to compare, seconds as read
        // The layer's whole-matrix channel, a curve an element in document order: the value the
        // element channels apply over.
        std::array<QelAnimCurve*, 16> whole{};
    };
    std::vector<Layer> layers;
    auto layerOf = [&](QelAnimLayer* layer) {
        auto held = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.layer == layer; });
        return held != layers.end() ? held : layers.insert(layers.end(), Layer{layer, {}, {}, {}});
    };
    auto addTimes = [](Layer& layer, const QelColladaAnimationElement& animation) {
        for (const double seconds : animation.times) {
            QelTime time;
            time.SetSeconds(seconds);
            layer.times.emplace_back(time, seconds);
        }
    };
    // Only the translation's elements are lengths.
    auto isLength = [](int row, int column) { return row < 3 && column == 3; };
    for (const QelString& wholeTarget : wholeTargets) {
        const std::vector<QelColladaChannel>* channels = mChannels.Find(wholeTarget.Buffer());
        for (size_t c = 0; channels && c < channels->size(); ++c) {
            const QelColladaChannel& entry = (*channels)[c];
            QelColladaAnimationElement animation;
            animation.ReadSampler(entry.channel->parent, entry.sampler, mSources, mManager);
            if (animation.outputStride != 16 || animation.count <= 0) continue;
            const double factor = DaeAnimationFactor(entry, [this] { return SceneUnit(); });
            auto held = layerOf(GetAnimationLayer(animation.element));
            // The last whole-matrix channel of a layer holds, as it does without element channels.
            for (int k = 0; k < 16; ++k) {
                if (held->whole[size_t(k)]) held->whole[size_t(k)]->Destroy();
                QelAnimCurve* curve = QelAnimCurveZFCurve::Create(mManager, "");
                held->whole[size_t(k)] = curve;
                if (curve) animation.FillCurve(curve, k, isLength(k / 4, k % 4) ? factor : 1.0, mManager);
            }
            addTimes(*held, animation);
        }
    }
    for (const QelColladaMatrixElementChannel& entry : *found) {
        QelColladaAnimationElement animation;
        animation.ReadSampler(entry.channel.channel->parent, entry.channel.sampler, mSources, mManager);
        if (animation.outputStride != 1 || animation.count <= 0) continue;
        QelAnimCurve* curve = QelAnimCurveZFCurve::Create(mManager, "");
        if (!curve) continue;
        animation.FillCurve(curve, 0,
                            isLength(entry.row, entry.column) ? DaeAnimationFactor(entry.channel, [this] { return SceneUnit(); }) : 1.0,
                            mManager);
        auto held = layerOf(GetAnimationLayer(animation.element));
        // One curve an element: a document naming an element again (a hostile one, thousands of
        // times) must not multiply the work per key time; the last channel holds, as it would on a
        // whole matrix.
        auto same = std::find_if(held->elements.begin(), held->elements.end(),
                                 [&](const Element& e) { return e.row == entry.row && e.column == entry.column; });
        if (same != held->elements.end()) {
            same->curve->Destroy();
            same->curve = curve;
        } else {
            held->elements.push_back({entry.row, entry.column, curve});
        }
        addTimes(*held, animation);
    }
    for (Layer& layer : layers) {
        QelColladaAnimationElement rebuilt = QelColladaAnimationElement::ForMatrices(layer.times);
        for (const auto& [time, seconds] : layer.times) {
            rebuilt.times.push_back(seconds);
            // Rows first, as a document writes a matrix.
            const size_t start = rebuilt.values.size();
            for (int k = 0; k < 16; ++k) {
                QelAnimCurve* whole = layer.whole[size_t(k)];
                rebuilt.values.push_back(whole ? whole->Evaluate(time) : matrix.data[(k % 4) * 4 + k / 4]);
            }
            for (const Element& element : layer.elements)
                rebuilt.values[start + size_t(element.row * 4 + element.column)] = element.curve->Evaluate(time);
        }
        rebuilt.FillTransformCurves(node, layer.layer, 1.0);
        for (const Element& element : layer.elements) element.curve->Destroy();
        for (QelAnimCurve* whole : layer.whole)
            if (whole) whole->Destroy();
    }
    return true;
}
