// Writing curve-node trees as "Channel" records: the node's name (or the short name of a
// transform), user name, time-warp id, curve record, children, layer id and type, and the next
// layer nested as "LayerChannel".
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/animation/ZFCurveNodeWalk.h"
#include "sdk/formats/native/QelNativeFile.h"

#include <cstring>

namespace {

const char* ChanWriteShortName(const ZFCurveNode* node)
{
    const ZFCurveNodeType* type = node->GetType();
    if (type == kZFTypeLclTranslation) return "T";
    if (type == kZFTypeLclRotation) return "R";
    if (type == kZFTypeLclScaling) return "S";
    return node->GetName();
}

} // namespace

bool ZFCurveNode::WriteRecord(QelNativeFile* file, bool defaultsOnly, bool shortNames, bool suppressUserNames,
                              const char* fieldName, bool writeColor, int keyVersion) const
{
    if (!file) return true;
    // Trees nest as deep as files allow; programs cannot build deeper ones through the writer.
    ZFCurveNodeDepthGuard guard;
    if (!guard.ok) return true;
    file->BeginWriteField(fieldName);
    file->WriteString(shortNames ? ChanWriteShortName(this) : GetName());
    file->BeginWriteBlock();
    if (!suppressUserNames && std::strcmp(GetUserName(), GetName()) != 0)
        file->WriteStringField("UserName", GetUserName());
    int warpId = 0;
    if (mTimeWarp && GetTimeWarpId(warpId, mTimeWarp)) file->WriteIntField("TimeWarpID", warpId);
    if (mCurve) mCurve->WriteRecord(file, defaultsOnly, writeColor, keyVersion);
    for (int i = 0; i < mChildren.GetCount(); ++i)
        if (mChildren[i])
            mChildren[i]->WriteRecord(file, defaultsOnly, shortNames, suppressUserNames, "Channel", writeColor,
                                      keyVersion);
    if (mLayerId != 0) file->WriteIntField("LayerID", mLayerId);
    if (mLayerType != 0) file->WriteIntField("LayerType", mLayerType);
    if (mNextLayer && !defaultsOnly)
        mNextLayer->WriteRecord(file, false, shortNames, suppressUserNames, "LayerChannel", false, keyVersion);
    file->EndWriteBlock();
    file->EndWriteField();
    return true;
}
