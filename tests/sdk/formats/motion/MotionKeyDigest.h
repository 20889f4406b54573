// A digest of the keys a read leaves on curves: FNV-1a over the bytes of each key's time,
// interpolation, tangent mode, value, slopes and weights, so any change to what is stored shows as
// another number.
#pragma once

#include "sdk/animation/QelAnimCurve.h"

#include <cstddef>
#include <cstdint>

struct MotionKeyDigest {
    uint64_t hash = 1469598103934665603ull;

    void Mix(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    }

    // Every key of the curve; with velocities, each key's two velocities follow its weights.
    void MixKeys(QelAnimCurve* curve, bool velocities = false)
    {
        for (int i = 0; i < curve->KeyGetCount(); ++i) {
            const int64_t time = curve->KeyGetTime(i).Get();
            const uint32_t kinds[] = {curve->KeyGetInterpolation(i), curve->KeyGetTangentMode(i, true)};
            const float fields[] = {curve->KeyGetValue(i), curve->KeyGetLeftSlope(i), curve->KeyGetRightSlope(i),
                                    curve->KeyGetLeftWeight(i), curve->KeyGetRightWeight(i)};
            Mix(&time, sizeof time);
            Mix(kinds, sizeof kinds);
            Mix(fields, sizeof fields);
            if (velocities) {
                const float speeds[] = {curve->KeyGetLeftVelocity(i), curve->KeyGetRightVelocity(i)};
                Mix(speeds, sizeof speeds);
            }
        }
    }
};
