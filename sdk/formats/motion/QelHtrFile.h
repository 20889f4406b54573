// QelHtrFile: a Motion Analysis hierarchical translation-rotation file. Reading parses the
// "[Header]" keys, the segment hierarchy and the base positions, builds a limb-node skeleton
// (with an "_End" node below every leaf) and keys each segment's frame block onto its curves;
// writing prints the header, hierarchy, base positions and frame blocks. Segment names are found
// through a name index, hierarchies deeper than kMaxDepth are refused, and frame counts are
// checked against the bytes that follow before key buffers are sized by them.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/motion/QelMotionTextFile.h"

class QelAnimCurve;
class QelManager;
class QelNode;
class QelScene;

struct QelHtrSegment {
    char name[256] = {};
    char parentName[256] = {};
    int32_t dataType = -1;
    QelVector4 baseTranslation;
    QelAffineMatrix baseRotation;
    double boneLength = 0.0;
    QelNode* node = nullptr;
    QelAnimCurve* translationCurves[3] = {};
    QelAnimCurve* rotationCurves[3] = {};
    QelAnimCurve* scalingCurves[3] = {};
    // Constant translation curves emptied by the reducer as soon as their block was read, so
    // their keys need no room while the later blocks are read: the keys' value and count, and the
    // curve's default value before, to key them again if the read fails or the block comes twice.
    bool translationEmptied[3] = {};
    float emptiedValue[3] = {};
    float defaultBefore[3] = {};
    int emptiedCount = 0;
};

class QelHtrFile : public QelMotionTextFile {
public:
    static constexpr int kMaxDepth = 256;
    // Sections of the parse.
    static constexpr int kNoSection = -1;
    static constexpr int kHeaderSection = 0;
    static constexpr int kHierarchySection = 1;
    static constexpr int kBaseSection = 2;
    static constexpr int kBaseComplete = 100;

    QelHtrFile();
    ~QelHtrFile() override;

    bool ScanHeader();
    // Header, hierarchy and base positions; the cursor stays on the first frame block's line.
    bool ParseFile();
    bool BuildNodes(QelManager* manager, QelScene* scene, QelNode* parent, const char* takeName);
    bool ReadMotion(QelNode* parent);
    bool AddRestPose(QelManager* manager, QelScene* scene, const char* name);

    // Writing: every line at depth 0.
    void PrintHeader(int segmentCount, int frameCount, int frameRate);
    void PrintText(const char* text);
    void PrintHierarchyLine(const char* name, const char* parent);
    void PrintBaseLine(const char* name, const QelVector4& translation, const QelVector4& rotation, double length);
    void PrintFrameLine(int frame, const double values[6]);

    const QelArray<QelHtrSegment*>& GetSegments() const { return mSegments; }
    int GetRotationOrder() const { return mRotationOrder; }
    double GetUnitFactor() const { return mUnitFactor; }
    double GetAngleFactor() const { return mAngleFactor; }
    int GetFrameCount() const { return mFrameCount; }

private:
    bool ReadHeaderLine();
    bool ReadHierarchyLine();
    bool ReadBaseLine();
    // Reads one frame line into the segment's nine key columns (translation, rotation, scaling),
    // each `stride` floats apart.
    bool ReadFrameLine(QelHtrSegment& segment, float* keys, int stride);
    void ClearSegments();
    QelHtrSegment* FindSegment(const char* name) const;
    void ConvertSegment(QelHtrSegment& segment, int count);
    // Empties the segment's constant translation curves early; RekeyTranslation undoes it.
    void EmptyConstantTranslation(QelHtrSegment& segment);
    void RekeyTranslation(QelHtrSegment& segment, QelTime start, QelTime period);
    bool ReadBlocks(int count, QelTime start, QelTime period, bool reduce);

    int32_t mFileType = 0;
    int32_t mDataType = 0;
    int32_t mFileVersion = 1;
    int32_t mSegmentCount = 0;
    int32_t mFrameCount = 0;
    int32_t mFrameRate = 60;
    int32_t mEulerOrder = 0;
    int32_t mCalibrationUnits = 0;
    int32_t mRotationUnits = 0;
    int32_t mGravityAxis = 1;
    int32_t mBoneLengthAxis = 1;
    double mScaleFactor = 1.0;
    int32_t mRotationOrder = 0;
    double mUnitFactor = 0.1;
    double mAngleFactor = 1.0;
    int32_t mSection = kNoSection;
    QelArray<QelHtrSegment*> mSegments;
    int32_t mSegmentIndex = 0;
    bool mLocalConversion = true;
    bool mBaseTInOffset = true;
    bool mBaseRInPrerotation = true;
    // Segment name -> index of the first segment of that name.
    QelRedBlackTree<QelString, int> mIndex;
    QelArray<QelNode*> mEndNodes;
};
