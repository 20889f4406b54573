#include "sdk/formats/native/QelCurveNodeHandle.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/scene/QelScene.h"

const char* QelCurveNodeHandle::GetName() const { return mNode ? mNode->GetName() : nullptr; }

QelCurveNodeHandle QelCurveNodeHandle::GetTimeWarp() const
{
    return QelCurveNodeHandle(mNode ? mNode->GetTimeWarp() : nullptr);
}

QelCurveNodeHandle QelCurveNodeHandle::GetLayer(int layerId) const
{
    return QelCurveNodeHandle(mNode ? mNode->FindLayer(layerId) : nullptr);
}

int QelCurveNodeHandle::GetChildCount() const { return mNode ? mNode->GetCount() : 0; }

QelCurveNodeHandle QelCurveNodeHandle::GetChild(int index) const
{
    return QelCurveNodeHandle(mNode ? mNode->Get(index) : nullptr);
}

QelCurveNodeHandle QelCurveNodeHandle::FindChild(const char* name) const
{
    if (!mNode || !name) return QelCurveNodeHandle();
    return QelCurveNodeHandle(mNode->Get(mNode->Find(name)));
}

ZFCurve* QelCurveNodeHandle::GetChannelCurve(int index) const
{
    if (!mNode) return nullptr;
    if (index == -1) return mNode->GetCurve();
    const ZFCurveNode* child = mNode->Get(index);
    return child ? child->GetCurve() : nullptr;
}

void QelCurveNodeHandle::SetChannelCurve(ZFCurve* curve, int index)
{
    if (!mNode) return;
    ZFCurveNode* holder = index == -1 ? mNode : mNode->Get(index);
    if (holder) holder->ReplaceCurve(curve);
}

QelCurveNodeHandle QelCurveNodeHandle::Create(const char* name)
{
    return QelCurveNodeHandle(ZFCurveNode::Create(name, nullptr, ZFCurveNode::kLayerNone, 0));
}

QelCurveNodeHandle QelCurveNodeHandle::ReadNew(QelNativeFile* file, QelStatus* status)
{
    if (!file) return QelCurveNodeHandle();
    const QelString name(file->ReadString());
    ZFCurveNode* node = ZFCurveNode::Create(name.Buffer(), nullptr, ZFCurveNode::kLayerNone, 0);
    if (node) ZFCurveNode::ReadContent(node, file, false, true, true, status);
    return QelCurveNodeHandle(node);
}

bool QelCurveNodeHandle::ReadInto(QelNativeFile* file, bool createMissing, QelStatus* status)
{
    if (!mNode || !file) return false;
    return ZFCurveNode::ReadContent(mNode, file, false, createMissing, true, status);
}

bool QelCurveNodeHandle::Write(QelNativeFile* file, bool olderKeyForm) const
{
    if (!mNode || !file) return false;
    return mNode->WriteRecord(file, false, true, true, "Channel", true,
                              olderKeyForm ? ZFCurve::kKeyFormatExplicitSlopes : ZFCurve::kKeyFormatAutoValues);
}

bool QelCurveNodeHandle::WriteValues(QelNativeFile* file, bool olderKeyForm) const
{
    if (!mNode || !file) return false;
    return mNode->WriteRecord(file, true, true, true, "Channel", true,
                              olderKeyForm ? ZFCurve::kKeyFormatExplicitSlopes : ZFCurve::kKeyFormatAutoValues);
}

bool QelCurveNodeHandle::WriteAsChannel(QelNativeFile* file) const { return Write(file, false); }

QelCurveNodeHandle QelCurveNodeHandle::FromCurveNode(QelAnimCurveNode* curveNode)
{
    return QelCurveNodeHandle(curveNode ? curveNode->GetZFCurveNode(false) : nullptr);
}

void QelCurveNodeHandle::ReleaseCurveNode(QelAnimCurveNode* curveNode)
{
    if (curveNode) curveNode->ReleaseZFCurveNode();
}

void QelCurveNodeHandle::Destroy()
{
    if (!mNode) return;
    if (mNode->GetCount() == 0) mNode->SetCurve(nullptr, false);
    ZFCurveNode::Destroy(mNode);
    mNode = nullptr;
}

QelCurveNodeHandle QelCurveNodeHandle::CreateTimeWarp(QelObject* curve, const char* name)
{
    QelAnimCurveZFCurve* object = QelCast<QelAnimCurveZFCurve>(curve);
    ZFCurve* core = object ? object->GetZFCurve() : nullptr;
    if (!core) return QelCurveNodeHandle();
    const char* own = object->GetName();
    ZFCurveNode* node = ZFCurveNode::Create(own && *own ? own : name, kZFTypeTimeWarp, ZFCurveNode::kLayerNone, 0);
    if (!node) return QelCurveNodeHandle();
    node->SetCurve(core, false);
    node->AddReference();
    return QelCurveNodeHandle(node);
}

void QelCurveNodeHandle::ApplyTimeWarp(QelAnimCurveNode* curveNode, QelIdMap* timeWarpSet)
{
    if (!mNode || !curveNode || !timeWarpSet) return;
    QelAnimCurve* curve = curveNode->GetSourceObject<QelAnimCurve>(0);
    QelAnimLayer* layer = curveNode->GetDestinationObject<QelAnimLayer>(0);
    QelAnimStack* stack = layer ? layer->GetDestinationObject<QelAnimStack>(0) : nullptr;
    QelScene* scene = curveNode->GetScene();
    QelIdMap* table = curve && stack && scene ? scene->GetTakeTimeWarpSet(stack->GetName()) : nullptr;
    if (!table) return;
    for (int i = 0; i < table->GetCount(); ++i) {
        uint64_t key = 0;
        if (table->GetAt(i, &key) != curve) continue;
        mNode->SetTimeWarp(static_cast<ZFCurveNode*>(timeWarpSet->Find(key)));
        return;
    }
}

QelTimeWarpScope::QelTimeWarpScope(QelIdMap* table) : mPrevious(ZFCurveNode::SetTimeWarpTable(table)) {}
QelTimeWarpScope::~QelTimeWarpScope() { ZFCurveNode::SetTimeWarpTable(mPrevious); }
