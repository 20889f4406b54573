// Opens arbitrary bytes as a whole native file from memory (header, header extension, encryption,
// section table) and reads every section it lists: every field, every value as the type it claims
// (arrays of every element type included) and every nested block. In every block an animation
// curve record and "Channel" trees are read too, evaluated, and layered trees merged as the
// legacy readers do. Nothing may crash, hang or read out of bounds; texts must be terminated and
// arrays as long as their counts.
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelStatus.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Touches every element, so the address checker sees any short array.
template <typename T> void Touch(const T* values, int count)
{
    FuzzCheck(values != nullptr && count >= 0);
    volatile unsigned char sink = 0;
    for (int i = 0; i < count; ++i) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &values[i], sizeof(T));
        sink = sink ^ bytes[0];
    }
}

void ReadValues(QelNativeFile& file)
{
    while (file.GetRemainingValueCount() > 0) {
        int n = -1;
        size_t size = 0;
        switch (file.GetValueType()) {
        case 'C': file.ReadChar(); break;
        case 'Z': file.ReadUByte(); break;
        case 'Y': file.ReadShort(); break;
        case 'I': file.ReadUInt(); break;
        case 'L': file.ReadTime(); break;
        case 'F': file.ReadFloat(); break;
        case 'D': file.ReadDouble(); break;
        case 'S': FuzzCheck(std::strlen(file.ReadString()) < (size_t(1) << 32)); break;
        case 'R': {
            const auto* bytes = static_cast<const unsigned char*>(file.ReadBinaryBuffer(size));
            Touch(bytes ? bytes : reinterpret_cast<const unsigned char*>(""), bytes ? int(size) : 0);
            break;
        }
        case 'b': Touch(file.ReadArrayBool(n), n); break;
        case 'c': Touch(file.ReadArrayUChar(n), n); break;
        case 'h': Touch(file.ReadArrayShort(n), n); break;
        case 'i': Touch(file.ReadArrayInt(n), n); break;
        case 'f': Touch(file.ReadArrayFloat(n), n); break;
        case 'd': Touch(file.ReadArrayDouble(n), n); break;
        case 'l': Touch(file.ReadArrayLongLong(n), n); break;
        default: file.ReadInt(); break;
        }
        // An array that does not decode leaves the cursor on it.
        if (n == 0) file.ReadChar();
    }
}

// A curve record (the block holds "Default") and "Channel" trees of the current block.
void ReadAnimation(QelNativeFile& file)
{
    QelStatus status;
    if (ZFCurve* curve = ZFCurve::CreateFromRecord(&file, false, true, &status)) {
        FuzzCheck(curve->CheckStorage());
        for (int i = 1; i < curve->GetKeyCount(); ++i) FuzzCheck(curve->GetKeyTime(i) > curve->GetKeyTime(i - 1));
        for (int64_t t : {int64_t(0), QelTime::kTicksPerSecond, -QelTime::kTicksPerSecond}) curve->Evaluate(QelTime(t));
        ZFCurve::Destroy(curve);
    }
    while (ZFCurveNode* node = ZFCurveNode::ReadNewChannel(&file, false, true, &status)) {
        const int count = node->GetValueCount();
        double* values = static_cast<double*>(QelCalloc(size_t(count) + 1, sizeof(double)));
        FuzzCheck(values != nullptr);
        FuzzCheck(node->Evaluate(values, QelTime(0), nullptr, true) <= values + count);
        QelFree(values);
        // Layered trees are merged into their base layer over a short span of their keys.
        QelTime start, stop;
        node->GetKeyTimeSpan(start, stop);
        if (node->GetNextLayer() && start <= stop) {
            const QelTime period(1539538600);
            int64_t span = 0;
            const bool wide = __builtin_sub_overflow(stop.Get(), start.Get(), &span) || span > 64 * period.Get();
            const QelTime end(wide && start.Get() < QelTime::kInfinite - 64 * period.Get() ? start.Get() + 64 * period.Get()
                                                                                           : stop.Get());
            node->PlotLayers(nullptr, 0, ZFCurveNode::kPlotReplaceTarget, start, end, period, nullptr, nullptr, true,
                             nullptr);
        }
        ZFCurveNode::Destroy(node);
    }
}

void Walk(QelNativeFile& file)
{
    ReadAnimation(file);
    for (int i = 0; i < file.GetFieldCount(); ++i) {
        for (int j = 0; file.BeginReadFieldByIndex(i, j); ++j) {
            ReadValues(file);
            if (file.BeginReadBlock()) {
                Walk(file);
                file.EndReadBlock();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    void* block = QelMalloc(size ? size : 1);
    FuzzCheck(block != nullptr);
    if (size) std::memcpy(block, data, size);
    QelStatus status;
    ZFCurve::InitializePools();
    {
        QelNativeFile file(&status);
        QelFileHeaderInfo info;
        file.SetVersion7Mode(true);
        if (file.ProjectOpenMemory(block, size, nullptr, false, false, &info)) {
            for (int section = 0; section <= file.GetExtraSectionCount(); ++section) {
                if (!file.OpenSection(section)) continue;
                file.IsPasswordProtected();
                Walk(file);
                file.CloseSection();
            }
        } else {
            FuzzCheck(status.GetCode() != 0);
        }
    }
    ZFCurve::ReleasePools();
    QelFree(block);
    return 0;
}
