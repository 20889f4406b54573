#include "sdk/formats/motion/QelAmcFile.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/motion/QelAsfSkeleton.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/io/QelIOSettings.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kAmcSeparators = " \t, ()\r\n";
constexpr int kAmcTokenLimit = 50;
enum AmcKeyword { kAmcFormat = 0, kAmcCatchAll = 9 };

QelMotionKeyword* FreshAmcKeywords(QelMotionKeyword (&table)[11])
{
    const char* texts[] = {":FORMAT",     ":FULLY-SPECIFIED", ":DEGREES",       ":ASF-FILE", ":ASF-PATH", ":SAMPLES-PER-SECOND",
                           ":FRAME-RANGE", ":KEYFRAME-LIST",   ":SMPTE",         ":",         ""};
    for (int i = 0; i < 11; ++i) table[i] = QelMotionKeyword{texts[i], 0};
    return table;
}

QelVector4 AmcPoint(const QelAffineMatrix& m, const QelVector4& v)
{
    const QelVector4 p = m.TransformPoint(QelVector4(v.x, v.y, v.z, 1.0));
    return QelVector4(p.x, p.y, p.z, 0.0);
}


// The channel values of a curve node at the time; zeros without the node.
QelVector4 EvaluateAmcCurveNode(QelAnimCurveNode* node, QelTime time)
{
    QelVector4 v;
    if (!node) return v;
    double values[3];
    for (int c = 0; c < 3; ++c) {
        QelAnimCurve* curve = node->GetCurve(c);
        values[c] = curve ? curve->Evaluate(time) : node->GetChannelValue(c, 0.0f);
    }
    return QelVector4(values[0], values[1], values[2], 0.0);
}

bool IsFirstFrameIndexed(const char* token)
{
    const char* end = QelMotionTextFile::MatchPrefix(token, "FIRSTFRAME-INDEXED");
    return end && *end == '\0';
}

} // namespace

QelAmcFile::QelAmcFile() : QelMotionTextFile("AMC", kAmcSeparators, "#", false) {}

QelAmcFile::~QelAmcFile() { Close(); }

bool QelAmcFile::ScanHeader()
{
    QelMotionKeyword table[11];
    FreshAmcKeywords(table);
    // An empty file holds no frame.
    Rewind();
    int64_t count = 0;
    bool haveRate = false, haveRange = false;
    double rate = 0.0;
    int first = 0, last = 0;
    while (!IsEndOfFile()) {
        const int keyword = MatchKeyword(table);
        if (keyword == kAmcFormat) {
            char token[kMaxToken + 1];
            if (!ReadToken(token, kMaxToken) || !token[0]) return false;
            if (IsFirstFrameIndexed(token)) {
                Error("Unsupported DOF line format\n");
                return false;
            }
            NextLine();
        } else if (keyword == 5) {
            double value = 0.0;
            if (ReadDouble(value, 1.0) && value > 0.0 && std::isfinite(value)) {
                rate = value;
                haveRate = true;
            }
            NextLine();
        } else if (keyword == 6) {
            int a = 0, b = 0;
            char dash = 0;
            if (ReadInt(a) && GetChar(dash) && dash == '-' && ReadInt(b) && b >= a) {
                first = a;
                last = b;
                haveRange = true;
            }
            NextLine();
        } else if (keyword >= 0) {
            NextLine();
        } else {
            int number = 0;
            if (!ReadInt(number)) return false;
            ++count;
            while (NextLine())
                if (StartsWithNumber(GetCursor())) break;
        }
    }
    QelIOSettings* settings = GetIOSettings();
    if (haveRate && settings) settings->SetMotionFrameRate(settings->GetImportMotionSettings(), 0, rate);
    if (haveRange) {
        const int64_t span = int64_t(last) + 1 - int64_t(first);
        if (span < count) count = span;
    }
    if (count > INT32_MAX) count = INT32_MAX;
    if (settings) {
        const QelTime period = settings->GetMotionFramePeriod(settings->GetImportMotionSettings());
        QelTime start;
        if (haveRange && !QelMotionFrameTime(QelTime(), period, first, start)) return false;
        settings->SetTimeProp(QelMotionOptions::kImportStart, start);
        settings->SetIntProp(QelMotionOptions::kImportFrameCount, int(count));
    }
    return true;
}

bool QelAmcFile::Read(QelScene* scene, QelAsfSkeleton* skeleton, bool baseTInOffset, bool baseRInPrerotation)
{
    if (!skeleton || !skeleton->GetRoot()) return false;
    QelAsfBone* root = skeleton->GetRoot();
    QelIOSettings* settings = GetIOSettings();
    QelTime start;
    QelTime period;
    int count = 0;
    if (settings) {
        start = settings->GetTimeProp(QelMotionOptions::kImportStart, QelTime());
        period = settings->GetMotionFramePeriod(settings->GetImportMotionSettings());
        count = settings->GetIntProp(QelMotionOptions::kImportFrameCount, 0);
    }
    // Names to bones, the first of each name in depth-first order, as a search from the root finds.
    QelRedBlackTree<QelString, QelAsfBone*> index;
    {
        QelArray<QelAsfBone*> pending;
        pending.Add(root);
        while (pending.GetCount() > 0) {
            QelAsfBone* bone = pending[pending.GetCount() - 1];
            pending.RemoveAt(pending.GetCount() - 1);
            index.Insert(QelString(bone->name), bone);
            for (int i = bone->children.GetCount() - 1; i >= 0; --i) pending.Add(bone->children[i]);
        }
    }
    const double lengthScale = skeleton->lengthUnit > 0.0 ? 2.54 / skeleton->lengthUnit : 2.54;
    QelMotionKeyword table[11];
    FreshAmcKeywords(table);
    const bool any = Rewind();
    root->CreateCurves(scene);
    bool ok = true;
    int frames = 0;
    QelArray<QelAsfBone*> lineBones;
    while (any && ok && !IsEndOfFile()) {
        const int keyword = MatchKeyword(table);
        if (keyword >= 0) {
            if (keyword == kAmcFormat) {
                char token[kMaxToken + 1];
                if (!ReadToken(token, kMaxToken) || !token[0]) {
                    ok = false;
                    break;
                }
                if (IsFirstFrameIndexed(token)) {
                    Error("Unsupported DOF line format\n");
                    ok = false;
                    break;
                }
            } else if (keyword == kAmcCatchAll) {
                Warning("Ignoring unknown keyword (:%s)\n", GetCursor() ? GetCursor() : "");
            }
            if (!NextLine()) {
                Error("Unexpected end of file\n");
                ok = false;
            }
            continue;
        }
        double number = 0.0;
        if (!ReadDouble(number, 1.0)) {
            Error("Unknown keyword\n");
            ok = false;
            break;
        }
        if (count > 0 && frames >= count) break;
        const double step = std::trunc(number - 1.0);
        QelTime time;
        if (!(std::fabs(step) < 2147483648.0) || !QelMotionFrameTime(start, period, int64_t(step), time)) {
            Error("Frame number out of range\n");
            ok = false;
            break;
        }
        ++frames;
        bool rootSeen = false;
        int position = 0;
        while (ok) {
            if (!NextLine()) break;
            if (StartsWithNumber(GetCursor())) break;
            char name[kAmcTokenLimit + 1];
            if (!ReadToken(name, kAmcTokenLimit) || !name[0]) continue;
            QelAsfBone* bone = nullptr;
            if (std::strcmp(name, "root") == 0 && !rootSeen) {
                bone = root;
                rootSeen = true;
            } else if (std::strcmp(name, "root") != 0) {
                // Frames list their bones in one order: the bone the search found for the line at
                // this place in the last frame is the one it finds for the same name again.
                if (position < lineBones.GetCount() && lineBones[position] &&
                    std::strcmp(lineBones[position]->name, name) == 0) {
                    bone = lineBones[position];
                } else {
                    auto* found = index.Find(QelString(name));
                    bone = found ? found->value : nullptr;
                    if (position < lineBones.GetCount()) lineBones[position] = bone;
                    else if (position == lineBones.GetCount()) lineBones.Add(bone);
                }
                ++position;
            }
            if (!bone) {
                Error("Unknown bone name (%s)\n", name);
                ok = false;
                break;
            }
            double values[6] = {};
            double value = 0.0;
            for (int i = 0; ReadDouble(value, 1.0); ++i)
                if (i < 6) values[i] = value;
            bone->SetKeys(values, time, lengthScale, skeleton->angleFactor, baseTInOffset, baseRInPrerotation);
        }
    }
    root->FilterCurves();
    return ok;
}

// ---- Writing ---------------------------------------------------------------------------------

void QelAmcFile::WriteHeader(bool rateUsed, double rate, bool rangeUsed, int first, int last)
{
    if (rateUsed) Print(0, "%s %s\n", ":SAMPLES-PER-SECOND", FormatNumber(rate).text);
    if (rangeUsed) Print(0, "%s %d-%d\n", ":FRAME-RANGE", first, last);
    Print(0, "%s\n", ":FULLY-SPECIFIED");
    Print(0, "%s\n", ":DEGREES");
}

void QelAmcFile::WriteFrame(QelAsfSkeleton* skeleton, QelTime time, int number, const QelAffineMatrix* parent)
{
    Print(0, "%d\n", number);
    if (!skeleton || !skeleton->GetRoot()) return;
    mLengthUnit = skeleton->lengthUnit;
    WriteBone(*skeleton->GetRoot(), time, parent, 0);
}

void QelAmcFile::WriteBone(QelAsfBone& bone, QelTime time, const QelAffineMatrix* incoming, int depth)
{
    const int order = bone.GetDofRotationOrder();
    QelAffineMatrix s;
    if (incoming) s.SetScaling(incoming->GetScaling());
    QelVector4 tt = EvaluateAmcCurveNode(bone.translationNode, time);
    QelVector4 rr = EvaluateAmcCurveNode(bone.rotationNode, time);
    if (bone.scalingNode) s.SetScaling(EvaluateAmcCurveNode(bone.scalingNode, time));
    if (!bone.parent) {
        tt = QelAsfAdd(tt, bone.end);
        rr = QelAsfEuler(QelAsfRotation(bone.axis, 0) * QelAsfRotation(rr, order), order);
    }
    if (incoming) {
        tt = AmcPoint(*incoming, tt);
        QelAffineMatrix rotation = *incoming;
        rotation.SetTranslation(QelVector4());
        for (int row = 0; row < 3; ++row) {
            const QelVector4 r = rotation.GetRow(row);
            const double length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
            if (length > 0.0) rotation.SetRow(row, QelVector4(r.x / length, r.y / length, r.z / length, 0.0));
        }
        rr = QelAsfEuler(rotation * QelAsfRotation(rr, order), order);
    }
    if (bone.parent) {
        tt = QelAsfAdd(tt, bone.rotationOffset);
        const QelAffineMatrix r = QelAsfRotation(bone.preRotation, 0) * QelAsfRotation(rr, order) *
                                  QelAsfRotation(bone.postRotation, 0).Inverse();
        tt = QelAsfSub(tt, QelAsfApply(bone.parentAxisInverse, bone.offset));
        rr = QelAsfEuler((bone.parentAxisInverse * bone.axisMatrix).Inverse() * r, order);
    }
    const double factor = mLengthUnit / 2.54;
    tt = QelVector4(tt.x * factor, tt.y * factor, tt.z * factor, 0.0);
    if (bone.parent) tt = QelAsfApply(bone.parentAxisMatrix, tt);
    tt = QelAsfApply(bone.axisInverse, tt);
    if (bone.dofCount > 0) {
        Print(0, "%s ", bone.name);
        for (int i = 0; i < bone.dofCount; ++i) {
            double value = 0.0;
            switch (bone.dofKinds[i]) {
            case kQelAsfTx: value = tt.x; break;
            case kQelAsfTy: value = tt.y; break;
            case kQelAsfTz: value = tt.z; break;
            case kQelAsfRz: value = rr.z; break;
            case kQelAsfRy: value = rr.y; break;
            default: value = rr.x; break;
            }
            Print(0, " %s", FormatNumber(value, 10).text);
        }
        Print(0, "\n");
    }
    if (depth >= QelAsfSkeleton::kMaxDepth) return;
    for (int i = 0; i < bone.children.GetCount(); ++i) WriteBone(*bone.children[i], time, &s, depth + 1);
}
