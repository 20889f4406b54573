#include "sdk/formats/motion/QelBvhFile.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterConstantKeyReducer.h"
#include "sdk/animation/QelAnimCurveFilterGimbleKiller.h"
#include "sdk/animation/QelAnimCurveFilterUnroll.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelEulerXYZ.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/formats/motion/QelMotionKeyColumns.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelClosestEuler.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

enum BvhSection { kBvhHierarchy, kBvhMotion };
enum BvhBody { kBvhOpen, kBvhOffset, kBvhChannels, kBvhJoint, kBvhEndSite, kBvhClose };
enum BvhMotionLine { kBvhFrames, kBvhFrameTime };

constexpr const char* kBvhSeparators = " \t\r\n";

// Key shape of every keyed frame: cubic, automatic tangents, no weights.
constexpr uint32_t kBvhInterpolation = 8;
constexpr uint32_t kBvhTangentMode = 256;
constexpr float kBvhOneThird = 1.0f / 3.0f;

constexpr const char* kBvhAxes[3] = {"X", "Y", "Z"};

double& BvhComponent(QelVector4& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

} // namespace

QelBvhFile::QelBvhFile() : QelMotionTextFile("BioVision", kBvhSeparators, nullptr, false) {}

QelBvhFile::~QelBvhFile()
{
    Close();
    ClearJoints();
}

void QelBvhFile::ClearJoints()
{
    for (int i = 0; i < mJoints.GetCount(); ++i) QelDelete(mJoints[i]);
    mJoints.Clear();
    mChannelTotal = 0;
}

QelBvhJoint* QelBvhFile::NewJoint(QelBvhJoint* parent)
{
    QelBvhJoint* joint = QelNew<QelBvhJoint>();
    if (!joint) return nullptr;
    if (mJoints.Add(joint) < 0) {
        QelDelete(joint);
        return nullptr;
    }
    joint->parent = parent;
    if (parent) parent->children.Add(joint);
    return joint;
}

// ---- Reading ---------------------------------------------------------------------------------

bool QelBvhFile::ReadMotionHeaderLines()
{
    QelMotionKeyword motion[] = {{"Frames:", 0}, {"Frame Time:", 0}, {"", 0}};
    if (!NextLine() || MatchKeyword(motion) != kBvhFrames || !ReadInt(mFrameCount)) return false;
    if (!NextLine() || MatchKeyword(motion) != kBvhFrameTime || !ReadDouble(mFrameTime, 1.0)) return false;
    return true;
}

void QelBvhFile::ApplyMotionHeader()
{
    if (mFrameCount < 0) mFrameCount = 0;
    QelIOSettings* settings = GetIOSettings();
    if (mFrameTime > 0.0 && mFrameTime < std::numeric_limits<double>::max()) {
        const double rate = 1.0 / mFrameTime;
        double whole = std::floor(rate);
        if (rate - whole > 0.5) whole += 1.0;
        if (settings) settings->SetMotionFrameRate(settings->GetImportMotionSettings(), 0, whole);
    } else {
        const double rate = settings ? settings->GetDoubleProp(QelMotionOptions::kImportFrameRate, 0.0) : 0.0;
        mFrameTime = 1.0 / rate;
    }
    if (settings) settings->SetIntProp(QelMotionOptions::kImportFrameCount, mFrameCount);
}

bool QelBvhFile::ScanMotionHeader()
{
    QelMotionKeyword section[] = {{"HIERARCHY", 0}, {"MOTION", 0}, {"", 0}};
    bool ok = Rewind();
    if (ok) {
        while (!IsEndOfFile() && PeekKeyword(section) != kBvhMotion) NextLine();
        ok = !IsEndOfFile() && ReadMotionHeaderLines();
        if (ok) ApplyMotionHeader();
    }
    if (QelIOSettings* settings = GetIOSettings()) settings->SetBoolProp(QelMotionOptions::kBvhReferenceNode, true);
    return ok;
}

bool QelBvhFile::ParseHierarchy()
{
    QelMotionKeyword section[] = {{"HIERARCHY", 0}, {"MOTION", 0}, {"", 0}};
    QelMotionKeyword root[] = {{"ROOT", 0}, {"", 0}};
    if (!Rewind()) return false;
    for (;;) {
        switch (MatchKeyword(section)) {
        case kBvhHierarchy:
            if (!NextLine() || MatchKeyword(root) != 0 || !ReadRoot() || !NextLine()) return false;
            break;
        case kBvhMotion:
            if (!ReadMotionHeaderLines()) return false;
            ApplyMotionHeader();
            return true;
        default:
            return false;
        }
    }
}

bool QelBvhFile::ReadRoot()
{
    ClearJoints();
    QelBvhJoint* joint = NewJoint(nullptr);
    return joint && ReadJointBody(joint, 0);
}

bool QelBvhFile::ReadJoint(QelBvhJoint* parent, int depth)
{
    // Nesting is bounded so that a file of nothing but "JOINT" lines cannot exhaust the stack.
    if (depth >= kMaxDepth) return false;
    QelBvhJoint* joint = NewJoint(parent);
    return joint && ReadJointBody(joint, depth);
}

bool QelBvhFile::ReadJointBody(QelBvhJoint* joint, int depth)
{
    QelMotionKeyword body[] = {{"{", 0},     {"OFFSET", 0},   {"CHANNELS", 0}, {"JOINT", 0},
                               {"End Site", 0}, {"}", 0}, {"", 0}};
    if (!ReadJointName(joint)) return false;
    if (!NextLine() || MatchKeyword(body) != kBvhOpen) return false;
    double read[3];
    if (!NextLine() || MatchKeyword(body) != kBvhOffset || !ReadDouble3(read, 1.0)) return false;
    joint->offset = QelVector4(read[0], read[1], read[2], 0.0);
    if (!NextLine() || !ReadChannels(joint)) return false;
    if (!NextLine()) return false;
    for (;;) {
        switch (MatchKeyword(body)) {
        case kBvhJoint:
            if (!ReadJoint(joint, depth + 1)) return false;
            break;
        case kBvhEndSite:
            if (!ReadEndSite(joint)) return false;
            break;
        case kBvhClose:
            return true;
        default:
            return false;
        }
        if (!NextLine()) return false;
    }
}

// The name is the rest of the line, blanks around it dropped: rigs name their joints "Bip01 L
// Thigh", and by the first word alone every joint of such a file would be "Bip01".
bool QelBvhFile::ReadJointName(QelBvhJoint* joint)
{
    const char* begin = SkipSeparators(GetCursor());
    if (!begin) return false;
    const char* end = begin + std::strlen(begin);
    while (end > begin && IsInSet(end[-1], kBvhSeparators)) --end;
    if (end == begin) return false;
    size_t length = std::min(size_t(end - begin), sizeof joint->name - 1);
    // A name cut at the field's size may end on a blank of its own.
    while (length > 0 && IsInSet(begin[length - 1], kBvhSeparators)) --length;
    std::memcpy(joint->name, begin, length);
    joint->name[length] = '\0';
    return true;
}

bool QelBvhFile::ReadChannels(QelBvhJoint* joint)
{
    QelMotionKeyword keyword[] = {{"CHANNELS", 0}, {"", 0}};
    QelMotionKeyword channel[] = {{"Xposition", 0}, {"Yposition", 0}, {"Zposition", 0}, {"Xrotation", 0},
                                  {"Yrotation", 0}, {"Zrotation", 0}, {"", 0}};
    int count = 0;
    if (MatchKeyword(keyword) != 0 || !ReadInt(count)) return false;
    // A joint holds six channel kinds: a larger or negative count is no joint this format has.
    if (count < 0 || count > QelBvhJoint::kMaxChannels) return false;
    joint->channelCount = count;
    mChannelTotal += count;
    for (int i = 0; i < count; ++i) {
        const int kind = MatchKeyword(channel);
        if (kind < 0) return false;
        joint->channels[i] = kind;
        // Position channels move the joint whatever the count: a joint of three of them is keyed
        // as a six-channel one is, or its motion would be read and dropped.
        if (kind < 3) joint->keysTranslation = true;
    }
    if (count == 6) joint->keysTranslation = true;
    return true;
}

bool QelBvhFile::ReadEndSite(QelBvhJoint* parent)
{
    QelMotionKeyword body[] = {{"{", 0}, {"OFFSET", 0}, {"}", 0}, {"", 0}};
    QelBvhJoint* joint = NewJoint(parent);
    if (!joint) return false;
    std::strcpy(joint->name, "End");
    joint->endSite = true;
    if (!NextLine()) return false;
    // Without a block the end site sits at the parent; the caller skips this line.
    if (MatchKeyword(body) != 0) return true;
    double read[3];
    if (!NextLine() || MatchKeyword(body) != 1 || !ReadDouble3(read, 1.0)) return false;
    joint->offset = QelVector4(read[0], read[1], read[2], 0.0);
    return NextLine() && MatchKeyword(body) == 2;
}

// ---- Scene building --------------------------------------------------------------------------

void QelBvhFile::SetJointLimits(QelBvhJoint& joint)
{
    QelNode* node = joint.node;
    QelNodeLimits limits(node);
    limits.SetAutomatic(0, false);
    limits.SetDefault(0, joint.offset);
    if (joint.children.GetCount() == 1) {
        const QelVector4 child = joint.children[0]->offset;
        const double length = std::sqrt(child.x * child.x + child.y * child.y + child.z * child.z);
        if (length > 0.0) {
            const double dx = child.x / length, dy = child.y / length, dz = child.z / length;
            // The rotation that takes the X axis onto the bone.
            QelQuaternion q(0.0, -dz, dy, dx + 1.0);
            if (std::fabs(q.w) < 1e-9) q = QelQuaternion(0.0, 0.0, 1.0, 0.0);
            const double norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            q = QelQuaternion(q.x / norm, q.y / norm, q.z / norm, q.w / norm);
            QelAffineMatrix matrix;
            matrix.SetQuaternion(q);
            const QelVector4 r = matrix.GetRotation();
            limits.SetAutomatic(1, false);
            limits.SetDefault(1, r);
            limits.SetRotationAxis(r);
            limits.SetAxisLength(length);
            node->SetRotationOrder(0, 6);
            limits.SetMin(1, QelVector4(-180.0, -150.0, -150.0, 0.0));
            limits.SetMax(1, QelVector4(150.0, -150.0, -150.0, 0.0));
        }
    }
    if (joint.endSite) {
        limits.SetAutomatic(1, false);
        limits.SetAxisLength(0.0);
    }
}

bool QelBvhFile::BuildNodes(QelManager* manager, QelScene* scene, QelNode* parent, const char* takeName)
{
    scene->CreateAnimStack(takeName);
    scene->ActiveAnimStackName.Set(QelString(takeName));
    QelAnimStack* stack = scene->FindAnimStack(takeName);
    QelAnimLayer* layer = stack ? stack->GetLayer(0) : nullptr;
    for (int i = 0; i < mJoints.GetCount(); ++i) {
        QelBvhJoint& joint = *mJoints[i];
        QelString name = joint.name;
        if (joint.endSite && joint.parent) name = QelString(joint.parent->name) + "_End";
        QelNode* node = QelNode::Create(manager, name.Buffer());
        if (!node) continue;
        joint.node = node;
        QelSkeleton* skeleton = QelSkeleton::Create(manager, "");
        if (skeleton) {
            node->SetNodeAttribute(skeleton);
            skeleton->SetSkeletonType(kQelSkeletonLimbNode);
        }
        const QelVector4 translation = joint.parent ? joint.offset : QelVector4();
        QelNode* parentNode = joint.parent ? joint.parent->node : parent;
        if (parentNode) parentNode->AddChild(node);
        node->LclTranslation.Set(QelDouble3(translation.x, translation.y, translation.z));
        node->LclRotation.Set(QelDouble3(joint.rotation.x, joint.rotation.y, joint.rotation.z));
        if (layer) {
            for (int axis = 0; axis < 3; ++axis) {
                joint.translationCurves[axis] = node->LclTranslation.GetCurve(layer, "Lcl Translation", kBvhAxes[axis], true);
                joint.rotationCurves[axis] = node->LclRotation.GetCurve(layer, "Lcl Rotation", kBvhAxes[axis], true);
            }
        }
        if (joint.parent) SetJointLimits(joint);
    }
    return true;
}

// Both steps are inlined into the frame loop: run once per joint and frame, their calls and the
// angles' round trip through the joint cost about what the closest-Euler step does.
[[gnu::always_inline]] inline void QelBvhFile::ApplyFrame(QelBvhJoint& joint, const double* values)
{
    joint.translation = joint.offset;
    // The product of the channels' rotations; only its rotation part is read. A channel's matrix
    // is the Euler matrix of one angle, a turn about one axis: it leaves that axis's row as it is
    // and mixes the other two, so each channel costs one sine and cosine and twelve products. The
    // terms of the full product that drop out are products with its exact zeros and ones. The
    // sines and cosines come first and the rows stay in registers through the turns: a call between
    // them would spill the rows, and a case per axis names its two rows where an index would put
    // them in memory.
    double cosines[QelBvhJoint::kMaxChannels], sines[QelBvhJoint::kMaxChannels];
    for (int c = 0; c < joint.channelCount; ++c) {
        const int kind = joint.channels[c];
        if (kind < 3) {
            BvhComponent(joint.translation, kind) = values[c];
            continue;
        }
        const double angle = values[c] * kQelDegreesToRadians;
        // As the Euler matrix takes a zero angle: cosine 1 and the zero itself as sine.
        cosines[c] = angle == 0.0 ? 1.0 : std::cos(angle);
        sines[c] = angle == 0.0 ? angle : std::sin(angle);
    }
    double rows[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    auto turn = [](double (&a)[3], double (&b)[3], double cosine, double s) {
        for (int j = 0; j < 3; ++j) {
            const double u = a[j], v = b[j];
            a[j] = cosine * u + s * v;
            b[j] = cosine * v - s * u;
        }
    };
    // The first turn meets rows p and q of the identity: its products with one are the factors
    // themselves, exactly, and those with zero are two values, each worked out once.
    auto start = [](double (&a)[3], double (&b)[3], int p, int q, double cosine, double s) {
        const int r = 3 - p - q;
        const double zc = cosine * 0.0, zs = s * 0.0;
        a[p] = cosine + zs;
        a[q] = zc + s;
        a[r] = zc + zs;
        b[p] = zc - s;
        b[q] = cosine - zs;
        b[r] = zc - zs;
    };
    bool identity = true;
    for (int c = 0; c < joint.channelCount; ++c) {
        // The two rows that turn: (c s; -s c) for X and Z on rows (1, 2) and (0, 1), (c -s; s c)
        // for Y on rows (0, 2).
        const int kind = joint.channels[c];
        if (kind < 3) continue;
        if (identity) {
            if (kind == 3) start(rows[1], rows[2], 1, 2, cosines[c], sines[c]);
            else if (kind == 4) start(rows[0], rows[2], 0, 2, cosines[c], -sines[c]);
            else start(rows[0], rows[1], 0, 1, cosines[c], sines[c]);
            identity = false;
        } else if (kind == 3) {
            turn(rows[1], rows[2], cosines[c], sines[c]);
        } else if (kind == 4) {
            turn(rows[0], rows[2], cosines[c], -sines[c]);
        } else {
            turn(rows[0], rows[1], cosines[c], sines[c]);
        }
    }
    // The angles straight from the rows, as a matrix holding them would give them.
    joint.rotation = QelEulerXYZ::OfRows(rows[0], rows[1], rows[2]);
}

[[gnu::always_inline]] inline void QelBvhFile::KeyFrame(QelBvhJoint& joint, int index, float* keys, int stride)
{
    if (joint.keysTranslation) {
        for (int axis = 0; axis < 3; ++axis) keys[axis * stride] = float(BvhComponent(joint.translation, axis));
        keys += 3 * stride;
    }
    // The Euler triple nearest the previous frame's, so the curves do not jump a turn. The step
    // reads the angles whole before it writes the result, so it can write them in place; they stay
    // in locals until the joint keeps them.
    double angles[3] = {joint.rotation.x, joint.rotation.y, joint.rotation.z};
    if (index > 0) QelClosestEuler::Closest(0, 1, 2, angles, joint.previousRotation.Buffer(), angles);
    for (int axis = 0; axis < 3; ++axis) keys[axis * stride] = float(angles[axis]);
    joint.rotation = QelVector4(angles[0], angles[1], angles[2], joint.rotation.w);
    joint.previousRotation = joint.rotation;
}

bool QelBvhFile::ReadMotion()
{
    QelIOSettings* settings = GetIOSettings();
    // A count of 0 asks for every frame of the file.
    const int count = QelMotionImportFrameCount(settings, mFrameCount);
    QelTime time = settings ? settings->GetTimeProp(QelMotionOptions::kImportStart, QelTime()) : QelTime();
    QelTime period;
    if (settings) period = settings->GetMotionFramePeriod(settings->GetImportMotionSettings());
    else period.SetSeconds(mFrameTime);

    // Every frame line holds at least one digit and one separator per channel: the key buffers are
    // never sized beyond what the rest of the file can fill.
    const int64_t perFrame = 2 * int64_t(mChannelTotal > 0 ? mChannelTotal : 1);
    const int64_t fitting = (GetRemainingBytes() + 1) / perFrame;
    const int reserved = int(count < fitting ? count : fitting);

    auto forCurves = [&](auto&& action) {
        for (int i = 0; i < mJoints.GetCount(); ++i) {
            QelBvhJoint& joint = *mJoints[i];
            if (joint.endSite) continue;
            for (int axis = 0; axis < 3; ++axis) {
                if (joint.keysTranslation && joint.translationCurves[axis]) action(joint.translationCurves[axis]);
                if (joint.rotationCurves[axis]) action(joint.rotationCurves[axis]);
            }
        }
    };
    forCurves([&](QelAnimCurve* curve) {
        curve->ResizeKeyBuffer(reserved);
        curve->KeyModifyBegin();
    });

    // One key column per curve, the joints' columns in list order: translation X, Y, Z (six
    // channels only), then rotation X, Y, Z.
    QelArray<QelAnimCurve*> columnCurves;
    int columns = 0;
    for (int i = 0; i < mJoints.GetCount(); ++i) {
        QelBvhJoint& joint = *mJoints[i];
        joint.keyColumn = columns;
        if (joint.endSite) continue;
        columns += joint.keysTranslation ? 6 : 3;
        if (joint.keysTranslation)
            for (QelAnimCurve* curve : joint.translationCurves) columnCurves.Add(curve);
        for (QelAnimCurve* curve : joint.rotationCurves) columnCurves.Add(curve);
    }
    QelMotionKeyColumns keys(columnCurves.GetArray(), columnCurves.GetCount(), reserved, kBvhInterpolation,
                             kBvhTangentMode);

    double* values = static_cast<double*>(QelMalloc(sizeof(double) * size_t(mChannelTotal > 0 ? mChannelTotal : 1)));
    bool ok = values != nullptr && keys.IsValid() && columnCurves.GetCount() == columns;
    int frame = 0;
    for (; ok && frame < count; ++frame) {
        if (frame >= reserved || !NextLine()) {
            ok = false;
            break;
        }
        ok = ReadDoubles(values, mChannelTotal, 1.0);
        if (!ok) break;
        float* row = keys.Frame(frame, time);
        const double* next = values;
        for (int i = 0; i < mJoints.GetCount(); ++i) {
            QelBvhJoint& joint = *mJoints[i];
            if (joint.endSite) continue;
            ApplyFrame(joint, next);
            KeyFrame(joint, frame, row + size_t(joint.keyColumn) * size_t(keys.Stride()), keys.Stride());
            next += joint.channelCount;
        }
        time = time + period;
    }
    keys.Flush();
    QelFree(values);
    // A short file keeps the keys of the frames it had, and no unset ones after them.
    if (frame < reserved) forCurves([&](QelAnimCurve* curve) { curve->ResizeKeyBuffer(frame); });

    const bool reduce = ZFCurveNode::GetReduceKeysAfterConversion();
    const int filterMode = ZFCurveNode::GetRotationFilterMode();
    for (int i = 0; i < mJoints.GetCount(); ++i) {
        QelBvhJoint& joint = *mJoints[i];
        if (joint.endSite) continue;
        // The properties take the first frame before the reducer may empty a constant curve, so
        // a joint held still keeps its pose.
        if (frame > 0 && joint.node) {
            auto first = [](QelAnimCurve* const curves[3], QelDouble3 value) {
                for (int axis = 0; axis < 3; ++axis)
                    if (curves[axis] && curves[axis]->KeyGetCount() > 0) value[axis] = curves[axis]->KeyGetValue(0);
                return value;
            };
            if (joint.keysTranslation)
                joint.node->LclTranslation.Set(first(joint.translationCurves, joint.node->LclTranslation.Get<QelDouble3>()));
            joint.node->LclRotation.Set(first(joint.rotationCurves, joint.node->LclRotation.Get<QelDouble3>()));
        }
        if (joint.keysTranslation) {
            for (QelAnimCurve* curve : joint.translationCurves) {
                if (!curve) continue;
                curve->KeyModifyEnd();
                if (reduce) QelAnimCurveFilterConstantKeyReducer().ApplyToCurve(curve);
            }
        }
        bool complete = true;
        for (QelAnimCurve* curve : joint.rotationCurves) {
            if (curve) curve->KeyModifyEnd();
            complete = complete && curve;
        }
        if (!complete) continue;
        if (filterMode == 2) QelAnimCurveFilterUnroll().ApplyToCurves(joint.rotationCurves, 3);
        else if (filterMode == 1) QelAnimCurveFilterGimbleKiller().ApplyToCurves(joint.rotationCurves, 3);
        if (reduce)
            for (QelAnimCurve* curve : joint.rotationCurves) QelAnimCurveFilterConstantKeyReducer().ApplyToCurve(curve);
    }
    return ok;
}

// ---- Writing ---------------------------------------------------------------------------------

namespace {

double BvhOffsetComponent(double v) { return std::fabs(v) > 1e-5 ? v : 0.0; }

} // namespace

void QelBvhFile::PrintJointHeader(const char* name, bool root, const QelVector4& offset, int depth,
                                  bool rotationOnly)
{
    if (root) {
        Print(depth, "%s\n", "HIERARCHY");
        Print(depth, "%s %s\n", "ROOT", name);
    } else {
        Print(depth, "%s %s\n", "JOINT", name);
    }
    Print(depth, "%s\n", "{");
    Print(depth + 1, "%s %s %s %s\n", "OFFSET", FormatNumber(BvhOffsetComponent(offset.x)).text,
          FormatNumber(BvhOffsetComponent(offset.y)).text, FormatNumber(BvhOffsetComponent(offset.z)).text);
    if (root || !rotationOnly)
        Print(depth + 1, "%s 6 %s %s %s %s %s %s\n", "CHANNELS", "Xposition", "Yposition", "Zposition", "Zrotation",
              "Xrotation", "Yrotation");
    else
        Print(depth + 1, "%s 3 %s %s %s\n", "CHANNELS", "Zrotation", "Xrotation", "Yrotation");
}

void QelBvhFile::PrintJointEnd(int depth) { Print(depth, "%s\n", "}"); }

void QelBvhFile::PrintEndSite(const QelVector4& offset, int depth)
{
    Print(depth, "%s\n", "End Site");
    Print(depth, "%s\n", "{");
    Print(depth + 1, "%s %s %s %s\n", "OFFSET", FormatNumber(BvhOffsetComponent(offset.x)).text,
          FormatNumber(BvhOffsetComponent(offset.y)).text, FormatNumber(BvhOffsetComponent(offset.z)).text);
    Print(depth, "%s\n", "}");
}

void QelBvhFile::PrintMotionHeader(int frameCount, double frameSeconds)
{
    Print(0, "%s\n", "MOTION");
    Print(0, "%s\t%d\n", "Frames:", frameCount);
    Print(0, "%s\t%s\n", "Frame Time:", FormatNumber(frameSeconds).text);
}

void QelBvhFile::PrintFrameValues(const QelVector4& translation, const QelVector4& angles, bool withTranslation)
{
    if (withTranslation)
        Print(0, "%s %s %s %s %s %s ", FormatNumber(translation.x).text, FormatNumber(translation.y).text,
              FormatNumber(translation.z).text, FormatNumber(angles.z).text, FormatNumber(angles.y).text,
              FormatNumber(angles.x).text);
    else
        Print(0, "%s %s %s ", FormatNumber(angles.z).text, FormatNumber(angles.y).text, FormatNumber(angles.x).text);
}

void QelBvhFile::PrintNewLine() { Print(0, "\n"); }
