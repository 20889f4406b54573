// QelFileHeaderInfo: the caller's copy of the header-extension values of a native file: the
// camera resolution of the scene's current camera, the file version, the creation time stamp,
// the creating software and two flags. An open fills it; a reader may derive from it and read
// further header fields in ReadExtendedHeaderInformation, which the open calls last.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/core/QelTimeStamp.h"

class QelNativeFile;

struct QelCurrentCameraResolution {
    bool mValid = false;
    QelString mCameraName;
    QelString mResolutionMode;
    double mWidth = 0.0;
    double mHeight = 0.0;
};

class QelFileHeaderInfo {
public:
    QelFileHeaderInfo() = default;
    virtual ~QelFileHeaderInfo();
    // Texts empty, numbers 0, flags off.
    virtual void Reset();
    // Called by an open once the standard fields were read, with the file's cursor inside the
    // header extension block; its result is the open's. The base reads nothing.
    virtual bool ReadExtendedHeaderInformation(QelNativeFile* file);

    QelCurrentCameraResolution mCurrentCameraResolution;
    int mFileVersion = 0;
    bool mCreationTimeStampValid = false;
    QelTimeStamp mCreationTimeStamp;
    QelString mCreator;
    bool mFlagIOPlugin = false;
    bool mFlagPLE = false;
};
