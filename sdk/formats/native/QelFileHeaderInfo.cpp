#include "sdk/formats/native/QelFileHeaderInfo.h"

QelFileHeaderInfo::~QelFileHeaderInfo() = default;

void QelFileHeaderInfo::Reset()
{
    mCurrentCameraResolution = QelCurrentCameraResolution();
    mFileVersion = 0;
    mCreationTimeStampValid = false;
    mCreationTimeStamp = QelTimeStamp();
    mCreator.Clear();
    mFlagIOPlugin = false;
    mFlagPLE = false;
}

bool QelFileHeaderInfo::ReadExtendedHeaderInformation(QelNativeFile*) { return true; }
