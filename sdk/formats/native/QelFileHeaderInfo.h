// QelFileHeaderInfo: the caller's record of the values a native file's header extension carries:
// the current camera's render resolution, the file version, the creation time stamp, the creator
// text and two flags. An open fills it, a create writes from it. A reader may derive its own record
// and read further header fields in ReadExtendedHeaderInformation, which the open calls once the
// standard fields are read. QelCurrentCameraResolution is also the record every reader keeps of the
// default render resolution it found.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/core/QelTimeStamp.h"

class QelNativeFile;

struct QelCurrentCameraResolution {
    QelCurrentCameraResolution() = default;
    // Not valid, empty texts, zero sizes.
    void Reset();

    bool mIsValid = false;
    QelString mCameraName;
    QelString mResolutionMode;
    double mResolutionW = 0.0;
    double mResolutionH = 0.0;
};

class QelFileHeaderInfo {
public:
    QelFileHeaderInfo() = default;
    QelFileHeaderInfo(const QelFileHeaderInfo&) = delete;
    QelFileHeaderInfo& operator=(const QelFileHeaderInfo&) = delete;
    virtual ~QelFileHeaderInfo() = default;

    // Every field back to its constructed value: texts empty, numbers 0, flags off.
    virtual void Reset();
    // The base reads nothing and succeeds.
    virtual bool ReadExtendedHeaderInformation(QelNativeFile* file);

    QelCurrentCameraResolution mDefaultRenderResolution;
    int mFileVersion = 0;
    bool mCreationTimeStampPresent = false;
    QelTimeStamp mCreationTimeStamp;
    QelString mCreator;
    bool mIOPlugin = false; // "FlagIOPlugin"
    bool mPLE = false;      // "FlagPLE"
};
