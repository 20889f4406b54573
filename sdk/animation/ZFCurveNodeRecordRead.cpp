// Reading curve-node trees from the "Channel" records of older native files: children matched by
// name or transform type, curves read through the curve record, layers nested as "LayerChannel"
// records, time warps resolved through the process-wide time-warp table, and the layer-type
// corrections of older writers.
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/animation/ZFCurveNodeWalk.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelStatus.h"

#include <cstring>

namespace {

// Installed by a native read or write while it handles channels; not owned. Per thread, so reads
// and writes running on other threads never see each other's table.
thread_local QelIdMap* gChanReadTimeWarpTable = nullptr;

constexpr size_t kChanReadNameBufferSize = 1024;

bool ChanReadIs(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The transform type a one-letter short name stands for, or null.
const ZFCurveNodeType* ChanReadShortNameType(const char* name)
{
    if (ChanReadIs(name, "R")) return kZFTypeLclRotation;
    if (ChanReadIs(name, "S")) return kZFTypeLclScaling;
    if (ChanReadIs(name, "T")) return kZFTypeLclTranslation;
    return nullptr;
}

// The parent's child that a record name designates: by short name and type, by name, or by the
// name cut before a bracketed suffix (with at most two blanks before the bracket).
ZFCurveNode* ChanReadFindChannel(ZFCurveNode* parent, const char* name)
{
    if (const ZFCurveNodeType* type = ChanReadShortNameType(name))
        if (ZFCurveNode* child = parent->FindByType(type)) return child;
    if (ZFCurveNode* child = parent->Get(parent->Find(name))) return child;
    const size_t length = std::strlen(name);
    const char* bracket = std::strchr(name, '(');
    if (length >= kChanReadNameBufferSize || !bracket) return nullptr;
    char shortened[kChanReadNameBufferSize];
    size_t cut = size_t(bracket - name);
    for (int blanks = 0; blanks < 2 && cut > 0 && name[cut - 1] == ' '; ++blanks) --cut;
    std::memcpy(shortened, name, cut);
    shortened[cut] = '\0';
    return parent->Get(parent->Find(shortened));
}

void ChanReadMarkDamaged(QelStatus* status, const char* what)
{
    if (status && status->IsSuccess()) status->SetCode(kQelStatusInvalidFile, "Corrupted animation channel: %s", what);
}

} // namespace

// ---- Time-warp table ------------------------------------------------------------------------------------

QelIdMap* ZFCurveNode::SetTimeWarpTable(QelIdMap* table)
{
    QelIdMap* previous = gChanReadTimeWarpTable;
    gChanReadTimeWarpTable = table;
    return previous;
}

ZFCurveNode* ZFCurveNode::FindTimeWarp(int id)
{
    if (!gChanReadTimeWarpTable) return nullptr;
    for (int i = 0; i < gChanReadTimeWarpTable->GetCount(); ++i) {
        uint64_t key = 0;
        void* node = gChanReadTimeWarpTable->GetAt(i, &key);
        if (int32_t(uint32_t(key & 0xFFFFFFFFu)) == id) return static_cast<ZFCurveNode*>(node);
    }
    return nullptr;
}

bool ZFCurveNode::GetTimeWarpId(int& id, const ZFCurveNode* node)
{
    if (!gChanReadTimeWarpTable || !node) return false;
    for (int i = 0; i < gChanReadTimeWarpTable->GetCount(); ++i) {
        uint64_t key = 0;
        if (gChanReadTimeWarpTable->GetAt(i, &key) != node) continue;
        id = int32_t(uint32_t(key & 0xFFFFFFFFu));
        return true;
    }
    return false;
}

// ---- Reading ------------------------------------------------------------------------------------------------

ZFCurveNode* ZFCurveNode::ReadNewChannel(QelNativeFile* file, bool defaultsOnly, bool readColor, QelStatus* status)
{
    return ReadChannel(file, nullptr, defaultsOnly, true, readColor, status);
}

ZFCurveNode* ZFCurveNode::ReadChannel(QelNativeFile* file, ZFCurveNode* parent, bool defaultsOnly, bool createMissing,
                                      bool readColor, QelStatus* status)
{
    if (!file) return nullptr;
    // A record that fills nothing is skipped: the next one is read in its place, without colours.
    for (;;) {
        if (!file->BeginReadField("Channel")) return nullptr;
        const QelString name(file->ReadString());
        ZFCurveNode* node = parent ? ChanReadFindChannel(parent, name.Buffer()) : nullptr;
        if (!node) {
            if ((parent && parent->GetCurve()) || !createMissing) {
                file->EndReadField();
                readColor = false;
                continue;
            }
            node = Create(name.Buffer(), nullptr, kLayerNone, 0);
            if (!node) {
                file->EndReadField();
                if (status) status->SetCode(kQelStatusInsufficientMemory);
                return nullptr;
            }
            if (parent && parent->Add(node) < 0) {
                Destroy(node);
                file->EndReadField();
                return nullptr;
            }
        }
        ReadContent(node, file, defaultsOnly, createMissing, readColor, status);
        file->EndReadField();
        // A layer's channel belongs to the base tree's channel of the same name.
        if (node->mLayerId >= 1 && parent && parent->mOwner) {
            ZFCurveNode* owner = parent->mOwner;
            if (ZFCurveNode* base = owner->Get(owner->Find(node->GetName()))) {
                node->mOwner = base;
                node->SetNameRecord(base->mNameRecord);
            }
        }
        return node;
    }
}

bool ZFCurveNode::ReadChannelInto(ZFCurveNode* node, QelNativeFile* file, bool defaultsOnly, bool createMissing,
                                  bool readColor, QelStatus* status)
{
    if (!node || !file || !file->BeginReadField("Channel")) return false;
    const char* name = file->ReadString();
    if (node->mNameRecord) {
        node->mNameRecord->mName = name;
        node->mNameRecord->mUserName = name;
    }
    ReadContent(node, file, defaultsOnly, createMissing, readColor, status);
    file->EndReadField();
    return true;
}

bool ZFCurveNode::ReadUserName(ZFCurveNode* node, QelNativeFile* file)
{
    if (!node || !file) return true;
    QelString userName;
    file->ReadStringField("UserName", userName, "");
    if (!userName.IsEmpty()) node->SetUserName(userName.Buffer());
    return true;
}

bool ZFCurveNode::ReadContent(ZFCurveNode* node, QelNativeFile* file, bool defaultsOnly, bool createMissing,
                              bool readColor, QelStatus* status)
{
    if (!node || !file || !file->BeginReadBlock()) return true;
    ReadUserName(node, file);
    if (node->mCurve) {
        ZFCurve::ReadOrCreateFromRecord(file, node->mCurve, defaultsOnly, readColor, status);
    } else if (ZFCurve* curve = ZFCurve::CreateFromRecord(file, defaultsOnly, readColor, status)) {
        if (node->GetCount() > 0) ZFCurve::Destroy(curve);
        else node->SetCurve(curve, true);
    }
    node->ReadLayerFields(file);
    while (ReadChannel(file, node, defaultsOnly, createMissing, readColor, status)) {
    }
    ReadLayerChannel(file, node, defaultsOnly, status);
    node->ReadTimeWarpId(file);
    file->EndReadBlock();
    node->CorrectLayerType(file);
    return true;
}

bool ZFCurveNode::ReadLayerInfo(ZFCurveNode* node, QelNativeFile* file, bool defaultsOnly, QelStatus* status)
{
    if (!node || !file) return true;
    node->ReadLayerFields(file);
    ReadLayerChannel(file, node, defaultsOnly, status);
    node->ReadTimeWarpId(file);
    node->CorrectLayerType(file);
    return true;
}

ZFCurveNode* ZFCurveNode::ReadLayerChannel(QelNativeFile* file, ZFCurveNode* node, bool defaultsOnly,
                                           QelStatus* status)
{
    if (!file || !node || !file->BeginReadField("LayerChannel")) return nullptr;
    ZFCurveNode* layer = Instance(node);
    if (!layer) {
        file->EndReadField();
        return nullptr;
    }
    node->SetNextLayer(layer, true);
    layer->mOwner = node->mOwner;
    ReadContent(layer, file, defaultsOnly, true, false, status);
    file->EndReadField();
    // Layer ids grow along a chain; a layer that breaks the order goes, with what it nests.
    if (layer->mLayerId <= node->mLayerId) {
        node->SetNextLayer(nullptr, true);
        ChanReadMarkDamaged(status, "layer ids out of order");
        return nullptr;
    }
    return layer;
}

void ZFCurveNode::ReadLayerFields(QelNativeFile* file)
{
    mLayerId = file->ReadIntField("LayerID", 0);
    SetLayerType(file->ReadIntField("LayerType", 0), nullptr);
}

void ZFCurveNode::ReadTimeWarpId(QelNativeFile* file)
{
    const int id = file->ReadIntField("TimeWarpID", 0);
    if (id == 0) return;
    ZFCurveNode* warp = FindTimeWarp(id);
    if (!warp) return;
    const char* name = GetName();
    const bool channel = ChanReadIs(name, "X") || ChanReadIs(name, "Y") || ChanReadIs(name, "Z");
    ZFCurveNode* target = mParent && mLayerId == 0 && channel ? mParent : this;
    target->SetTimeWarp(warp);
}

void ZFCurveNode::CorrectLayerType(QelNativeFile* file)
{
    const ZFCurveNodeType* type = GetType();
    const char* name = GetName();
    if (type == kZFTypeLclRotation || ChanReadIs(name, "R")) {
        if (mChildren.GetCount() == 3) mLayerType = kLayerRotation;
        else if (mLayerType == kLayerRotation) mLayerType = kLayerNone;
    }
    if (type == kZFTypeLclTranslation || ChanReadIs(name, "T") || std::strstr(name, "Translation")) mLayerType = kLayerAdditive;
    if (type == kZFTypeLclScaling || ChanReadIs(name, "S") || std::strstr(name, "Scaling")) mLayerType = kLayerMultiplicative;
    if (file->GetCurrentSectionVersion() == 4000 && mLayerType != kLayerNone) {
        struct Letter {
            const char* letter;
            const ZFCurveNodeType* type;
        };
        for (const Letter& l : {Letter{"R", kZFTypeLclRotation}, Letter{"T", kZFTypeLclTranslation},
                                Letter{"S", kZFTypeLclScaling}})
            if (type == l.type && std::strstr(name, l.letter) && !ChanReadIs(name, l.letter)) mLayerType = kLayerNone;
    }
}
