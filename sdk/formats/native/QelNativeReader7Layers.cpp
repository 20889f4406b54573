// QelNativeReader7: layer elements and layers of geometry records, read by the layer reading the
// native readers share; elements whose arrays do not cover what their mapping asks for are taken
// out again, so that no user of the geometry reads past them.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeLayerReading.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"

bool QelNativeReader7::ReadLayerElements(QelLayerContainer* geometry)
{
    return QelNativeLayerReading(*GetFile(), GetManager(), 7).ReadLayers(geometry);
}

// ---- Checks -----------------------------------------------------------------------------------

void QelNativeReader7::CheckLayerElements(QelLayerContainer* geometry) { QelCheckNativeLayerElements(geometry, mStatus); }
