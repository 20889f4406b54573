// The rotation that turns one direction into another, as an unnormalised quaternion: vector part
// a x b, scalar part a . b + |a| |b| (x, y, z of a and b only). Normalised it is the shortest arc
// from a to b.
#pragma once

struct QelQuaternion;
struct QelVector4;

// Returns the scalar part. Opposite directions, where the shortest arc is not unique, give a half
// turn about an axis perpendicular to a (vector part of length |a| |b|, scalar 0). A zero-length a
// or b gives the zero quaternion: there is no direction to turn.
double QelQuaternionSetFromTwoVectors(QelQuaternion& result, const QelVector4& a, const QelVector4& b);
