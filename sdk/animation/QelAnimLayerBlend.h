// The arithmetic of folding one animation layer into running values: translations and plain values,
// rotations (by layer through quaternions, or channel by channel) and scalings (by powers or
// additively). v holds the running values (m of them), x the layer's curve-node values (k of them),
// w the layer's weight as a fraction (percent / 100). Only the first min(m, k) values take part,
// except rotation by layer, which always reads three angles (a missing angle reads as 0) and writes
// back at most m. Unknown modes leave v as it is, apart from the one rule noted on BlendRotation.
#pragma once

struct QelQuaternion;

enum QelAnimBlendMode : int {
    kQelBlendAdditive = 0,
    kQelBlendOverride = 1,
    kQelBlendOverridePassthrough = 2,
};

enum QelAnimRotationAccumulation : int {
    kQelRotationByLayer = 0,
    kQelRotationByChannel = 1,
};

enum QelAnimScaleAccumulation : int {
    kQelScaleMultiply = 0,
    kQelScaleAdditive = 1,
};

// q to the power t, in place, for a unit quaternion: the rotation angle scaled by t about the same
// axis. Unchanged when the angle is 0.
void QelQuaternionPow(QelQuaternion& q, double t);

void QelAnimBlendTranslation(double* v, int m, const double* x, int k, double w, int mode);

// Multiplicative accumulation works on magnitudes: the signs of v and x are dropped.
void QelAnimBlendScaling(double* v, int m, const double* x, int k, double w, int mode, int accumulation);

// By channel: BlendTranslation on the angles. By layer: quaternions of the Euler angles in the given
// order (0 to 5; others read as 0), the angles taken in their stored x, y, z positions as the
// order's first, second and third angle. A by-layer mode other than 0 to 2 sets the angles to the
// identity rotation (0, 0, 0).
void QelAnimBlendRotation(double* v, int m, const double* x, int k, double w, int mode, int accumulation,
                          int order);
