#include "sdk/formats/native/QelFileHeaderInfo.h"

void QelCurrentCameraResolution::Reset()
{
    mIsValid = false;
    mCameraName.Clear();
    mResolutionMode.Clear();
    mResolutionW = 0.0;
    mResolutionH = 0.0;
}

void QelFileHeaderInfo::Reset()
{
    mDefaultRenderResolution.Reset();
    mFileVersion = 0;
    mCreationTimeStampPresent = false;
    mCreationTimeStamp = QelTimeStamp();
    mCreator.Clear();
    mIOPlugin = false;
    mPLE = false;
}

bool QelFileHeaderInfo::ReadExtendedHeaderInformation(QelNativeFile*) { return true; }
