// QelAsfFile: an Acclaim skeleton file: ":version", ":name", ":units", ":documentation", ":root",
// ":bonedata" and ":hierarchy" sections read into a QelAsfSkeleton (with the bones' base
// transforms prepared for node creation), and a skeleton printed back in the same layout.
// Hierarchies that would nest past the skeleton's depth limit, or hang a bone below its own
// subtree, are refused.
#pragma once

#include "sdk/formats/motion/QelMotionTextFile.h"

class QelAsfSkeleton;
struct QelAsfBone;

class QelAsfFile : public QelMotionTextFile {
public:
    QelAsfFile();
    ~QelAsfFile() override;

    bool Read(QelAsfSkeleton* skeleton, bool keepDummyNodes, bool baseTInOffset, bool baseRInPrerotation);
    void Write(QelAsfSkeleton* skeleton);

private:
    // Each section reader: true at the next section line, false at the end of the file or on an
    // error.
    bool SkipToSection();
    bool ReadVersion();
    bool ReadName();
    bool ReadUnits();
    bool ReadRoot();
    bool ReadBoneData();
    bool ReadBone(bool& ok);
    bool ReadHierarchy();
    bool ReadDofList(QelAsfBone& bone, bool root);
    bool ReadLimits(QelAsfBone& bone);
    bool AtSection() const;
    bool AtBlockLine() const;
    void PrepareTransforms(QelAsfBone& bone, bool baseT, bool baseR, int depth);
    void RemoveDummies(QelAsfBone& bone, bool baseT, bool baseR, int depth);
    void WriteBones(QelAsfBone& bone, int& number, int depth);
    void WriteHierarchy(QelAsfBone& bone, int depth);

    QelAsfSkeleton* mSkeleton = nullptr;
};
