// QelTakeInfo: one animation take as file readers and writers see it: names, description,
// selected flag, local and reference time spans and the take's animation layers. Copies are deep:
// each layer record (QelMalloc'ed) belongs to exactly one take and is freed with it.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelTimeSpan.h"

struct QelTakeLayerInfo {
    QelString mName;
    int mId = 0;
};

class QelTakeInfo {
public:
    QelTakeInfo() = default;
    QelTakeInfo(const QelTakeInfo& other);
    QelTakeInfo& operator=(const QelTakeInfo& other);
    virtual ~QelTakeInfo();

    // Replaces the layers by copies of the other take's, in order, and copies its current layer.
    // A layer whose record cannot be made or appended is left out.
    void CopyLayers(const QelTakeInfo& other);
    // Appends a new layer record; null (nothing appended) when it cannot be made.
    QelTakeLayerInfo* AddLayer(const char* name, int id);
    // Destroys every layer record and empties the list.
    void ClearLayers();

    QelString mName;
    // The name under which the take was read; readers set it to the name.
    QelString mImportName;
    // "Comments" in native files.
    QelString mDescription;
    bool mSelected = true;
    QelTimeSpan mLocalTimeSpan;     // "LocalTime"
    QelTimeSpan mReferenceTimeSpan; // "ReferenceTime"
    // Carried and copied; the readers and writers leave them at their defaults.
    QelTime mOffsetTime;
    int mOffsetKind = 1;
    QelArray<QelTakeLayerInfo*> mLayers;
    // Index into mLayers; -1 for none.
    int mCurrentLayer = -1;
};
