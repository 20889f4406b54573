#include "sdk/formats/motion/QelHtrFile.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterConstantKeyReducer.h"
#include "sdk/animation/QelAnimCurveFilterGimbleKiller.h"
#include "sdk/animation/QelAnimCurveFilterUnroll.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelEulerXYZ.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/motion/QelMotionKeyColumns.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

#include <cstring>

namespace {

constexpr const char* kHtrSeparators = " \t\r\n";
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr const char* kHtrAxes[3] = {"X", "Y", "Z"};
// Table index of EulerRotationOrder -> the SDK order of the reversed letters.
constexpr int kHtrRotationOrders[6] = {0, 4, 2, 3, 1, 5};
// Centimetres per unit; metres come after millimetres so that "mm" matches first.
constexpr double kHtrUnitFactors[4] = {0.1, 1.0, 2.54, 100.0};
// A frame line holds at least eight numbers and their separators.
constexpr int64_t kHtrMinimumFrameLine = 16;

enum HtrKey {
    kHtrKeyFileType,
    kHtrKeyDataType,
    kHtrKeyFileVersion,
    kHtrKeyNumSegments,
    kHtrKeyNumFrames,
    kHtrKeyDataFrameRate,
    kHtrKeyEulerRotationOrder,
    kHtrKeyCalibrationUnits,
    kHtrKeyRotationUnits,
    kHtrKeyGlobalAxisofGravity,
    kHtrKeyBoneLengthAxis,
    kHtrKeyScaleFactor,
};

// Key shape of every frame: cubic, automatic tangents.
constexpr uint32_t kHtrInterpolation = 8;
constexpr uint32_t kHtrTangentMode = 256;

QelMotionTextFile::Number Number10(double value) { return QelMotionTextFile::FormatNumber(value, 10); }

double& HtrComponent(QelVector4& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The file's columns are the angles about X, Y and Z whatever the order; the matrix wants them in
// the order's own axis sequence.
QelAffineMatrix HtrRotation(const double angles[3], double factor, int order)
{
    const QelRotationOrderInfo& o = kQelRotationOrders[order >= 0 && order < 6 ? order : 0];
    QelAffineMatrix matrix;
    matrix.SetEulerWithOrder(QelVector4(angles[o.i] * factor, angles[o.j] * factor, angles[o.k] * factor, 0.0), order);
    return matrix;
}

} // namespace

QelHtrFile::QelHtrFile() : QelMotionTextFile("HTR", kHtrSeparators, "#", false) {}

QelHtrFile::~QelHtrFile()
{
    Close();
    ClearSegments();
}

void QelHtrFile::ClearSegments()
{
    for (int i = 0; i < mSegments.GetCount(); ++i) QelDelete(mSegments[i]);
    mSegments.Clear();
    mIndex.Clear();
    mEndNodes.Clear();
}

QelHtrSegment* QelHtrFile::FindSegment(const char* name) const
{
    const auto* found = mIndex.Find(QelString(name));
    return found ? mSegments[found->value] : nullptr;
}

// ---- Header ----------------------------------------------------------------------------------

bool QelHtrFile::ReadHeaderLine()
{
    QelMotionKeyword keys[] = {{"FileType", 0},
                               {"DataType", 0},
                               {"FileVersion", 0},
                               {"NumSegments", 0},
                               {"NumFrames", 0},
                               {"DataFrameRate", 0},
                               {"EulerRotationOrder", 0},
                               {"CalibrationUnits", 0},
                               {"RotationUnits", 0},
                               {"GlobalAxisofGravity", 0},
                               {"BoneLengthAxis", 0},
                               {"ScaleFactor", 0},
                               {"", 0}};
    QelMotionKeyword fileTypes[] = {{"htr", 0}, {"", 0}};
    QelMotionKeyword dataTypes[] = {{"HTRS", 0}, {"", 0}};
    QelMotionKeyword orders[] = {{"ZYX", 0}, {"YXZ", 0}, {"XZY", 0}, {"ZXY", 0}, {"YZX", 0}, {"XYZ", 0}, {"", 0}};
    QelMotionKeyword units[] = {{"mm", 0}, {"cm", 0}, {"in", 0}, {"m", 0}, {"", 0}};
    QelMotionKeyword rotationUnits[] = {{"Degrees", 0}, {"Radians", 0}, {"", 0}};
    QelMotionKeyword axes[] = {{"X", 0}, {"Y", 0}, {"Z", 0}, {"", 0}};
    QelIOSettings* settings = GetIOSettings();
    int index = -1;
    switch (MatchKeyword(keys)) {
    case kHtrKeyFileType:
        if ((mFileType = MatchKeyword(fileTypes)) < 0) return Error("Unknown file type\n") && false;
        break;
    case kHtrKeyDataType:
        if ((mDataType = MatchKeyword(dataTypes)) < 0) return Error("Unknown data type\n") && false;
        break;
    case kHtrKeyFileVersion:
        if (!ReadInt(mFileVersion)) Warning("Can't read version\n");
        break;
    case kHtrKeyNumSegments:
        if (!ReadInt(mSegmentCount)) return Error("Can't read segment count\n") && false;
        break;
    case kHtrKeyNumFrames:
        if (!ReadInt(mFrameCount)) return Error("Can't read frame count\n") && false;
        if (mFrameCount < 0) mFrameCount = 0;
        if (settings) settings->SetIntProp(QelMotionOptions::kImportFrameCount, mFrameCount);
        break;
    case kHtrKeyDataFrameRate:
        if (!ReadInt(mFrameRate)) return Error("Can't read data frame rate\n") && false;
        if (settings) settings->SetMotionFrameRate(settings->GetImportMotionSettings(), 0, double(mFrameRate));
        break;
    case kHtrKeyEulerRotationOrder:
        if ((mEulerOrder = MatchKeyword(orders)) < 0) return Error("Unknown euler rotation order\n") && false;
        mRotationOrder = kHtrRotationOrders[mEulerOrder];
        break;
    case kHtrKeyCalibrationUnits:
        if ((index = MatchKeyword(units)) < 0) {
            Warning("Unknown calibration units\n");
        } else {
            mCalibrationUnits = index;
            mUnitFactor = kHtrUnitFactors[index];
        }
        break;
    case kHtrKeyRotationUnits:
        if ((mRotationUnits = MatchKeyword(rotationUnits)) < 0) return Error("Unknown rotation units\n") && false;
        mAngleFactor = mRotationUnits == 0 ? 1.0 : kRadiansToDegrees;
        break;
    case kHtrKeyGlobalAxisofGravity:
        if ((index = MatchKeyword(axes)) < 0) Warning("Unknown axis of gravity\n");
        else mGravityAxis = index;
        break;
    case kHtrKeyBoneLengthAxis:
        if ((mBoneLengthAxis = MatchKeyword(axes)) < 0) return Error("Unknown bone length axis\n") && false;
        break;
    case kHtrKeyScaleFactor:
        if (!ReadDouble(mScaleFactor, 1.0)) return Error("Can't read scale factor\n") && false;
        break;
    default:
        break;
    }
    if (!NextLine()) return Error("Unexpected end of file\n") && false;
    return true;
}

bool QelHtrFile::ScanHeader()
{
    QelMotionKeyword sections[] = {
        {"[Header]", 0}, {"[SegmentNames&Hierarchy]", 0}, {"[BasePosition]", 0}, {"[EndOfFile]", 0}, {"", 0}};
    bool ok = Rewind();
    mSection = kNoSection;
    while (ok) {
        const int section = PeekKeyword(sections);
        if (section == 0) {
            MatchKeyword(sections);
            mSection = kHeaderSection;
            ok = NextLine();
        } else if (section > 0) {
            ok = mSection == kHeaderSection;
            break;
        } else if (mSection == kHeaderSection) {
            ok = ReadHeaderLine();
        } else {
            ok = NextLine();
        }
    }
    if (QelIOSettings* settings = GetIOSettings()) settings->SetBoolProp(QelMotionOptions::kHtrReferenceNode, true);
    return ok;
}

// ---- Hierarchy and base positions ------------------------------------------------------------

bool QelHtrFile::ReadHierarchyLine()
{
    QelHtrSegment* segment = QelNew<QelHtrSegment>();
    if (!segment) return false;
    if (!ReadToken(segment->name, 255) || !ReadToken(segment->parentName, 255) || mSegments.Add(segment) < 0) {
        QelDelete(segment);
        return Error("Can't read segment name\n") && false;
    }
    segment->dataType = mDataType;
    mIndex.Insert(QelString(segment->name), mSegments.GetCount() - 1);
    if (++mSegmentIndex == mSegmentCount) mSection = kNoSection;
    if (!NextLine()) return Error("Unexpected end of file\n") && false;
    return true;
}

bool QelHtrFile::ReadBaseLine()
{
    char name[256];
    double translation[3];
    double rotation[3];
    double length = 1.0;
    if (!ReadToken(name, 255) || !ReadDouble3(translation, 1.0) || !ReadDouble3(rotation, 1.0))
        return Error("Can't read segment base values\n") && false;
    if (!ReadDouble(length, 1.0)) length = 1.0;
    if (mSegmentIndex >= mSegments.GetCount() || std::strcmp(name, mSegments[mSegmentIndex]->name) != 0) return false;
    QelHtrSegment& segment = *mSegments[mSegmentIndex];
    const double unit = mUnitFactor / mScaleFactor;
    segment.baseTranslation = QelVector4(translation[0] * unit, translation[1] * unit, translation[2] * unit, 0.0);
    segment.baseRotation = HtrRotation(rotation, mAngleFactor, mRotationOrder);
    segment.boneLength = length * unit;
    if (++mSegmentIndex == mSegmentCount) {
        mSection = kBaseComplete;
        mSegmentIndex = 0;
    }
    if (!NextLine()) return Error("Unexpected end of file\n") && false;
    return true;
}

bool QelHtrFile::ParseFile()
{
    QelMotionKeyword sections[] = {
        {"[Header]", 0}, {"[SegmentNames&Hierarchy]", 0}, {"[BasePosition]", 0}, {"[EndOfFile]", 0}, {"", 0}};
    if (!Rewind()) return false;
    mSection = kNoSection;
    bool header = false;
    bool hierarchy = false;
    for (;;) {
        if (IsEndOfFile()) return false;
        if (mSection == kBaseComplete) return true;
        switch (PeekKeyword(sections)) {
        case 0:
            mSection = kHeaderSection;
            header = true;
            if (!NextLine()) return false;
            continue;
        case 1:
            if (!header) return Error("Header not found\n") && false;
            ClearSegments();
            mSegmentIndex = 0;
            mSection = kHierarchySection;
            hierarchy = true;
            if (!NextLine()) return false;
            continue;
        case 2:
            if (!hierarchy) return Error("Hierarchy not found\n") && false;
            if (mSegments.GetCount() != mSegmentCount) return Error("Bad segment count\n") && false;
            mSection = kBaseSection;
            mSegmentIndex = 0;
            if (!NextLine()) return false;
            continue;
        case 3:
            return Error("Animation data not found\n") && false;
        default:
            break;
        }
        bool ok = true;
        switch (mSection) {
        case kHeaderSection:
            ok = ReadHeaderLine();
            break;
        case kHierarchySection:
            ok = ReadHierarchyLine();
            break;
        case kBaseSection:
            ok = ReadBaseLine();
            break;
        default:
            ok = NextLine();
            break;
        }
        if (!ok) return false;
    }
}

// ---- Scene building --------------------------------------------------------------------------

bool QelHtrFile::BuildNodes(QelManager* manager, QelScene* scene, QelNode* parent, const char* takeName)
{
    QelIOSettings* settings = GetIOSettings();
    mBaseTInOffset = settings ? settings->GetBoolProp(QelMotionOptions::kHtrBaseTInOffset, true) : true;
    mBaseRInPrerotation = settings ? settings->GetBoolProp(QelMotionOptions::kHtrBaseRInPrerotation, true) : true;
    mEndNodes.Clear();
    // Programs list a child before its parent as often as after: each chain is checked up to the
    // root first, and the nodes are hung below their parents once all exist.
    QelArray<QelHtrSegment*> parents;
    bool rootFound = false;
    for (int i = 0; i < mSegments.GetCount(); ++i) {
        QelHtrSegment* parentSegment = FindSegment(mSegments[i]->parentName);
        if (!parentSegment) {
            if (rootFound) return false;
            rootFound = true;
        }
        // A chain deeper than any skeleton (a cycle among them) would only exhaust the evaluators' stacks.
        int depth = 0;
        for (QelHtrSegment* up = parentSegment; up; up = FindSegment(up->parentName))
            if (++depth > kMaxDepth) return false;
        if (parents.Add(parentSegment) < 0) return false;
    }
    QelAnimLayer* layer = nullptr;
    for (int i = 0; i < mSegments.GetCount(); ++i) {
        QelHtrSegment& segment = *mSegments[i];
        QelNode* node = QelNode::Create(manager, segment.name);
        if (!node) return false;
        segment.node = node;
        QelSkeleton* skeleton = QelSkeleton::Create(manager, "");
        if (skeleton) {
            node->SetNodeAttribute(skeleton);
            skeleton->SetSkeletonType(kQelSkeletonLimbNode);
        }
        if (!parents[i] && parent) parent->AddChild(node);
        const QelVector4 r = segment.baseRotation.GetEulerXYZ();
        if (mBaseTInOffset) node->SetRotationOffset(0, segment.baseTranslation);
        else node->LclTranslation.Set(QelDouble3(segment.baseTranslation.x, segment.baseTranslation.y, segment.baseTranslation.z));
        if (mBaseRInPrerotation) {
            node->SetRotationActive(true);
            node->SetPreRotation(0, r);
        } else {
            node->LclRotation.Set(QelDouble3(r.x, r.y, r.z));
        }
        if (i == 0) {
            scene->CreateAnimStack(takeName);
            scene->ActiveAnimStackName.Set(QelString(takeName));
            QelAnimStack* stack = scene->FindAnimStack(takeName);
            layer = stack ? stack->GetLayer(0) : nullptr;
        }
        if (layer) {
            for (int axis = 0; axis < 3; ++axis) {
                segment.translationCurves[axis] = node->LclTranslation.GetCurve(layer, "Lcl Translation", kHtrAxes[axis], true);
                segment.rotationCurves[axis] = node->LclRotation.GetCurve(layer, "Lcl Rotation", kHtrAxes[axis], true);
                segment.scalingCurves[axis] = node->LclScaling.GetCurve(layer, "Lcl Scaling", kHtrAxes[axis], true);
            }
        }
    }
    for (int i = 0; i < mSegments.GetCount(); ++i)
        if (parents[i]) parents[i]->node->AddChild(mSegments[i]->node);
    if (!rootFound) return true;
    for (int i = 0; i < mSegments.GetCount(); ++i) {
        QelHtrSegment& segment = *mSegments[i];
        if (segment.node->GetChildCount() > 0) continue;
        QelNode* end = QelNode::Create(manager, (QelString(segment.name) + "_End").Buffer());
        if (!end) continue;
        QelSkeleton* skeleton = QelSkeleton::Create(manager, "");
        if (skeleton) {
            end->SetNodeAttribute(skeleton);
            skeleton->SetSkeletonType(kQelSkeletonLimbNode);
        }
        segment.node->AddChild(end);
        QelVector4 axis;
        HtrComponent(axis, mBoneLengthAxis) = 1.0;
        end->LclTranslation.Set(QelDouble3(axis.x, axis.y, axis.z));
        QelNodeLimits limits(end);
        limits.SetAutomatic(0, false);
        limits.SetAutomatic(1, false);
        limits.SetEnabled(0, true);
        limits.SetDefault(0, axis);
        limits.SetAxisLength(0.0);
        mEndNodes.Add(end);
    }
    return true;
}

bool QelHtrFile::ReadFrameLine(QelHtrSegment& segment, float* keys, int stride)
{
    int frame = 0;
    double translation[3];
    double rotation[3];
    double scale = 1.0;
    if (!ReadInt(frame) || !ReadDouble3(translation, 1.0) || !ReadDouble3(rotation, 1.0) || !ReadDouble(scale, 1.0))
        return Error("Can't read frame values\n") && false;
    const double unit = mUnitFactor / mScaleFactor;
    QelVector4 t(translation[0] * unit, translation[1] * unit, translation[2] * unit, 0.0);
    if (!mBaseTInOffset) t = t + segment.baseTranslation;
    QelAffineMatrix m = HtrRotation(rotation, mAngleFactor, mRotationOrder);
    if (!mBaseRInPrerotation) m = segment.baseRotation * m;
    const QelVector4 r = m.GetEulerXYZ();
    // Columns: translation X, Y, Z, rotation X, Y, Z, scaling X, Y, Z.
    for (int axis = 0; axis < 3; ++axis) {
        keys[axis * stride] = float(HtrComponent(t, axis));
        keys[(3 + axis) * stride] = float(axis == 0 ? r.x : axis == 1 ? r.y : r.z);
        keys[(6 + axis) * stride] = 1.0f;
    }
    return true;
}

void QelHtrFile::ConvertSegment(QelHtrSegment& segment, int count)
{
    // The local matrices are the identity, so every key only goes through its own matrix once:
    // a translation comes back from it as it went in, and a rotation as its matrix's Euler angles.
    // A matrix set from the identity holds unit scaling and no translation, so the Euler matrix
    // alone gives the same angles. The frames of one segment are converted together, curve by
    // curve, rather than every segment's curves at each frame.
    int frames = count;
    for (int axis = 0; axis < 3; ++axis) {
        QelAnimCurve* tc = segment.translationCurves[axis];
        QelAnimCurve* rc = segment.rotationCurves[axis];
        if (!tc || !rc) return;
        const int translationKeys = segment.translationEmptied[axis] ? segment.emptiedCount : tc->KeyGetCount();
        if (translationKeys < frames) frames = translationKeys;
        if (rc->KeyGetCount() < frames) frames = rc->KeyGetCount();
    }
    if (frames <= 0) return;
    // The keys are read and written on the cores, as one change per curve, and a key whose value
    // comes back to the bit is left as it is: most do.
    ZFCurve* curves[3];
    for (int axis = 0; axis < 3; ++axis) {
        curves[axis] = static_cast<QelAnimCurveZFCurve*>(segment.rotationCurves[axis])->GetZFCurve();
        if (!curves[axis]) return;
    }
    bool open[3] = {false, false, false};
    for (int index = 0; index < frames; ++index) {
        const float was[3] = {curves[0]->GetKeyValue(index), curves[1]->GetKeyValue(index), curves[2]->GetKeyValue(index)};
        // The key's Euler matrix and its angles, as SetEulerXYZ and GetRotation give them, on
        // rows kept in registers.
        double rows[3][3];
        QelEulerXYZ::Rows(was[0], was[1], was[2], rows[0], rows[1], rows[2]);
        const QelVector4 lr = QelEulerXYZ::OfRows(rows[0], rows[1], rows[2]);
        const float now[3] = {float(lr.x), float(lr.y), float(lr.z)};
        for (int axis = 0; axis < 3; ++axis) {
            if (std::memcmp(&was[axis], &now[axis], sizeof(float)) == 0) continue;
            if (!open[axis]) curves[axis]->BeginChanges();
            open[axis] = true;
            curves[axis]->PutKeyValue(index, now[axis]);
        }
    }
    for (int axis = 0; axis < 3; ++axis)
        if (open[axis]) curves[axis]->EndChanges();
}

void QelHtrFile::EmptyConstantTranslation(QelHtrSegment& segment)
{
    QelAnimCurveFilterConstantKeyReducer reducer;
    for (int axis = 0; axis < 3; ++axis) {
        QelAnimCurve* curve = segment.translationCurves[axis];
        if (segment.translationEmptied[axis] || !curve || curve->KeyGetCount() <= 0) continue;
        ZFCurve* core = static_cast<QelAnimCurveZFCurve*>(curve)->GetZFCurve();
        if (!core) continue;
        // What the curve held, kept only when the reducer empties it.
        const float value = curve->KeyGetValue(0);
        const float defaultBefore = core->GetDefaultValue();
        const int count = curve->KeyGetCount();
        if (!reducer.EmptyCurve(curve)) continue;
        segment.emptiedValue[axis] = value;
        segment.defaultBefore[axis] = defaultBefore;
        segment.emptiedCount = count;
        segment.translationEmptied[axis] = curve->KeyGetCount() == 0;
    }
}

void QelHtrFile::RekeyTranslation(QelHtrSegment& segment, QelTime start, QelTime period)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (!segment.translationEmptied[axis]) continue;
        segment.translationEmptied[axis] = false;
        QelAnimCurve* curve = segment.translationCurves[axis];
        const int count = segment.emptiedCount;
        curve->ResizeKeyBuffer(count);
        curve->KeyModifyBegin();
        QelMotionKeyColumns keys(&curve, 1, count, kHtrInterpolation, kHtrTangentMode);
        for (int frame = 0; keys.IsValid() && frame < count; ++frame) {
            QelTime time;
            if (!QelMotionFrameTime(start, period, frame, time)) break;
            *keys.Frame(frame, time) = segment.emptiedValue[axis];
        }
        keys.Flush();
        curve->KeyModifyEnd();
        static_cast<QelAnimCurveZFCurve*>(curve)->GetZFCurve()->SetDefaultValue(segment.defaultBefore[axis]);
    }
}

bool QelHtrFile::ReadBlocks(int count, QelTime start, QelTime period, bool reduce)
{
    for (int block = 0; block < mSegmentCount; ++block) {
        if (block > 0 && !NextLine()) return false;
        char token[QelMotionTextFile::kMaxToken + 1];
        if (!ReadToken(token, QelMotionTextFile::kMaxToken)) return Error("Can't read frame name\n") && false;
        const size_t length = std::strlen(token);
        if (length < 2 || token[0] != '[' || token[length - 1] != ']') return false;
        token[length - 1] = '\0';
        QelHtrSegment* segment = FindSegment(token + 1);
        if (!segment) return false;
        // A block read again overwrites the keys of the first.
        RekeyTranslation(*segment, start, period);
        // A block is sized only to what the rest of the file can hold.
        const int64_t fitting = GetRemainingBytes() / kHtrMinimumFrameLine + 1;
        const int reserved = int(count < fitting ? count : fitting);
        QelAnimCurve* curves[9];
        for (int axis = 0; axis < 3; ++axis) {
            curves[axis] = segment->translationCurves[axis];
            curves[3 + axis] = segment->rotationCurves[axis];
            curves[6 + axis] = segment->scalingCurves[axis];
        }
        for (QelAnimCurve* curve : curves) {
            if (!curve) continue;
            curve->ResizeKeyBuffer(reserved);
            curve->KeyModifyBegin();
        }
        QelMotionKeyColumns keys(curves, 9, reserved, kHtrInterpolation, kHtrTangentMode);
        bool ok = keys.IsValid();
        int frame = 0;
        for (; ok && frame < count; ++frame) {
            QelTime time;
            if (frame >= reserved || !QelMotionFrameTime(start, period, frame, time) || !NextLine()) {
                ok = false;
                break;
            }
            if (!ReadFrameLine(*segment, keys.Frame(frame, time), keys.Stride())) {
                keys.DropLast();
                ok = false;
                break;
            }
        }
        keys.Flush();
        for (QelAnimCurve* curve : curves) {
            if (!curve) continue;
            if (frame < reserved) curve->ResizeKeyBuffer(frame);
            curve->KeyModifyEnd();
        }
        if (!ok) return false;
        // Nothing after the read changes a translation key, so the reduction that ends the read
        // gives the same curve now.
        if (reduce && segment->rotationCurves[0] && segment->rotationCurves[1] && segment->rotationCurves[2])
            EmptyConstantTranslation(*segment);
        for (int skipped = count; skipped < mFrameCount; ++skipped)
            if (!NextLine()) break;
    }
    return true;
}

bool QelHtrFile::ReadMotion(QelNode*)
{
    if (mDataType != 0) return false;
    QelIOSettings* settings = GetIOSettings();
    // A count of 0 asks for every frame of the file.
    const int count = QelMotionImportFrameCount(settings, mFrameCount);
    const QelTime start = settings ? settings->GetTimeProp(QelMotionOptions::kImportStart, QelTime()) : QelTime();
    QelTime period;
    if (settings) period = settings->GetMotionFramePeriod(settings->GetImportMotionSettings());
    else period.SetSeconds(1.0 / 60.0);

    const bool reduce = ZFCurveNode::GetReduceKeysAfterConversion();
    if (!ReadBlocks(count, start, period, reduce)) {
        // A failed read leaves every key it read.
        for (int i = 0; i < mSegments.GetCount(); ++i) RekeyTranslation(*mSegments[i], start, period);
        return false;
    }

    if (mLocalConversion && count > 0) {
        for (int i = 0; i < mSegments.GetCount(); ++i) ConvertSegment(*mSegments[i], count);
        // The end nodes point along their parent's bone axis.
        for (int i = 0; i < mEndNodes.GetCount(); ++i) {
            QelNode* end = mEndNodes[i];
            QelNodeLimits parentLimits(end->GetParent());
            QelAffineMatrix post;
            post.SetRotation(parentLimits.GetRotationAxis());
            const QelVector4 row = post.GetRow(0);
            const double length = QelNodeLimits(end).GetAxisLength();
            const QelVector4 v(row.x * length, row.y * length, row.z * length, 0.0);
            end->LclTranslation.Set(QelDouble3(v.x, v.y, v.z));
            QelNodeLimits limits(end);
            limits.SetAutomatic(0, false);
            limits.SetAutomatic(1, false);
            limits.SetEnabled(0, true);
            limits.SetDefault(0, v);
            limits.SetAxisLength(0.0);
        }
    }
    const int filterMode = ZFCurveNode::GetRotationFilterMode();
    for (int i = 0; i < mSegments.GetCount(); ++i) {
        QelHtrSegment& segment = *mSegments[i];
        if (!segment.rotationCurves[0] || !segment.rotationCurves[1] || !segment.rotationCurves[2]) continue;
        // The properties take the curves' first values before the reducer may empty a constant curve.
        QelProperty* properties[3] = {&segment.node->LclTranslation, &segment.node->LclRotation, &segment.node->LclScaling};
        QelAnimCurve** curveSets[3] = {segment.translationCurves, segment.rotationCurves, segment.scalingCurves};
        for (int p = 0; p < 3; ++p) {
            QelDouble3 value = properties[p]->Get<QelDouble3>();
            for (int axis = 0; axis < 3; ++axis)
                if (p == 0 && segment.translationEmptied[axis]) value[axis] = segment.emptiedValue[axis];
                else if (curveSets[p][axis] && curveSets[p][axis]->KeyGetCount() > 0)
                    value[axis] = curveSets[p][axis]->KeyGetValue(0);
            properties[p]->Set(value);
        }
        if (filterMode == 2) QelAnimCurveFilterUnroll().ApplyToCurves(segment.rotationCurves, 3);
        else if (filterMode == 1) QelAnimCurveFilterGimbleKiller().ApplyToCurves(segment.rotationCurves, 3);
        if (reduce) {
            for (QelAnimCurve* curve : segment.translationCurves) QelAnimCurveFilterConstantKeyReducer().ApplyToCurve(curve);
            for (QelAnimCurve* curve : segment.rotationCurves) QelAnimCurveFilterConstantKeyReducer().ApplyToCurve(curve);
        }
    }
    return true;
}

bool QelHtrFile::AddRestPose(QelManager* manager, QelScene* scene, const char* name)
{
    QelPose* pose = QelPose::Create(manager, (QelString(name) + "_RESTPOSE").Buffer());
    if (!pose) return false;
    pose->SetIsBindPose(false);
    bool ok = true;
    for (int i = 0; i < mSegments.GetCount() && ok; ++i) {
        QelHtrSegment& segment = *mSegments[i];
        const QelAffineMatrix matrix(segment.baseTranslation, segment.baseRotation.GetEulerXYZ(),
                                     QelVector4(1.0, 1.0, 1.0, 0.0));
        ok = segment.node && pose->Add(segment.node, QelMatrix(matrix), true) >= 0;
    }
    scene->AddPose(pose);
    return ok;
}

// ---- Writing ---------------------------------------------------------------------------------

void QelHtrFile::PrintHeader(int segmentCount, int frameCount, int frameRate)
{
    Print(0, "[Header]\n");
    Print(0, "FileType HTR\n");
    Print(0, "DataType HTRS\n");
    Print(0, "FileVersion 1\n");
    Print(0, "NumSegments %d\n", segmentCount);
    Print(0, "NumFrames %d\n", frameCount);
    Print(0, "DataFrameRate %d\n", frameRate);
    Print(0, "EulerRotationOrder ZYX\n");
    Print(0, "CalibrationUnits mm\n");
    Print(0, "RotationUnits Degrees\n");
    Print(0, "GlobalAxisofGravity Y\n");
    Print(0, "BoneLengthAxis Y\n");
    Print(0, "ScaleFactor 1.0\n");
}

void QelHtrFile::PrintText(const char* text) { Print(0, "%s", text); }

void QelHtrFile::PrintHierarchyLine(const char* name, const char* parent) { Print(0, "%s\t%s\n", name, parent); }

void QelHtrFile::PrintBaseLine(const char* name, const QelVector4& t, const QelVector4& r, double length)
{
    Print(0, "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", name, Number10(t.x).text, Number10(t.y).text, Number10(t.z).text,
          Number10(r.x).text, Number10(r.y).text, Number10(r.z).text, Number10(length).text);
}

void QelHtrFile::PrintFrameLine(int frame, const double values[6])
{
    Print(0, "%d\t%s\t%s\t%s\t%s\t%s\t%s\t1.0\n", frame, Number10(values[0]).text, Number10(values[1]).text,
          Number10(values[2]).text, Number10(values[3]).text, Number10(values[4]).text, Number10(values[5]).text);
}
