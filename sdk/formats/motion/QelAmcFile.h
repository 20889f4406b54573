// QelAmcFile: an Acclaim motion file: header keywords, then frames, each a frame number and one
// line per bone with that bone's DOF values. The header scan reports the frame count, start and
// rate to the import options; the read keys the values onto curves of an ASF skeleton's bones;
// the writer prints the linked nodes' motion in the skeleton's terms.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/motion/QelMotionTextFile.h"

class QelAsfSkeleton;
struct QelAsfBone;
class QelScene;

class QelAmcFile : public QelMotionTextFile {
public:
    QelAmcFile();
    ~QelAmcFile() override;

    bool ScanHeader();
    bool Read(QelScene* scene, QelAsfSkeleton* skeleton, bool baseTInOffset, bool baseRInPrerotation);

    void WriteHeader(bool rateUsed, double rate, bool rangeUsed, int first, int last);
    // parent: the transform applied to the root's values, or null for none.
    void WriteFrame(QelAsfSkeleton* skeleton, QelTime time, int number, const QelAffineMatrix* parent);

private:
    void WriteBone(QelAsfBone& bone, QelTime time, const QelAffineMatrix* incoming, int depth);

    double mLengthUnit = 1.0;
};
