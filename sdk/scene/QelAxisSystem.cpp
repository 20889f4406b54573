#include "sdk/scene/QelAxisSystem.h"

namespace {

struct PredefinedAxisSystem {
    int upCode;
    int frontCode;
    int handedness;
};

constexpr PredefinedAxisSystem kPredefined[] = {
    {3, -2, QelAxisSystem::kRightHanded}, // 0
    {2, 2, QelAxisSystem::kRightHanded},  // 1
    {3, -2, QelAxisSystem::kRightHanded}, // 2
    {2, 2, QelAxisSystem::kRightHanded},  // 3, the default
    {2, 2, QelAxisSystem::kRightHanded},  // 4
    {2, 2, QelAxisSystem::kLeftHanded},   // 5
    {2, 2, QelAxisSystem::kLeftHanded},   // 6
};

int SignOf(int code) { return code < 0 ? -1 : 1; }

// The factor of the coordinate sign that depends only on where up and front sit.
int PlacementSign(int upAxis, int frontAxis)
{
    const int d = upAxis - frontAxis;
    const int s1 = (d == 1 || d == -1) ? -1 : 1;
    const int s2 = d < 0 ? -1 : 1;
    return s1 * s2;
}

} // namespace

QelAxisSystem::QelAxisSystem(int upCode, int frontCode, int handedness)
{
    const int up = upCode < 0 ? -upCode : upCode;
    const int front = frontCode < 0 ? -frontCode : frontCode;
    if (up < 1 || up > 3 || front < 1 || front > 2) return; // the default system
    mUpAxis = up - 1;
    mUpSign = SignOf(upCode);
    // The two remaining axes in increasing order.
    const int first = mUpAxis == 0 ? 1 : 0;
    const int second = mUpAxis == 2 ? 1 : 2;
    mFrontAxis = front == 1 ? first : second;
    mFrontSign = SignOf(frontCode);
    mCoordAxis = front == 1 ? second : first;
    mCoordSign = mFrontSign * mUpSign * PlacementSign(mUpAxis, mFrontAxis) *
                 (handedness == kLeftHanded ? -1 : 1);
}

QelAxisSystem QelAxisSystem::Predefined(int number)
{
    if (number < 0 || number >= int(sizeof kPredefined / sizeof kPredefined[0])) return QelAxisSystem();
    const PredefinedAxisSystem& row = kPredefined[number];
    return QelAxisSystem(row.upCode, row.frontCode, row.handedness);
}

bool QelAxisSystem::operator==(const QelAxisSystem& other) const
{
    return mUpAxis == other.mUpAxis && mUpSign == other.mUpSign && mFrontAxis == other.mFrontAxis &&
           mFrontSign == other.mFrontSign && mCoordAxis == other.mCoordAxis && mCoordSign == other.mCoordSign;
}

int QelAxisSystem::GetUpCode(int& sign) const
{
    sign = mUpSign;
    return mUpAxis + 1;
}

int QelAxisSystem::GetFrontCode(int& sign) const
{
    sign = mFrontSign;
    const int first = mUpAxis == 0 ? 1 : 0;
    return mFrontAxis == first ? 1 : 2;
}

int QelAxisSystem::GetHandedness() const
{
    return mUpSign * mFrontSign * mCoordSign * PlacementSign(mUpAxis, mFrontAxis) == 1 ? kRightHanded
                                                                                       : kLeftHanded;
}

int QelAxisSystem::AxisIndexFromCode(int code) { return (code < 0 ? -code : code) - 1; }
