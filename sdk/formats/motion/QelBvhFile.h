// QelBvhFile: a BioVision hierarchy-and-motion file. Reading parses the "HIERARCHY" joint tree
// into joints, turns them into skeleton nodes and keys the "MOTION" frame lines onto their
// translation and rotation curves; writing prints the hierarchy, the motion header and the frame
// lines. Joints nest at most kMaxDepth deep and carry at most six channels; counts a file
// announces are checked against the bytes that follow before anything is sized by them.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/motion/QelMotionTextFile.h"

class QelAnimCurve;
class QelAnimStack;
class QelManager;
class QelNode;
class QelScene;

struct QelBvhJoint {
    static constexpr int kMaxChannels = 6;
    QelBvhJoint* parent = nullptr;
    QelArray<QelBvhJoint*> children; // not owning
    char name[128] = {};
    int32_t channelCount = 0;
    // 0 Xposition, 1 Yposition, 2 Zposition, 3 Xrotation, 4 Yrotation, 5 Zrotation.
    int32_t channels[kMaxChannels] = {};
    bool endSite = false;
    // Whether the frames key the translation: six channels, or any position channel.
    bool keysTranslation = false;
    QelVector4 offset;
    QelVector4 translation;
    QelVector4 rotation;
    QelVector4 previousRotation;
    QelNode* node = nullptr;
    QelAnimCurve* translationCurves[3] = {};
    QelAnimCurve* rotationCurves[3] = {};
    // The joint's first column in the reader's key buffer.
    int32_t keyColumn = 0;
};

class QelBvhFile : public QelMotionTextFile {
public:
    static constexpr int kMaxDepth = 256;

    QelBvhFile();
    ~QelBvhFile() override;

    // The "MOTION" header: frame count, rate and the import options they set.
    bool ScanMotionHeader();
    // The whole hierarchy and the motion header; the cursor stays on the "Frame Time:" line.
    bool ParseHierarchy();
    bool BuildNodes(QelManager* manager, QelScene* scene, QelNode* parent, const char* takeName);
    // The frame lines after "Frame Time:"; false at the first missing or short line.
    bool ReadMotion();

    void PrintJointHeader(const char* name, bool root, const QelVector4& offset, int depth, bool rotationOnly);
    void PrintJointEnd(int depth);
    void PrintEndSite(const QelVector4& offset, int depth);
    void PrintMotionHeader(int frameCount, double frameSeconds);
    void PrintFrameValues(const QelVector4& translation, const QelVector4& angles, bool rootOrTranslated);
    void PrintNewLine();

    const QelArray<QelBvhJoint*>& GetJoints() const { return mJoints; }
    int GetChannelTotal() const { return mChannelTotal; }
    int GetFrameCount() const { return mFrameCount; }
    double GetFrameTime() const { return mFrameTime; }

private:
    bool ReadMotionHeaderLines();
    void ApplyMotionHeader();
    bool ReadRoot();
    bool ReadJointBody(QelBvhJoint* joint, int depth);
    bool ReadJointName(QelBvhJoint* joint);
    bool ReadJoint(QelBvhJoint* parent, int depth);
    bool ReadChannels(QelBvhJoint* joint);
    bool ReadEndSite(QelBvhJoint* parent);
    QelBvhJoint* NewJoint(QelBvhJoint* parent);
    void ClearJoints();
    static void ApplyFrame(QelBvhJoint& joint, const double* values);
    // Writes the frame's keys into the joint's columns of the key buffer: translation X, Y, Z
    // (six channels only), then rotation X, Y, Z, each column `stride` floats apart.
    static void KeyFrame(QelBvhJoint& joint, int index, float* keys, int stride);
    void SetJointLimits(QelBvhJoint& joint);

    QelArray<QelBvhJoint*> mJoints;
    int32_t mChannelTotal = 0;
    int32_t mFrameCount = 0;
    double mFrameTime = 0.0;
};
