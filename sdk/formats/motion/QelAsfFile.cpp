#include "sdk/formats/motion/QelAsfFile.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/motion/QelAsfSkeleton.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kAsfSeparators = " \t, ()\r\n";
constexpr int kAsfTokenLimit = 50;
constexpr double kAsfRadians = 57.29577951308232;

enum AsfSection { kAsfVersion, kAsfName, kAsfUnits, kAsfDocumentation, kAsfRoot, kAsfBoneData, kAsfHierarchy, kAsfSkin };

// Axis-order tokens in table order and the rotation orders they stand for.
constexpr int kAsfAxisOrders[6] = {5, 3, 1, 2, 4, 0};
constexpr const char* kAsfDofTokens[7] = {"tx", "ty", "tz", "rz", "ry", "rx", "l"};


bool IsAsfBoneInSubtree(const QelAsfBone* bone, const QelAsfBone* subtree)
{
    for (const QelAsfBone* b = bone; b; b = b->parent)
        if (b == subtree) return true;
    return false;
}

} // namespace

QelAsfFile::QelAsfFile() : QelMotionTextFile("ASF", kAsfSeparators, "#", false) {}

QelAsfFile::~QelAsfFile() { Close(); }

bool QelAsfFile::AtSection() const
{
    const char* cursor = GetCursor();
    return cursor && *cursor == ':';
}

bool QelAsfFile::AtBlockLine() const
{
    const char* cursor = GetCursor();
    return cursor && (MatchPrefix(cursor, "begin") || MatchPrefix(cursor, "end"));
}

bool QelAsfFile::SkipToSection()
{
    while (NextLine())
        if (AtSection()) return true;
    return false;
}

bool QelAsfFile::Read(QelAsfSkeleton* skeleton, bool keepDummyNodes, bool baseTInOffset, bool baseRInPrerotation)
{
    if (!skeleton) return false;
    mSkeleton = skeleton;
    QelMotionKeyword sections[] = {{":version", 0},   {":name", 0},      {":units", 0}, {":documentation", 0},
                                   {":root", 0},      {":bonedata", 0},  {":hierarchy", 0}, {":skin", 0},
                                   {":", 0},          {"", 0}};
    bool result = Rewind();
    const bool empty = !result;
    while (result && !IsEndOfFile()) {
        const int section = MatchKeyword(sections);
        switch (section) {
        case kAsfVersion: result = ReadVersion(); break;
        case kAsfName: result = ReadName(); break;
        case kAsfUnits: result = ReadUnits(); break;
        case kAsfDocumentation: result = SkipToSection(); break;
        case kAsfRoot: result = ReadRoot(); break;
        case kAsfBoneData: result = ReadBoneData(); break;
        case kAsfHierarchy: result = ReadHierarchy(); break;
        case kAsfSkin: SkipToSection(); break;
        default:
            Warning("Ignoring unknown keyword (:%s)\n", GetCursor() ? GetCursor() : "");
            SkipToSection();
            break;
        }
    }
    if (empty) result = true;
    if (result && IsEndOfFile()) {
        if (!skeleton->GetRoot()) {
            result = false;
        } else {
            PrepareTransforms(*skeleton->GetRoot(), baseTInOffset, baseRInPrerotation, 0);
            if (!keepDummyNodes) RemoveDummies(*skeleton->GetRoot(), baseTInOffset, baseRInPrerotation, 0);
        }
    }
    mSkeleton = nullptr;
    return result;
}

bool QelAsfFile::ReadVersion()
{
    double version = 0.0;
    if (ReadDouble(version, 1.0)) {
        const double hundred = version * 100.0;
        if (!(hundred > -1e9 && hundred < 1e9) || int(hundred) != 110)
            Warning("Bad File format version (%s), trying 1.10\n", FormatNumber(version).text);
    } else {
        Warning("Can't read file format version (%s), trying version 1.10\n", GetCursor() ? GetCursor() : "");
    }
    return SkipToSection();
}

bool QelAsfFile::ReadName()
{
    char token[kAsfTokenLimit + 1];
    if (!ReadToken(token, kAsfTokenLimit) || !token[0]) {
        std::snprintf(mSkeleton->name, sizeof mSkeleton->name, "%s", "Untitled");
        Warning("Can't read skeleton name, using \"%s\"\n", mSkeleton->name);
        return false;
    }
    std::snprintf(mSkeleton->name, sizeof mSkeleton->name, "%s", token);
    return ReadUnits();
}

bool QelAsfFile::ReadUnits()
{
    QelMotionKeyword units[] = {{"mass", 0}, {"length", 0}, {"angle", 0}, {"", 0}};
    QelMotionKeyword angles[] = {{"deg", 0}, {"rad", 0}, {"", 0}};
    for (;;) {
        if (!NextLine()) return false;
        if (AtSection()) return true;
        switch (MatchKeyword(units)) {
        case 0:
            if (!ReadDouble(mSkeleton->massUnit, 1.0))
                Warning("Can't read mass unit, using %s\n", FormatNumber(mSkeleton->massUnit).text);
            break;
        case 1:
            if (!ReadDouble(mSkeleton->lengthUnit, 1.0))
                Warning("Can't read length unit, using %s\n", FormatNumber(mSkeleton->lengthUnit).text);
            break;
        case 2: {
            const int angle = MatchKeyword(angles);
            if (angle == 0) mSkeleton->angleFactor = 1.0;
            else if (angle == 1) mSkeleton->angleFactor = kAsfRadians;
            else Warning("Unknown angle unit, using default (deg)\n");
            break;
        }
        default: Warning("Unknown unit token\n"); break;
        }
    }
}

bool QelAsfFile::ReadDofList(QelAsfBone& bone, bool root)
{
    QelMotionKeyword dofs[] = {{"tx", 0}, {"ty", 0}, {"tz", 0}, {"rz", 0}, {"ry", 0}, {"rx", 0}, {"l", 0}, {"", 0}};
    if (root) dofs[6].text = "";
    for (;;) {
        const int kind = MatchKeyword(dofs);
        if (kind < 0) return true;
        if (kind == 6) {
            Warning("Unknown degree of freedom (%s)\n", GetCursor() ? GetCursor() : "");
            continue;
        }
        if (bone.dofCount < 6) bone.dofKinds[bone.dofCount++] = kind;
    }
}

bool QelAsfFile::ReadRoot()
{
    QelMotionKeyword keywords[] = {{"axis", 0}, {"order", 0}, {"position", 0}, {"orientation", 0}, {"", 0}};
    QelMotionKeyword orders[] = {{"zyx", 0}, {"xzy", 0}, {"yxz", 0}, {"yzx", 0}, {"zxy", 0}, {"xyz", 0}, {"", 0}};
    QelAsfBone* bone = QelNew<QelAsfBone>();
    if (!bone) return false;
    std::snprintf(bone->name, sizeof bone->name, "%s", "root");
    for (;;) {
        if (!NextLine()) {
            QelDelete(bone);
            return false;
        }
        if (AtSection()) break;
        switch (MatchKeyword(keywords)) {
        case 0: {
            const int order = MatchKeyword(orders);
            if (order < 0) {
                Error("Unknown rotation order\n");
                QelDelete(bone);
                return false;
            }
            bone->axisOrder = kAsfAxisOrders[order];
            break;
        }
        case 1: ReadDofList(*bone, true); break;
        case 2: {
            double values[3] = {};
            if (ReadDouble3(values, 1.0)) bone->end = QelVector4(values[0], values[1], values[2], 0.0);
            else Warning("Can't read position, using 0.0 0.0 0.0\n");
            break;
        }
        case 3: {
            double values[3] = {};
            if (ReadDouble3(values, 1.0)) bone->axis = QelVector4(values[0], values[1], values[2], 0.0);
            else Warning("Can't read orientation, using 0.0 0.0 0.0\n");
            break;
        }
        default: Warning("Unknown %s token (%s)\n", ":root", GetCursor() ? GetCursor() : ""); break;
        }
    }
    bone->axisMatrix.SetEulerWithOrder(bone->axis, bone->axisOrder);
    bone->axisInverse = bone->axisMatrix.Inverse();
    bone->rotationOffset = bone->end;
    mSkeleton->SetRoot(bone);
    return true;
}

bool QelAsfFile::ReadBoneData()
{
    for (;;) {
        if (!NextLine()) return false;
        // A line consumed by the bone reader may be the next "begin": look at it again.
        for (;;) {
            if (AtSection()) return true;
            if (MatchPrefix(GetCursor(), "begin")) {
                bool ok = true;
                if (!ReadBone(ok)) return false;
                if (!ok) return false;
                continue;
            }
            if (!MatchPrefix(GetCursor(), "end")) Warning("Begin/End keyword expected\n");
            break;
        }
    }
}

bool QelAsfFile::ReadLimits(QelAsfBone& bone)
{
    for (int i = 0; i < bone.dofCount; ++i) {
        double minimum = 0.0, maximum = 0.0;
        if (!ReadLimitPair(minimum, maximum, 1.0)) {
            if (!NextLine() || !ReadLimitPair(minimum, maximum, 1.0)) {
                Error("Can't read dof limits\n");
                return false;
            }
        }
        const int kind = bone.dofKinds[i];
        bone.limitActive[kind][0] = minimum != -HUGE_VAL;
        bone.limitActive[kind][1] = maximum != HUGE_VAL;
        bone.limits[kind][0] = bone.limitActive[kind][0] ? minimum : 0.0;
        bone.limits[kind][1] = bone.limitActive[kind][1] ? maximum : 0.0;
    }
    return true;
}

// False at the end of the file; ok false on an error. The cursor is left on the "begin"/"end" line.
bool QelAsfFile::ReadBone(bool& ok)
{
    QelMotionKeyword keywords[] = {{"id", 0},     {"name", 0},   {"direction", 0}, {"length", 0}, {"axis", 0},
                                   {"dof", 0},    {"limits", 0}, {"bodymass", 0},  {"cofmass", 0}, {"", 0}};
    QelMotionKeyword orders[] = {{"zyx", 0}, {"xzy", 0}, {"yxz", 0}, {"yzx", 0}, {"zxy", 0}, {"xyz", 0}, {"", 0}};
    QelAsfBone* bone = QelNew<QelAsfBone>();
    if (!bone) return false;
    auto fail = [&](const char* message) {
        Error("%s", message);
        QelDelete(bone);
        ok = false;
        return true;
    };
    for (;;) {
        if (!NextLine()) {
            QelDelete(bone);
            return false;
        }
        if (AtBlockLine()) break;
        switch (MatchKeyword(keywords)) {
        case 0: {
            int id = 0;
            if (!ReadInt(id)) Warning("Can't read bone id value\n");
            break;
        }
        case 1: {
            char token[kAsfTokenLimit + 1];
            if (!ReadToken(token, kAsfTokenLimit) || !token[0]) return fail("Can't read bone name\n");
            if (std::strcmp(token, "root") == 0) return fail("Forbidden bone name\n");
            std::snprintf(bone->name, sizeof bone->name, "%s", token);
            break;
        }
        case 2: {
            double v[3] = {};
            if (!ReadDouble3(v, 1.0)) return fail("Can't read bone direction\n");
            QelVector4 direction(v[0], v[1], v[2], 0.0);
            const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (length > 0.0 && std::isfinite(length))
                direction = QelVector4(v[0] / length, v[1] / length, v[2] / length, 0.0);
            bone->direction = direction;
            break;
        }
        case 3: {
            double value = 0.0;
            if (!ReadDouble(value, 1.0)) return fail("Can't read bone length\n");
            bone->length = mSkeleton->lengthUnit > 0.0 ? value * 2.54 / mSkeleton->lengthUnit : value;
            break;
        }
        case 4: {
            double v[3] = {};
            if (!ReadDouble3(v, 1.0)) return fail("Can't read bone local coordinate system\n");
            bone->axis = QelVector4(v[0], v[1], v[2], 0.0);
            const int order = MatchKeyword(orders);
            if (order < 0) return fail("Unknown rotation order\n");
            bone->axisOrder = kAsfAxisOrders[order];
            break;
        }
        case 5: ReadDofList(*bone, false); break;
        case 6:
            if (!ReadLimits(*bone)) {
                QelDelete(bone);
                ok = false;
                return true;
            }
            break;
        case 7: {
            double value = 0.0;
            if (!ReadDouble(value, mSkeleton->massUnit)) Warning("Can't read bodymass value\n");
            break;
        }
        case 8: {
            double value = 0.0;
            if (!ReadDouble(value, 1.0)) Warning("Can't read cofmass value\n");
            break;
        }
        default: Warning("Unknown bonedata token\n"); break;
        }
    }
    if (keywords[1].count == 0) return fail("Bone has no name\n");
    if (keywords[2].count == 0) return fail("Bone has no direction\n");
    if (keywords[3].count == 0) return fail("Bone has no length\n");
    QelAsfBone* root = mSkeleton->GetRoot();
    if (!root || mSkeleton->GetBoneCount() >= QelAsfSkeleton::kMaxBones) return fail("Too many bones\n");
    bone->axisMatrix.SetEulerWithOrder(bone->axis, bone->axisOrder);
    bone->axisInverse = bone->axisMatrix.Inverse();
    if (!root->AddChild(bone)) {
        QelDelete(bone);
        return false;
    }
    return true;
}

bool QelAsfFile::ReadHierarchy()
{
    bool current = false; // the line under the cursor is still to be looked at
    for (;;) {
        if (!current && (!NextLine() || AtSection())) return true;
        current = false;
        if (MatchPrefix(GetCursor(), "end")) continue;
        if (!MatchPrefix(GetCursor(), "begin")) {
            Warning("Begin/End keyword expected\n");
            continue;
        }
        for (;;) {
            if (!NextLine() || AtSection()) return true;
            if (AtBlockLine()) break;
            char parentName[kAsfTokenLimit + 1];
            if (!ReadToken(parentName, kAsfTokenLimit) || !parentName[0]) {
                Warning("Can't read parent bone name\n");
                continue;
            }
            if (std::strcmp(parentName, "root") == 0) continue;
            QelAsfBone* root = mSkeleton->GetRoot();
            QelAsfBone* parent = root ? root->FindByName(parentName) : nullptr;
            if (!parent) {
                Error("Unknown parent bone name (%s)\n", parentName);
                return false;
            }
            char childName[kAsfTokenLimit + 1];
            while (ReadToken(childName, kAsfTokenLimit) && childName[0]) {
                QelAsfBone* child = root->FindByName(childName);
                if (!child) {
                    Error("Unknown child bone name (%s)\n", childName);
                    return false;
                }
                if (child->parent != root) continue;
                // A bone hung below its own subtree would make a cycle.
                if (IsAsfBoneInSubtree(parent, child)) {
                    Error("Bone %s cannot hang below itself\n", childName);
                    return false;
                }
                if (parent->Depth() + 1 + child->Height() > QelAsfSkeleton::kMaxDepth) {
                    Error("Hierarchy nests too deep\n");
                    return false;
                }
                root->RemoveChild(child);
                if (!parent->AddChild(child)) {
                    QelDelete(child);
                    return false;
                }
            }
        }
        // A "begin" that closed the block opens the next one.
        current = MatchPrefix(GetCursor(), "begin") != nullptr;
    }
}

void QelAsfFile::PrepareTransforms(QelAsfBone& bone, bool baseT, bool baseR, int depth)
{
    const int order = bone.GetDofRotationOrder();
    if (baseT && baseR) {
        bone.baseTranslation = QelVector4();
        bone.baseRotation = QelVector4();
        bone.end = QelVector4(bone.direction.x * bone.length, bone.direction.y * bone.length,
                              bone.direction.z * bone.length, 0.0);
        bone.offset = bone.parent ? bone.parent->end : QelVector4();
        if (bone.parent) {
            bone.parentAxisMatrix = bone.parent->axisMatrix;
            bone.parentAxisInverse = bone.parent->axisInverse;
        }
    } else if (bone.parent) {
        bone.end = QelVector4(bone.direction.x * bone.length, bone.direction.y * bone.length,
                              bone.direction.z * bone.length, 0.0);
        bone.offset = bone.parent->end;
        bone.parentAxisMatrix = bone.parent->axisMatrix;
        bone.parentAxisInverse = bone.parent->axisInverse;
        if (!baseT) bone.baseTranslation = QelAsfApply(bone.parentAxisInverse, bone.offset);
        if (!baseR) bone.baseRotation = QelAsfEuler(bone.parentAxisInverse * bone.axisMatrix, order);
    } else {
        if (!baseT) bone.baseTranslation = bone.end;
        if (!baseR) bone.baseRotation = QelAsfEuler(bone.axisMatrix, order);
    }
    if (depth >= QelAsfSkeleton::kMaxDepth) return;
    for (int i = 0; i < bone.children.GetCount(); ++i) PrepareTransforms(*bone.children[i], baseT, baseR, depth + 1);
}

void QelAsfFile::RemoveDummies(QelAsfBone& bone, bool baseT, bool baseR, int depth)
{
    if (depth >= QelAsfSkeleton::kMaxDepth) return;
    for (int i = bone.children.GetCount() - 1; i >= 0; --i) {
        QelAsfBone* child = bone.children[i];
        RemoveDummies(*child, baseT, baseR, depth + 1);
        if (child->dofCount > 0) continue;
        for (int j = child->children.GetCount() - 1; j >= 0; --j) {
            QelAsfBone* grandchild = child->children[j];
            grandchild->parentAxisMatrix = child->parentAxisMatrix;
            grandchild->parentAxisInverse = child->parentAxisInverse;
            grandchild->offset = QelAsfAdd(grandchild->offset, child->offset);
            child->children.RemoveAt(j);
            if (!bone.AddChild(grandchild)) {
                QelDelete(grandchild);
                continue;
            }
            if (!baseT) grandchild->baseTranslation = QelAsfApply(grandchild->parentAxisInverse, grandchild->offset);
            if (!baseR)
                grandchild->baseRotation = QelAsfEuler(grandchild->parentAxisInverse * grandchild->axisMatrix,
                                                       grandchild->GetDofRotationOrder());
        }
        bone.children.RemoveAt(bone.children.Find(child));
        QelDelete(child);
    }
}

// ---- Writing ---------------------------------------------------------------------------------

void QelAsfFile::WriteBones(QelAsfBone& bone, int& number, int depth)
{
    for (int c = 0; c < bone.children.GetCount(); ++c) {
        QelAsfBone& b = *bone.children[c];
        Print(1, "%s\n", "begin");
        Print(2, "%s %d\n", "id", ++number);
        Print(2, "%s %s\n", "name", b.name);
        Print(2, "%s %s %s %s\n", "direction", FormatNumber(b.direction.x).text, FormatNumber(b.direction.y).text,
              FormatNumber(b.direction.z).text);
        Print(2, "%s %s\n", "length", FormatNumber(b.length).text);
        Print(2, "%s %s %s %s %s\n", "axis", FormatNumber(b.axis.x).text, FormatNumber(b.axis.y).text,
              FormatNumber(b.axis.z).text, "xyz");
        if (b.dofCount > 0) {
            Print(2, "%s", "dof");
            for (int i = 0; i < b.dofCount; ++i) Print(0, " %s", kAsfDofTokens[b.dofKinds[i]]);
            Print(0, "\n");
            Print(2, "%s", "limits");
            for (int i = 0; i < b.dofCount; ++i) {
                const int kind = b.dofKinds[i];
                const bool minimum = b.limitActive[kind][0] && !b.infiniteLimits;
                const bool maximum = b.limitActive[kind][1] && !b.infiniteLimits;
                Print(0, "%s( %s , %s )\n", i == 0 ? " " : "", minimum ? FormatFixed(b.limits[kind][0], 6).text : "-inf",
                      maximum ? FormatFixed(b.limits[kind][1], 6).text : "inf");
            }
            Print(0, "\n");
        }
        Print(1, "%s\n", "end");
        if (depth < QelAsfSkeleton::kMaxDepth) WriteBones(b, number, depth + 1);
    }
}

void QelAsfFile::WriteHierarchy(QelAsfBone& bone, int depth)
{
    if (bone.children.GetCount() > 0) {
        Print(2, "%s", bone.name);
        for (int i = 0; i < bone.children.GetCount(); ++i) Print(0, " %s", bone.children[i]->name);
        Print(0, "\n");
    }
    if (depth >= QelAsfSkeleton::kMaxDepth) return;
    for (int i = 0; i < bone.children.GetCount(); ++i) WriteHierarchy(*bone.children[i], depth + 1);
}

void QelAsfFile::Write(QelAsfSkeleton* skeleton)
{
    if (!skeleton || !skeleton->GetRoot()) return;
    QelAsfBone& root = *skeleton->GetRoot();
    Print(0, "%s 1.10\n", ":version");
    Print(0, "%s %s\n", ":name", skeleton->name);
    Print(0, "%s\n", ":units");
    Print(1, "%s %s\n", "mass", FormatNumber(1.0).text);
    Print(1, "%s %s\n", "length", FormatNumber(skeleton->lengthUnit).text);
    Print(1, "%s %s\n", "angle", "deg");
    Print(0, "%s\n", ":documentation");
    Print(1, "%s\n", "ASF file generated by Sorvane");
    Print(0, "%s\n", ":root");
    Print(1, "%s %s\n", "axis", "xyz");
    Print(1, "%s ", "order");
    for (int i = 0; i < root.dofCount; ++i) Print(0, " %s", kAsfDofTokens[root.dofKinds[i]]);
    Print(0, "\n");
    Print(1, "%s %s %s %s\n", "position", "0", "0", "0");
    Print(1, "%s %s %s %s\n", "orientation", "0", "0", "0");
    Print(0, "%s\n", ":bonedata");
    int number = 0;
    WriteBones(root, number, 0);
    Print(0, "%s\n", ":hierarchy");
    Print(1, "%s\n", "begin");
    WriteHierarchy(root, 0);
    Print(1, "%s\n", "end");
}
