// QelOpticalFile: an optical marker file (TRC, AOA, MCD, C3D). Reading gives a header with marker
// count, start, frame count, rate and the scale to centimetres, the marker names, then one frame
// of positions at a time, each vector's w 1.0 for a marker not seen on that frame. Writing takes
// the same in that order; a file opened for writing goes to a temporary file that Commit puts in
// the target's place, or drops.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"

class QelOpticalFile {
public:
    virtual ~QelOpticalFile() = default;
    // Destroys the object made by the format: its allocation need not start at this interface.
    virtual void Release() = 0;

    virtual bool ReadHeader(int& markerCount, QelTime& start, int& frameCount, double& frameRate, double& scale) = 0;
    // The array holds one empty string per marker on entry.
    virtual bool ReadNames(QelArray<QelString*>& names, bool actorPrefix) = 0;
    // Appends a vector per marker the frame holds, possibly more than the header announced.
    virtual bool ReadFrame(QelArray<QelVector4>& frame, int markerCount, QelTime& time, int& frameNumber,
                           QelTime period, bool exactZeroAsOccluded) = 0;
    virtual bool EndRead() { return true; }
    // Bytes left after the read position: bounds what a header announces.
    virtual int64_t RemainingBytes() const = 0;

    // numberForm: 1.0 integer data, -1.0 floating-point data (only C3D tells them apart).
    virtual bool WriteHeader(int markerCount, QelTime start, int frameCount, double frameRate, double numberForm) = 0;
    virtual bool WriteNames(const QelArray<QelString*>& names) = 0;
    // Positions in centimetres, w 1.0 for a gap; frame numbers from 1.
    virtual bool WriteFrame(const QelArray<QelVector4>& positions, int markerCount, QelTime time, int frameNumber) = 0;
    virtual bool WriteEnd() { return true; }
    // Closes a written file: true when every byte was written and the file took the target's
    // place; keep false drops it and leaves the target alone.
    virtual bool Commit(bool keep) = 0;
};
