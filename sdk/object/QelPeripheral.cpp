#include "sdk/object/QelPeripheral.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelTempFilePeripheral.h"

QelNullPeripheral* QelNullPeripheral::Instance = nullptr;

bool QelPeripheral::CreateSharedInstances()
{
    if (!QelNullPeripheral::Instance) QelNullPeripheral::Instance = QelNew<QelNullPeripheral>();
    if (!QelTempFilePeripheral::Instance) QelTempFilePeripheral::Instance = QelNew<QelTempFilePeripheral>();
    return QelNullPeripheral::Instance && QelTempFilePeripheral::Instance;
}

void QelPeripheral::DestroySharedInstances()
{
    QelDeleteAndClear(QelTempFilePeripheral::Instance);
    QelDeleteAndClear(QelNullPeripheral::Instance);
}

// Nothing is stored, so the content must stay with the object: reporting success here would let
// the caller clear content that exists nowhere else.
bool QelNullPeripheral::UnloadContent(QelObject*) { return false; }

bool QelNullPeripheral::LoadContent(QelObject*) { return false; }

bool QelNullPeripheral::CanUnloadContent(QelObject*) { return false; }

bool QelNullPeripheral::CanLoadContent(QelObject*) { return false; }
