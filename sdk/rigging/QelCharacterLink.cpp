#include "sdk/rigging/QelCharacterLink.h"

void QelCharacterLink::Reset()
{
    mNode = nullptr;
    mTemplateName.Clear();
    mOffsetT = QelVector4(0.0, 0.0, 0.0, 1.0);
    mOffsetR = QelVector4(0.0, 0.0, 0.0, 1.0);
    mOffsetS = QelVector4(1.0, 1.0, 1.0, 1.0);
    mParentROffset = QelVector4(0.0, 0.0, 0.0, 1.0);
    mHasRotSpace = false;
    mRLimits = QelLimits();
    mPreRotation = QelVector4(0.0, 0.0, 0.0, 1.0);
    mPostRotation = QelVector4(0.0, 0.0, 0.0, 1.0);
    mRotOrder = 0;
    mAxisLen = 1.0;
    mPropertyLink = QelProperty();
}

void QelCharacterLink::CopyValues(const QelCharacterLink& other)
{
    mNode = other.mNode;
    mTemplateName = other.mTemplateName;
    mOffsetT = other.mOffsetT;
    mOffsetR = other.mOffsetR;
    mOffsetS = other.mOffsetS;
    mParentROffset = other.mParentROffset;
    mHasRotSpace = other.mHasRotSpace;
    mRLimits = other.mRLimits;
    mPreRotation = other.mPreRotation;
    mPostRotation = other.mPostRotation;
    mRotOrder = other.mRotOrder;
    mAxisLen = other.mAxisLen;
}
