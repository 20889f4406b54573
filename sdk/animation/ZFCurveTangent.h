// One side of a curve key by value: its derivative (value units per second) and the weight,
// velocity and auto value that go with it. The default is the side of a key that has none.
#pragma once

struct ZFCurveTangent {
    float mSlope = 0.0f;
    float mWeight = 1.0f / 3.0f;
    float mVelocity = 0.0f;
    float mAutoValue = 0.0f;
    bool mWeighted = false;
    bool mHasVelocity = false;
};
