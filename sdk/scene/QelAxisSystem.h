// QelAxisSystem: which world axis is up, which is the front and which is the third (coordinate)
// axis, each as {axis index 0 X, 1 Y, 2 Z; sign +1 or -1}. A plain value: copy and assignment copy
// the six ints, equality compares all six. The default is Y up, Z front, X coordinate, all
// positive (right-handed). This file holds the value and its queries only, as the global settings
// store them; converting a scene to another system is not here yet.
#pragma once

class QelGlobalSettings;

class QelAxisSystem {
public:
    // Up codes: +-1 X, +-2 Y, +-3 Z. Front codes: +-1 the first, +-2 the second of the two axes
    // left once the up axis is removed (X, Y, Z order). Handedness: 0 right, 1 left.
    enum { kRightHanded = 0, kLeftHanded = 1 };

    QelAxisSystem() = default;
    // Codes are not validated, as readers hand them straight from files; an up code outside
    // +-1..3 or a front code outside +-1..2 is taken as Y up, front 2.
    QelAxisSystem(int upCode, int frontCode, int handedness);
    QelAxisSystem(const QelAxisSystem& other) = default;
    QelAxisSystem& operator=(const QelAxisSystem& other) = default;
    virtual ~QelAxisSystem() = default;

    // The predefined systems 0..6 (0 and 2 Z up front -Y; 1, 3, 4 Y up front +Z; 5, 6 the same
    // left-handed); any other number gives the default system.
    static QelAxisSystem Predefined(int number);

    bool operator==(const QelAxisSystem& other) const;
    bool operator!=(const QelAxisSystem& other) const { return !(*this == other); }

    // 1 X, 2 Y, 3 Z; the sign goes to sign.
    int GetUpCode(int& sign) const;
    // 1 or 2 (first or second remaining axis); the sign goes to sign.
    int GetFrontCode(int& sign) const;
    // 0 right-handed, 1 left-handed, recomputed from the six fields.
    int GetHandedness() const;
    // |code| - 1.
    static int AxisIndexFromCode(int code);

    int GetUpAxis() const { return mUpAxis; }
    int GetUpSign() const { return mUpSign; }
    int GetFrontAxis() const { return mFrontAxis; }
    int GetFrontSign() const { return mFrontSign; }
    int GetCoordAxis() const { return mCoordAxis; }
    int GetCoordSign() const { return mCoordSign; }

private:
    friend class QelGlobalSettings; // stores the six fields in its properties and reads them back

    int mUpAxis = 1;
    int mUpSign = 1;
    int mFrontAxis = 2;
    int mFrontSign = 1;
    int mCoordAxis = 0;
    int mCoordSign = 1;
};
