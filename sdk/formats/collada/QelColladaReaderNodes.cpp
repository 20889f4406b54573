// The COLLADA reader's node walk, the profile extensions of visual scenes and nodes, and node
// transforms: a transform stack that fits the node's pivot model is mapped element by element
// (their sids name the parts), any other is baked into one matrix and decomposed.
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/formats/collada/QelColladaAnimationElement.h"
#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelDisplayLayer.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kDaeDegreesToRadians = 0.017453292519943295;


bool DaeInList(const char* sid, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (QelColladaIs(sid, name)) return true;
    return false;
}

// Kinds of transform elements in the pivot model; -1 for one that does not fit.
int DaeTransformKind(const char* name, const char* sid)
{
    if (QelColladaIs(name, "scale")) return 9;
    if (QelColladaIs(name, "translate")) {
        if (DaeInList(sid, {"origin", "translate", "translation", "location", ""})) return 0;
        if (QelColladaIs(sid, "rotatePivotTranslation")) return 1;
        if (QelColladaIs(sid, "rotatePivot")) return 2;
        if (QelColladaIs(sid, "rotatePivotInverse")) return 6;
        if (QelColladaIs(sid, "scalePivotTranslation")) return 7;
        if (QelColladaIs(sid, "scalePivot")) return 8;
        if (QelColladaIs(sid, "scalePivotInverse")) return 10;
        return -1;
    }
    if (QelColladaIs(name, "rotate")) {
        if (DaeInList(sid, {"jointOrientX", "jointOrientY", "jointOrientZ"})) return 3;
        if (DaeInList(sid, {"rotateX", "rotateY", "rotateZ", "RotX", "RotY", "RotZ", "rotation_x", "rotation_y",
                         "rotation_z", "rotationX", "rotationY", "rotationZ", ""}))
            return 4;
        if (DaeInList(sid, {"post-rotationX", "post-rotationY", "post-rotationZ", "rotateAxisX", "rotateAxisY",
                         "rotateAxisZ"}))
            return 5;
        return -1;
    }
    return -2;
}

bool DaeIsInstance(const char* kind)
{
    return DaeInList(kind, {"instance_geometry", "instance_controller", "instance_light", "instance_camera"});
}

// An element's name, in place.
const char* DaeNameOf(const xmlNode* element) { return reinterpret_cast<const char*>(element->name); }

// An element's text as QelColladaGetText gives it, read in place: every node's transforms are
// read, and a copy of each text was an allocation per element.
struct DaeTextOf : QelColladaText {
    explicit DaeTextOf(xmlNode* element) : QelColladaText(element) {}
    operator const char*() const { return text ? text : ""; }
};

constexpr int kDaeKindLimits[11] = {2, 1, 1, 3, 3, 3, 1, 1, 1, 1, 1};

QelVector4 DaeToVector(const QelDouble3& d) { return QelVector4(d[0], d[1], d[2], 0.0); }
QelDouble3 DaeToDouble3(const QelVector4& v) { return QelDouble3(v.x, v.y, v.z); }

QelAffineMatrix DaeAxisAngleMatrix(double x, double y, double z, double angle)
{
    const double h = angle * kDaeDegreesToRadians * 0.5;
    QelAffineMatrix m;
    m.SetQuaternion(QelQuaternion(x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h)));
    return m;
}

// A <lookat> as a stack element: placed at the eye, -Z towards the interest point, Y as near the
// up vector as is square to that. A degenerate one (eye on the interest, up along the view) turns
// nothing rather than making the node's matrix singular.
QelAffineMatrix DaeLookAtMatrix(const char* text)
{
    double v[9] = {0.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0};
    QelColladaParseDoubles(v, 9, text);
    QelAffineMatrix m;
    QelVector4 z(v[0] - v[3], v[1] - v[4], v[2] - v[5], 0.0);
    const QelVector4 up(v[6], v[7], v[8], 0.0);
    QelVector4 x = up.CrossProduct(z);
    const double view = z.Length();
    const double side = x.Length();
    if (std::isfinite(view) && std::isfinite(side) && view > 0.0 && side > 1e-12 * view * up.Length()) {
        z.Normalize();
        x.Normalize();
        const QelVector4 y = z.CrossProduct(x);
        const QelVector4 axes[3] = {x, y, z};
        for (int c = 0; c < 3; ++c) {
            m.data[c * 4 + 0] = axes[c].x;
            m.data[c * 4 + 1] = axes[c].y;
            m.data[c * 4 + 2] = axes[c].z;
        }
    }
    m.SetTranslationOnly(QelVector4(v[0], v[1], v[2], 0.0));
    return m;
}

// The turn between COLLADA's looking down -Z and the SDK's axis of a camera or light. It adds to
// the post-rotation the transform stack gave, which holds the writer's opposite turn.
void DaeAddPostTurn(QelNode* holder, int axis, double degrees)
{
    QelVector4 post = holder->GetPostRotation(0);
    (axis == 0 ? post.x : axis == 1 ? post.y : post.z) += degrees;
    holder->SetPostRotation(0, post);
    holder->SetRotationActive(true);
}

// The node and instance_node elements anywhere in the document.
int64_t DaeCountNodeElements(xmlNode* root)
{
    int64_t count = 0;
    auto visit = [](xmlNode* node, void* context) {
        if (QelColladaIsNamed(node, "node") || QelColladaIsNamed(node, "instance_node")) ++*static_cast<int64_t*>(context);
    };
    QelColladaVisitDescendants(root, visit, &count);
    return count;
}

} // namespace

bool QelColladaIsTransformStackCompatible(xmlNode* element)
{
    int counts[11] = {};
    for (xmlNode* child = element ? element->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        // Names and sids are compared in place: this runs for every child of every node.
        const char* name = DaeNameOf(child);
        if (QelColladaIs(name, "matrix") || QelColladaIs(name, "lookat")) return false;
        QelString joined;
        const char* sid = QelColladaAttributeText(child, "sid", joined);
        const int kind = DaeTransformKind(name, sid ? sid : "");
        if (kind == -2) continue;
        if (kind < 0) return false;
        ++counts[kind];
    }
    for (int k = 0; k < 11; ++k)
        if (counts[k] > kDaeKindLimits[k]) return false;
    return true;
}

namespace {

// A rotate element's principal axis, either way along it; -1 for any other axis.
int DaePrincipalAxis(const double* v)
{
    for (int axis = 0; axis < 3; ++axis)
        if ((v[axis] == 1.0 || v[axis] == -1.0) && v[(axis + 1) % 3] == 0.0 && v[(axis + 2) % 3] == 0.0) return axis;
    return -1;
}

// Whether the stack composes as the node does: the kinds in the order they compose in, and its
// rotation's elements in an Euler order. A stack listing them otherwise (a translation after a
// rotation moves along the turned axes) is held only by the baked matrix.
bool DaeTransformsInModelOrder(xmlNode* element)
{
    int last = 0;
    int axes[3] = {-1, -1, -1};
    int rotations = 0;
    for (xmlNode* child = element ? element->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        QelString joined;
        const char* sid = QelColladaAttributeText(child, "sid", joined);
        const int kind = DaeTransformKind(DaeNameOf(child), sid ? sid : "");
        if (kind < 0) continue;
        if (kind < last) return false;
        last = kind;
        if (kind != 4) continue;
        if (rotations == 3) return false;
        double v[4] = {0.0, 0.0, 0.0, 0.0};
        QelColladaParseDoubles(v, 4, DaeTextOf(child));
        axes[rotations++] = DaePrincipalAxis(v);
    }
    // A turn about any other axis takes all three Euler angles: it stands alone.
    for (int r = 0; r < rotations; ++r)
        if (axes[r] < 0) return rotations == 1;
    // Turns about the three axes make one of the six orders. Fewer keep Euler XYZ, which turns
    // about X first, so they must be written Z, Y, X: the element written last acts first.
    if (rotations == 3) return axes[0] != axes[1] && axes[1] != axes[2] && axes[0] != axes[2];
    return rotations < 2 || axes[1] < axes[0];
}

// One translate, rotate or scale element as a matrix, from its values as written (three, or the
// axis and the angle in degrees).
QelAffineMatrix DaeElementMatrix(const char* name, const double* v)
{
    QelAffineMatrix m;
    if (QelColladaIs(name, "rotate")) {
        if (v[3] != 0.0) m = DaeAxisAngleMatrix(v[0], v[1], v[2], v[3]);
    } else if (QelColladaIs(name, "scale")) {
        if (v[0] != 1.0 || v[1] != 1.0 || v[2] != 1.0) m.SetScaling(QelVector4(v[0], v[1], v[2], 0.0));
    } else if (v[0] != 0.0 || v[1] != 0.0 || v[2] != 0.0) {
        m.SetTranslation(QelVector4(v[0], v[1], v[2], 0.0));
    }
    return m;
}

} // namespace

void QelColladaSetRotationOrderFromAxes(QelNode* node, const int* axes, int count)
{
    // The element listed last turns a point first, and an Euler order names the axis applied first:
    // rotateZ, rotateY, rotateX is Euler XYZ, as the writer lists it.
    int order = 0;
    if (count == 3) {
        static constexpr int kOrders[6][4] = {{0, 1, 2, 0}, {0, 2, 1, 1}, {1, 2, 0, 2},
                                              {1, 0, 2, 3}, {2, 0, 1, 4}, {2, 1, 0, 5}};
        for (const auto& row : kOrders)
            if (axes[2] == row[0] && axes[1] == row[1] && axes[0] == row[2]) order = row[3];
    }
    if (node) node->SetRotationOrder(0, order);
}

void QelColladaShiftTranslationCurves(QelNode* node, const QelVector4& offset)
{
    QelScene* scene = node ? node->GetScene() : nullptr;
    if (!scene) return;
    const double components[3] = {offset.x, offset.y, offset.z};
    static constexpr const char* kChannels[3] = {"X", "Y", "Z"};
    const QelProperty& stacks = scene->GetRootProperty();
    for (int s = 0; s < stacks.GetSourceObjectCount(QelAnimStack::ClassId); ++s) {
        QelAnimStack* stack = static_cast<QelAnimStack*>(stacks.GetSourceObject(QelAnimStack::ClassId, s));
        const QelProperty& layers = stack->GetRootProperty();
        for (int l = 0; l < layers.GetSourceObjectCount(QelAnimLayer::ClassId); ++l) {
            QelAnimLayer* layer = static_cast<QelAnimLayer*>(layers.GetSourceObject(QelAnimLayer::ClassId, l));
            for (int c = 0; c < 3; ++c) {
                QelAnimCurve* curve = node->LclTranslation.GetCurve(layer, "Lcl Translation", kChannels[c], false);
                if (!curve) continue;
                for (int k = 0; k < curve->KeyGetCount(); ++k) curve->KeyOffsetValue(k, float(components[c]));
            }
        }
    }
}

int QelColladaReader::ReadRotateAxisAngle(xmlNode* rotate, QelVector4& angles, double* sign)
{
    double v[4] = {0.0, 0.0, 0.0, 0.0};
    if (rotate) QelColladaParseDoubles(v, 4, DaeTextOf(rotate));
    if (sign) *sign = 1.0;
    // A principal axis, either way along it, turns one Euler component alone: the others, from
    // the stack's other rotate elements, stay.
    if (const int axis = DaePrincipalAxis(v); axis >= 0) {
        (axis == 0 ? angles.x : axis == 1 ? angles.y : angles.z) = v[axis] * v[3];
        if (sign) *sign = v[axis];
        return axis;
    }
    const double h = v[3] * 0.5 * kDaeDegreesToRadians;
    QelVector4 euler;
    QelQuaternionToEuler(euler, QelQuaternion(v[0] * std::sin(h), v[1] * std::sin(h), v[2] * std::sin(h), std::cos(h)));
    angles.x = euler.x;
    angles.y = euler.y;
    angles.z = euler.z;
    return 0;
}

bool QelColladaReader::ReadNodeTransforms(xmlNode* element, QelNode* node)
{
    node->SetTransformationInheritType(1);
    const QelColladaAttributeView id(element, "id");
    int axes[3];
    int axisCount = 0;
    static constexpr const char* kChannels[3] = {"X", "Y", "Z"};
    static constexpr const char* kChannelSuffixes[3] = {".X", ".Y", ".Z"};
    // Some exporters name a member by its index instead.
    static constexpr const char* kChannelIndices[3] = {"(0)", "(1)", "(2)"};
    // Most nodes are not animated: their target texts are not even made. An animated one makes
    // them in one buffer, "id/sid" and a suffix, as each of its properties asks for several.
    const bool animated = mChannelOwners.Find(id) != nullptr;
    // A stack out of the node's order is baked; its animation, if any, is sampled from the whole
    // stack once the node holds the baked values.
    const bool counted = QelColladaIsTransformStackCompatible(element);
    const bool compatible = counted && DaeTransformsInModelOrder(element);
    // Each element acts inside the ones before it: the last one written is applied first.
    QelAffineMatrix accumulated;
    std::string& target = mTargetText;
    auto targetOf = [&](const char* sid, const char* suffix) {
        target.assign(id);
        target += '/';
        target += sid;
        if (suffix) target += suffix;
        return target.c_str();
    };
    // The transform properties that channels may have given curve nodes, as they are the ones
    // whose curve nodes are brought in line with the stack's final values at the end.
    bool bound[3] = {false, false, false}; // translation, rotation, scaling
    // Whether any channel named the element.
    auto bindVector = [&](QelProperty& property, const char* sid) {
        if (!animated) return false;
        const bool translation = &property == &node->LclTranslation;
        bound[translation ? 0 : 2] = true;
        bool found = ReadPropertyAnimation(property, targetOf(sid, nullptr), nullptr, 1.0, translation);
        for (int c = 0; c < 3; ++c) {
            for (const char* suffix : {kChannelSuffixes[c], kChannelIndices[c]})
                found |= ReadPropertyAnimation(property, targetOf(sid, suffix), kChannels[c], 1.0, translation);
        }
        return found;
    };
    // The node's translation is the sum of its translate elements, while an animated one's curves
    // give its own values only: they are shifted by the others once the whole stack is read, as a
    // fixed translate ("origin" most often) may come before the animated one.
    QelVector4 fixedTranslation(0.0, 0.0, 0.0, 0.0);
    bool translationAnimated = false;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        // Names and sids are read in place: a node's stack is read for every node of a document.
        const char* name = DaeNameOf(child);
        QelString joinedSid;
        const char* sidText = QelColladaAttributeText(child, "sid", joinedSid);
        const char* sid = sidText ? sidText : "";
        if (QelColladaIs(name, "perspective") || QelColladaIs(name, "skew")) {
            ReportWarning(QelString("<") + name + "> is not supported.");
        } else if (QelColladaIs(name, "matrix")) {
            QelAffineMatrix m;
            QelColladaParseMatrix(m, DaeTextOf(child));
            accumulated = accumulated * m;
            if (animated) {
                bound[0] = bound[1] = bound[2] = true;
                std::vector<QelString> whole{QelString(targetOf("matrix", nullptr)), QelString(targetOf("transform", nullptr))};
                // A matrix is animated through its own sid, whatever the exporter called it.
                if (*sid && !QelColladaIs(sid, "matrix") && !QelColladaIs(sid, "transform"))
                    whole.emplace_back(targetOf(sid, nullptr));
                // Channels on single elements apply over the whole matrix's, so both are read as one.
                if (!*sid || !ReadMatrixElementAnimation(node, m, targetOf(sid, nullptr), whole))
                    for (const QelString& wholeTarget : whole) ReadMatrixAnimation(node, wholeTarget.Buffer());
            }
        } else if (QelColladaIs(name, "lookat")) {
            accumulated = accumulated * DaeLookAtMatrix(DaeTextOf(child));
        } else if (QelColladaIs(name, "rotate")) {
            if (!compatible) {
                double v[4] = {0.0, 0.0, 0.0, 0.0};
                QelColladaParseDoubles(v, 4, DaeTextOf(child));
                accumulated = accumulated * DaeElementMatrix(name, v);
                continue;
            }
            const int kind = DaeTransformKind(name, sid);
            if (kind == 3 || (kind == 5 && !(std::strncmp(sid, "rotateAxis", 10) == 0))) {
                QelVector4 rotation = kind == 3 ? node->GetPreRotation(0) : node->GetPostRotation(0);
                ReadRotateAxisAngle(child, rotation);
                if (kind == 3)
                    node->SetPreRotation(0, rotation);
                else
                    node->SetPostRotation(0, rotation);
                node->SetRotationActive(true);
            } else if (kind == 5) {
                QelVector4 rotation = node->GetPostRotation(0);
                const int axis = ReadRotateAxisAngle(child, rotation);
                double* component = axis == 0 ? &rotation.x : axis == 1 ? &rotation.y : &rotation.z;
                *component = -*component;
                node->SetPostRotation(0, rotation);
                node->SetRotationActive(true);
            } else {
                QelVector4 rotation = DaeToVector(node->LclRotation.Get<QelDouble3>());
                double sign = 1.0;
                const int axis = ReadRotateAxisAngle(child, rotation, &sign);
                node->LclRotation.Set(DaeToDouble3(rotation));
                if (axisCount < 3) axes[axisCount] = axis;
                ++axisCount;
                node->SetRotationActive(true);
                if (animated) {
                    bound[1] = true;
                    ReadPropertyAnimation(node->LclRotation, targetOf(sid, ".ANGLE"), kChannels[axis], sign);
                    ReadPropertyAnimation(node->LclRotation, targetOf(sid, "(3)"), kChannels[axis], sign);
                }
            }
        } else if (QelColladaIs(name, "scale") || QelColladaIs(name, "translate")) {
            const bool scale = QelColladaIs(name, "scale");
            double v[3] = {0.0, 0.0, 0.0};
            QelColladaParseDoubles(v, 3, DaeTextOf(child));
            const QelVector4 value(v[0], v[1], v[2], 0.0);
            if (!compatible) {
                accumulated = accumulated * DaeElementMatrix(name, v);
                continue;
            }
            if (scale) {
                if (!*sid || QelColladaIs(sid, "scale")) {
                    node->LclScaling.Set(QelDouble3(v[0], v[1], v[2]));
                    bindVector(node->LclScaling, sid);
                } else {
                    ReportWarning(QelString("Unknown <scale> element with SID \"") + sid + "\"");
                }
            } else if (QelColladaIs(sid, "rotatePivot")) {
                node->SetRotationPivot(0, value);
            } else if (QelColladaIs(sid, "scalePivot")) {
                node->SetScalingPivot(0, value);
            } else if (QelColladaIs(sid, "rotatePivotTranslation")) {
                node->SetRotationOffset(0, value);
            } else if (QelColladaIs(sid, "scalePivotTranslation")) {
                node->SetScalingOffset(0, value);
            } else if (QelColladaIs(sid, "origin") || DaeInList(sid, {"translate", "translation", "location", ""})) {
                const QelDouble3 t = node->LclTranslation.Get<QelDouble3>();
                node->LclTranslation.Set(QelDouble3(t[0] + v[0], t[1] + v[1], t[2] + v[2]));
                if (!QelColladaIs(sid, "origin") && bindVector(node->LclTranslation, sid)) {
                    translationAnimated = true;
                } else {
                    fixedTranslation = fixedTranslation + value;
                    bound[0] = true;
                }
            }
        } else if (DaeInList(name, {"instance_geometry", "extra", "instance_camera", "instance_light", "instance_controller",
                                 "boundingbox", "node", "instance_node", "asset"})) {
            // A node's own <asset> (authoring dates, a contributor) comes first in the schema's
            // order; the transforms after it are the node's placement.
            continue;
        } else {
            ReportError(QelString("Structure ") + name + " unknown\n");
            return false;
        }
    }
    if (!compatible) {
        const QelVector4 t = accumulated.GetTranslation();
        const QelVector4 r = accumulated.GetRotation();
        const QelVector4 s = accumulated.GetScaling();
        node->LclTranslation.Set(DaeToDouble3(t));
        node->LclRotation.Set(DaeToDouble3(r));
        node->SetRotationActive(true);
        node->LclScaling.Set(DaeToDouble3(s));
        ReportWarning("The transform of node \"" + id + "\" is not compatible with QEL, so it is baked into TRS.");
        if (animated && counted && ReadStackAnimation(element, node, id)) bound[0] = bound[1] = bound[2] = true;
    }
    if (compatible && translationAnimated &&
        (fixedTranslation.x != 0.0 || fixedTranslation.y != 0.0 || fixedTranslation.z != 0.0))
        QelColladaShiftTranslationCurves(node, fixedTranslation);
    if (animated) {
        ReadPropertyAnimation(node->Visibility, targetOf("visibility", nullptr), nullptr);
        // A curve node takes the values of its channels from the property when it is made, and an
        // element later in the stack may still change the property: a channel without a curve would
        // keep the value of the moment and the animated node would lose it.
        // The layers are those the reader makes: the default one and those of the clips used.
        QelProperty* const properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
        for (int p = 0; p < 3; ++p) {
            if (!bound[p]) continue;
            QelProperty* property = properties[p];
            const QelDouble3 value = property->Get<QelDouble3>();
            // A channel that holds its value already is not written again: each write tells the
            // evaluators, and most stacks set nothing after their animated element.
            // The channels are walked once, each found from the one before it.
            auto refresh = [&](QelAnimLayer* layer) {
                QelAnimCurveNode* curveNode = layer ? property->GetCurveNode(layer, false) : nullptr;
                if (!curveNode) return;
                QelProperty channel = curveNode->GetChannel(0);
                for (int c = 0; c < 3 && channel.IsValid(); ++c, channel = channel.GetSibling())
                    if (channel.Get<double>() != value[c]) curveNode->SetChannelValue(c, value[c]);
            };
            refresh(mDefaultLayer);
            for (const QelColladaClip* clip : mClips) refresh(clip->layer);
        }
    }
    QelColladaSetRotationOrderFromAxes(node, axes, axisCount);
    return true;
}

bool QelColladaReader::ReadStackAnimation(xmlNode* element, QelNode* node, const char* id)
{
    // The stack's elements with their values as written; a component -1 channel is a whole vector.
    struct Element {
        const char* name;
        double values[4];
    };
    struct Channel {
        size_t element;
        int component;
        QelAnimCurve* curve;
    };
    struct Layer {
        QelAnimLayer* layer;
        std::vector<Channel> channels;
        std::vector<std::pair<QelTime, double>> times; // ticks to compare, seconds as read
    };
    std::vector<Element> elements;
    std::vector<Layer> layers;
    std::string target;
    auto read = [&](size_t index, int component, const char* sid, const char* suffix, bool length) {
        target.assign(id);
        target += '/';
        target += sid;
        target += suffix;
        const std::vector<QelColladaChannel>* found = mChannels.Find(target.c_str());
        for (size_t f = 0; found && f < found->size(); ++f) {
            const QelColladaChannel& entry = (*found)[f];
            QelColladaAnimationElement animation;
            animation.ReadSampler(entry.channel->parent, entry.sampler, mSources, mManager);
            const int stride = component < 0 ? 3 : 1;
            if (animation.outputStride != stride || animation.count <= 0) continue;
            QelAnimLayer* layer = GetAnimationLayer(animation.element);
            auto held = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.layer == layer; });
            if (held == layers.end()) held = layers.insert(layers.end(), Layer{layer, {}, {}});
            const double factor = length ? ChannelUnitFactor(entry) : 1.0;
            for (int k = 0; k < stride; ++k) {
                QelAnimCurve* curve = QelAnimCurveZFCurve::Create(mManager, "");
                if (!curve) continue;
                animation.FillCurve(curve, k, factor, mManager);
                const int member = component < 0 ? k : component;
                // One curve a member: a document naming one again (thousands of times, when
                // hostile) must not multiply the work per key time; the last channel holds.
                auto same = std::find_if(held->channels.begin(), held->channels.end(), [&](const Channel& c) {
                    return c.element == index && c.component == member;
                });
                if (same != held->channels.end()) {
                    same->curve->Destroy();
                    same->curve = curve;
                } else {
                    held->channels.push_back({index, member, curve});
                }
            }
            for (const double seconds : animation.times) {
                QelTime time;
                time.SetSeconds(seconds);
                held->times.emplace_back(time, seconds);
            }
        }
    };
    static constexpr const char* kSuffixes[3] = {".X", ".Y", ".Z"};
    static constexpr const char* kIndices[3] = {"(0)", "(1)", "(2)"};
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const char* name = DaeNameOf(child);
        const bool rotate = QelColladaIs(name, "rotate");
        if (!rotate && !QelColladaIs(name, "translate") && !QelColladaIs(name, "scale")) continue;
        Element held{name, {0.0, 0.0, 0.0, 0.0}};
        QelColladaParseDoubles(held.values, rotate ? 4 : 3, DaeTextOf(child));
        elements.push_back(held);
        QelString joinedSid;
        const char* sid = QelColladaAttributeText(child, "sid", joinedSid);
        if (!sid || !*sid) continue;
        if (rotate) {
            read(elements.size() - 1, 3, sid, ".ANGLE", false);
            read(elements.size() - 1, 3, sid, "(3)", false);
            continue;
        }
        const bool length = QelColladaIs(name, "translate");
        read(elements.size() - 1, -1, sid, "", length);
        for (int c = 0; c < 3; ++c) {
            read(elements.size() - 1, c, sid, kSuffixes[c], length);
            read(elements.size() - 1, c, sid, kIndices[c], length);
        }
    }
    for (Layer& layer : layers) {
        QelColladaAnimationElement rebuilt = QelColladaAnimationElement::ForMatrices(layer.times);
        std::vector<Element> posed;
        for (const auto& [time, seconds] : layer.times) {
            posed = elements;
            for (const Channel& channel : layer.channels)
                posed[channel.element].values[channel.component] = channel.curve->Evaluate(time);
            // The same product as the baked matrix's.
            QelAffineMatrix accumulated;
            for (const Element& posedElement : posed)
                accumulated = accumulated * DaeElementMatrix(posedElement.name, posedElement.values);
            rebuilt.times.push_back(seconds);
            // Rows first, as a document writes a matrix.
            for (int k = 0; k < 16; ++k) rebuilt.values.push_back(accumulated.data[(k % 4) * 4 + k / 4]);
        }
        rebuilt.FillTransformCurves(node, layer.layer, 1.0);
        for (const Channel& channel : layer.channels) channel.curve->Destroy();
    }
    return !layers.empty();
}

bool QelColladaReader::ReadLookAt(xmlNode* element, QelVector4& eye, QelVector4& interest, QelVector4& up,
                                  QelAffineMatrix& matrix)
{
    xmlNode* lookat = QelColladaFindChild(element, "lookat");
    if (!lookat) return false;
    const QelString text = QelColladaGetText(lookat);
    const char* p = text;
    QelColladaParseVector(eye, p, &p);
    QelColladaParseVector(interest, p, &p);
    QelColladaParseVector(up, p, &p);
    QelVector4 u(up.x, up.y, up.z, 0.0);
    u.Normalize();
    QelVector4 d(eye.x - interest.x, eye.y - interest.y, eye.z - interest.z, 0.0);
    d.Normalize();
    QelVector4 x = u.CrossProduct(d);
    x.Normalize();
    const QelVector4 rows[3] = {x, u, d};
    for (int r = 0; r < 3; ++r) {
        matrix.data[r * 4 + 0] = rows[r].x;
        matrix.data[r * 4 + 1] = rows[r].y;
        matrix.data[r * 4 + 2] = rows[r].z;
    }
    matrix.data[12] = interest.x;
    matrix.data[13] = interest.y;
    matrix.data[14] = interest.z;
    return true;
}

// ---- Nodes -----------------------------------------------------------------------------------------

void QelColladaReader::OrderMaterialsAsFirstInstance(QelNode* holder, QelGeometry* geometry,
                                                     const std::vector<QelString>& symbols)
{
    auto* first = mGeometrySymbols.Find(geometry);
    if (!first) {
        mGeometrySymbols.Insert(geometry, symbols);
        return;
    }
    const std::vector<QelString>& order = first->value;
    if (order == symbols || holder->GetMaterialCount() != int(symbols.size())) return;
    // The polygons index the materials by the first instance's symbols: a later instance binding
    // them in another order has its materials put in that order. A symbol it leaves unbound ends
    // the ordered part, since a node's materials cannot hold a gap.
    // Each symbol's bindings, the first last, so that a symbol bound twice is taken in turn.
    std::unordered_map<std::string, std::vector<size_t>> bindings;
    for (size_t j = symbols.size(); j-- > 0;) bindings[symbols[j].Buffer()].push_back(j);
    std::vector<QelObject*> materials;
    std::vector<bool> taken(symbols.size(), false);
    for (const QelString& symbol : order) {
        const auto found = bindings.find(symbol.Buffer());
        if (found == bindings.end() || found->second.empty()) break;
        const size_t j = found->second.back();
        found->second.pop_back();
        taken[j] = true;
        materials.push_back(holder->GetMaterial(int(j)));
    }
    for (size_t j = 0; j < symbols.size(); ++j)
        if (!taken[j]) materials.push_back(holder->GetMaterial(int(j)));
    holder->RemoveAllMaterials();
    for (QelObject* material : materials) holder->AddMaterial(material);
}

std::vector<QelString> QelColladaReader::FirstBoundSymbols(xmlNode* referenced)
{
    if (!mFirstBindingsIndexed) {
        mFirstBindingsIndexed = true;
        auto visit = [](xmlNode* element, void* context) {
            if (!QelColladaIsNamed(element, "instance_geometry") && !QelColladaIsNamed(element, "instance_controller"))
                return;
            xmlNode* bind = QelColladaFindChild(element, "bind_material");
            xmlNode* technique = QelColladaFindChild(bind, "technique_common");
            if (!technique) technique = QelColladaFindChild(bind, "technique");
            if (!QelColladaFindChild(technique, "instance_material")) return;
            // Keyed by what the reference names, so that one instance escaping the URL and another
            // writing it plainly find one geometry.
            auto* reader = static_cast<QelColladaReader*>(context);
            const Library library = QelColladaIsNamed(element, "instance_geometry") ? kGeometries : kControllers;
            const QelColladaLibraryEntry* known = reader->FindElement(library, QelColladaAttributeView(element, "url", true));
            if (known && !reader->mFirstBindings.Find(known->element)) reader->mFirstBindings.Insert(known->element, element);
        };
        QelColladaVisitDescendants(mRoot, visit, this);
    }
    std::vector<QelString> symbols;
    // Taken once: a geometry that cannot be read would otherwise have the binding read again for
    // every instance of it.
    if (auto* first = mFirstBindings.Find(referenced); first && first->value) {
        BindMaterials(nullptr, first->value, symbols);
        first->value = nullptr;
    }
    return symbols;
}

void QelColladaReader::AttachInstance(QelNode* holder, xmlNode* instance, const QelString& url)
{
    const char* kind = DaeNameOf(instance);
    if (QelColladaIs(kind, "instance_geometry") || QelColladaIs(kind, "instance_controller")) {
        std::vector<QelString> symbols;
        BindMaterials(holder, instance, symbols);
        const bool geometry = QelColladaIs(kind, "instance_geometry");
        const QelColladaLibraryEntry* known = FindElement(geometry ? kGeometries : kControllers, url);
        if (!known || !QelColladaIsNamed(known->element, geometry ? "geometry" : "controller")) {
            ReportWarning(QelString("No <") + (geometry ? "geometry" : "controller") + "> element with ID \"" + url +
                          "\" exists.");
            return;
        }
        // An instance binding nothing reads the polygons with the materials of the first instance
        // that binds, as exporters index them, so that instance keeps its binding.
        std::vector<QelString> readSymbols;
        if (symbols.empty() && !known->object) readSymbols = FirstBoundSymbols(known->element);
        const std::vector<QelString>& read = readSymbols.empty() ? symbols : readSymbols;
        QelGeometry* result = geometry ? GetGeometry(url, read) : GetController(url, read);
        if (!result) return;
        // An instance whose geometry could not be read leaves its materials on the holder; the
        // geometry that lands there has only what its own instance binds.
        if (symbols.empty()) holder->RemoveAllMaterials();
        holder->SetName(result->GetName());
        if (!readSymbols.empty() && !mGeometrySymbols.Find(result)) mGeometrySymbols.Insert(result, readSymbols);
        OrderMaterialsAsFirstInstance(holder, result, symbols);
        if (!geometry) {
            // Keyed by the controller's id, which the skin looks its roots up by, not by the reference.
            std::vector<QelString>& roots = mSkeletonRoots.Get(QelColladaGetAttribute(known->element, "id"));
            if (roots.empty())
                for (xmlNode* root = QelColladaFindChild(instance, "skeleton"); root;
                     root = QelColladaFindChild(instance, "skeleton", root)) {
                    QelString reference;
                    const QelString text = QelColladaGetText(root);
                    if (QelColladaParseToken(reference, text))
                        roots.emplace_back(reference.Buffer() + (reference.Buffer()[0] == '#' ? 1 : 0));
                }
            holder->SetNodeAttribute(result);
            return;
        }
        const QelArray<QelObject*>& objects = known->objects;
        for (int i = 0; i < objects.GetCount(); ++i)
            if (QelGeometry* object = QelCast<QelGeometry>(objects[i])) holder->AddNodeAttribute(object);
    } else if (QelColladaIs(kind, "instance_light")) {
        QelLight* light = QelCast<QelLight>(GetLibraryObject(kLights, url));
        if (!light) return;
        holder->SetName(light->GetName());
        const int type = light->LightType.Get<int>();
        if (type == 1 || type == 2) DaeAddPostTurn(holder, 0, -90.0);
        holder->SetNodeAttribute(light);
    } else if (QelColladaIs(kind, "instance_camera")) {
        QelCamera* camera = QelCast<QelCamera>(GetLibraryObject(kCameras, url));
        if (!camera) return;
        holder->SetName(camera->GetName());
        QelVector4 eye(0.0, 0.0, 0.0, 0.0);
        QelVector4 interest(0.0, -1.0, 0.0, 0.0);
        QelVector4 up(0.0, 1.0, 0.0, 0.0);
        QelAffineMatrix matrix;
        if (ReadLookAt(instance->parent, eye, interest, up, matrix)) {
            camera->Position.Set(DaeToDouble3(eye));
            camera->InterestPosition.Set(DaeToDouble3(interest));
            camera->UpVector.Set(DaeToDouble3(up));
            camera->FocusSource.Set(0);
            camera->FocusDistance.Set((interest - eye).Length());
        }
        DaeAddPostTurn(holder, 1, -90.0);
        holder->SetNodeAttribute(camera);
    }
}

QelNode* QelColladaReader::ReadNode(xmlNode* element)
{
    const QelColladaAttributeView name(element, "name");
    const QelColladaAttributeView id(element, "id");
    const QelColladaAttributeView sid(element, "sid");
    const QelColladaAttributeView layerName(element, "layer");
    if (!IsImportableNodeId(id)) return nullptr;
    const bool instanced = mInProgress.GetCount() > 0;
    if (instanced && mInstancedNodes >= mInstanceBudget && !mInstanceBudgetCounted) {
        // Few documents instance this many nodes: only they pay for a walk of the whole document.
        mInstanceBudgetCounted = true;
        mInstanceBudget = std::max<int64_t>(kMinInstancedNodes, DaeCountNodeElements(mRoot) * kInstanceFactor);
    }
    if (mNodeDepth >= kMaxDepth || (instanced && mInstancedNodes >= mInstanceBudget)) {
        if (!mNodeBudgetNoted)
            ReportError("The document nests or instances more nodes than can be read; the rest are skipped.");
        mNodeBudgetNoted = true;
        return nullptr;
    }
    if (instanced) ++mInstancedNodes;
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
    } depth(mNodeDepth);
    QelDisplayLayer* layer = layerName.IsEmpty() ? nullptr : QelDisplayLayer::CreateInContainer(mScene, layerName);
    QelNode* node = QelNode::CreateInContainer(mScene, "");
    if (!node) return nullptr;
    if (layer) layer->AddMember(node);
    ReadNodeTransforms(element, node);

    // Geometry is taken first, whatever the document's order (the schema lists cameras and lights
    // before it), so that it lands on the node itself: a further instance lands on a child, and
    // the turn a camera or light gives its node would turn that child's geometry with it.
    auto isShape = [](const char* kind) { return DaeInList(kind, {"instance_geometry", "instance_controller"}); };
    // A holder made after the last instance element would only be destroyed again, and a node is
    // costly to make: holders are made while further instances follow.
    xmlNode* lastShape = nullptr;
    xmlNode* lastOther = nullptr;
    for (xmlNode* child = element->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && DaeIsInstance(DaeNameOf(child)))
            (isShape(DaeNameOf(child)) ? lastShape : lastOther) = child;
    xmlNode* const lastInstance = lastOther ? lastOther : lastShape;
    QelNode* holder = node;
    bool stopped = false;
    for (int pass = 0; pass < 2 && !stopped; ++pass) {
        for (xmlNode* child = element->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            const char* kind = DaeNameOf(child);
            if (isShape(kind) != (pass == 0)) continue;
            if (DaeIsInstance(kind)) {
                if (!NamesOtherDocument(child)) AttachInstance(holder, child, QelColladaGetUrl(child));
            } else if (QelColladaIs(kind, "node")) {
                if (QelNode* nested = ReadNode(child)) node->AddChild(nested);
            } else if (QelColladaIs(kind, "instance_node")) {
                if (NamesOtherDocument(child)) continue;
                if (QelNode* instance = QelCast<QelNode>(GetLibraryObject(kNodes, QelColladaGetUrl(child))))
                    node->AddChild(instance);
            } else if (QelColladaIs(kind, "extra")) {
                for (xmlNode* technique = QelColladaFindChild(child, "technique"); technique;
                     technique = QelColladaFindChild(child, "technique", technique)) {
                    const QelString profile = QelColladaGetAttribute(technique, "profile");
                    if (QelColladaIs(profile, "FCOLLADA"))
                        ReadNodeVisibilityValue(technique, node);
                    else if (QelColladaIs(profile, "KWT"))
                        ReadNodeVisibilityParam(technique, node);
                    else if (QelColladaIs(profile, "QEL"))
                        ReadNodeTarget(technique, node);
                    else
                        ReportWarning("The unsupported technique element with profile \"" + profile +
                                      "\" in node element \"" + id + "\"");
                }
            } else if (DaeInList(kind, {"lookat", "matrix", "rotate", "scale", "skew", "translate", "asset"})) {
                continue;
            } else {
                ReportError(QelString("Structure ") + kind + " unknown");
            }
            // Every further instance goes on a child node of its own.
            if (holder && holder->GetNodeAttribute()) {
                if (holder != node) node->AddChild(holder);
                if (child == lastInstance) {
                    holder = nullptr;
                    continue;
                }
                holder = QelNode::CreateInContainer(mScene, "");
                if (!holder) {
                    stopped = true;
                    break;
                }
                if (layer) layer->AddMember(holder);
            }
        }
    }
    if (holder && holder != node && !holder->GetNodeAttribute()) holder->Destroy();
    QelColladaSetNameAndId(node, name, id);
    if (!node->GetNodeAttribute()) {
        if (QelColladaIs(QelColladaGetAttribute(element, "type"), "JOINT")) {
            if (QelSkeleton* skeleton = QelSkeleton::CreateInContainer(mScene, "")) {
                QelColladaSetNameAndId(skeleton, name, id);
                skeleton->SetSkeletonType(2);
                node->SetNodeAttribute(skeleton);
            }
        } else if (node->GetChildCount() == 0) {
            if (QelNull* null = QelNull::CreateInContainer(mScene, "")) node->SetNodeAttribute(null);
        }
    }
    if (!id.IsEmpty()) mNodeIds.Get(std::string_view(id)) = node;
    if (!sid.IsEmpty()) mNodeSids.Get(std::string_view(sid)).push_back(node);
    return node;
}

// ---- Extensions ------------------------------------------------------------------------------------

bool QelColladaReader::ReadSceneFrameRate(xmlNode* technique, QelScene* scene)
{
    QelGlobalSettings* settings = scene ? scene->GetGlobalSettings() : nullptr;
    for (xmlNode* child = technique->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (QelColladaIsNamed(child, "frame_rate")) {
            double rate = 0.0;
            QelColladaParseDouble(rate, QelColladaGetText(child));
            QelTimeMode mode = QelTime::ConvertFrameRateToTimeMode(rate, 1e-8);
            if (mode == QelTimeMode::Default || mode == QelTimeMode(14)) {
                // A custom rate must be a usable one; anything else keeps the default mode.
                if (!(rate > 0.0) || !std::isfinite(rate)) continue;
                if (settings) settings->SetCustomFrameRate(rate);
                mode = QelTimeMode(14);
            }
            if (settings) settings->SetTimeMode(mode);
        } else {
            ReportWarning("The unsupported element in visual_scene BRASKO3D extension: \"" +
                          QelColladaGetElementName(child) + "\"");
        }
    }
    return true;
}

bool QelColladaReader::ReadSceneTimeSpan(xmlNode* technique, QelScene* scene)
{
    QelGlobalSettings* settings = scene ? scene->GetGlobalSettings() : nullptr;
    for (xmlNode* child = technique->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const bool start = QelColladaIsNamed(child, "start_time");
        if (start || QelColladaIsNamed(child, "end_time")) {
            double seconds = 0.0;
            QelColladaParseDouble(seconds, QelColladaGetText(child));
            if (!settings) continue;
            QelTime time;
            time.SetSeconds(seconds);
            QelTimeSpan span = settings->GetTimeSpan();
            if (start)
                span.SetStart(time);
            else
                span.SetStop(time);
            settings->SetTimeSpan(span);
        } else {
            ReportWarning("The unsupported element in visual_scene FCOLLADA extension: \"" +
                          QelColladaGetElementName(child) + "\"");
        }
    }
    return true;
}

bool QelColladaReader::ReadSceneLayers(xmlNode* technique)
{
    for (xmlNode* child = technique->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (!QelColladaIsNamed(child, "layer")) {
            ReportWarning("The unsupported element in visual_scene VELK extension: \"" +
                          QelColladaGetElementName(child) + "\"");
            continue;
        }
        const QelString name = QelColladaGetAttribute(child, "name");
        if (name.IsEmpty()) continue;
        QelDisplayLayer* layer = QelDisplayLayer::CreateInContainer(mScene, name);
        if (!layer) continue;
        const QelString text = QelColladaGetText(child);
        const char* p = text;
        QelString word;
        while (QelColladaParseToken(word, p, &p))
            if (QelNode* const* found = mNodeIds.Find(word)) layer->AddMember(*found);
    }
    return true;
}

bool QelColladaReader::ReadNodeVisibilityValue(xmlNode* technique, QelNode* node)
{
    for (xmlNode* child = technique->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (QelColladaIsNamed(child, "visibility")) {
            double value = 0.0;
            QelColladaParseDouble(value, QelColladaGetText(child));
            node->Visibility.Set(value);
        } else {
            ReportWarning("The unsupported element in node FCOLLADA extension: \"" + QelColladaGetElementName(child) +
                          "\"");
        }
    }
    return true;
}

bool QelColladaReader::ReadNodeVisibilityParam(xmlNode* technique, QelNode* node)
{
    for (xmlNode* child = technique->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (QelColladaIsNamed(child, "WT_Visibility")) {
            const QelString word = QelColladaReadToken(QelColladaFindChildByAttribute(child, "sid", "visibility"));
            if (QelColladaIs(word, "TRUE")) node->Visibility.Set(1.0);
            if (QelColladaIs(word, "FALSE")) node->Visibility.Set(0.0);
        } else {
            ReportWarning("The unsupported element in node KWT extension: \"" + QelColladaGetElementName(child) + "\"");
        }
    }
    return true;
}

bool QelColladaReader::ReadNodeTarget(xmlNode* technique, QelNode* node)
{
    for (xmlNode* child = technique->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (QelColladaIsNamed(child, "target")) {
            const QelString word = QelColladaReadToken(child);
            if (word.IsEmpty()) continue;
            if (auto* found = mNodeTargets.Find(node))
                found->value = word.Mid(1);
            else
                mNodeTargets.Insert(node, word.Mid(1));
        } else {
            ReportWarning("The unsupported element in node QEL extension: \"" + QelColladaGetElementName(child) + "\"");
        }
    }
    return true;
}
