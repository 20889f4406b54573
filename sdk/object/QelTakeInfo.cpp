#include "sdk/object/QelTakeInfo.h"

#include "sdk/core/QelMemory.h"

QelTakeInfo::QelTakeInfo(const QelTakeInfo& other)
    : mName(other.mName), mImportName(other.mImportName), mDescription(other.mDescription),
      mSelected(other.mSelected), mLocalTimeSpan(other.mLocalTimeSpan), mReferenceTimeSpan(other.mReferenceTimeSpan),
      mOffsetTime(other.mOffsetTime), mOffsetKind(other.mOffsetKind)
{
    CopyLayers(other);
}

QelTakeInfo& QelTakeInfo::operator=(const QelTakeInfo& other)
{
    if (this == &other) return *this;
    mName = other.mName;
    mImportName = other.mImportName;
    mDescription = other.mDescription;
    mSelected = other.mSelected;
    mLocalTimeSpan = other.mLocalTimeSpan;
    mReferenceTimeSpan = other.mReferenceTimeSpan;
    mOffsetTime = other.mOffsetTime;
    mOffsetKind = other.mOffsetKind;
    CopyLayers(other);
    return *this;
}

QelTakeInfo::~QelTakeInfo() { ClearLayers(); }

void QelTakeInfo::ClearLayers() { mLayers.DestroyItemsAndClear(); }

QelTakeLayerInfo* QelTakeInfo::AddLayer(const char* name, int id)
{
    QelTakeLayerInfo* layer = QelNew<QelTakeLayerInfo>();
    if (!layer) return nullptr;
    layer->mName = name;
    layer->mId = id;
    if (mLayers.Add(layer) < 0) {
        QelDelete(layer);
        return nullptr;
    }
    return layer;
}

void QelTakeInfo::CopyLayers(const QelTakeInfo& other)
{
    // Copying a take's layers onto itself would destroy the records being copied.
    if (this == &other) return;
    ClearLayers();
    for (int i = 0; i < other.mLayers.GetCount(); ++i) {
        const QelTakeLayerInfo* layer = other.mLayers[i];
        if (layer) AddLayer(layer->mName.Buffer(), layer->mId);
    }
    mCurrentLayer = other.mCurrentLayer;
}
