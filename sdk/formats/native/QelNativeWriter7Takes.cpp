// The animation records of version-7 files (stacks, layers, curve nodes, curves) and the takes
// section that lists every stack as a take with its spans.
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelScene.h"

namespace {

// The scene thumbnail of the document's information, null when there is none.
QelThumbnail* SceneThumbnailOf(const QelDocument* document)
{
    const QelDocumentInfo* info = document ? document->GetDocumentInfo() : nullptr;
    return info ? info->GetSceneThumbnail() : nullptr;
}

// The span covered by the stack's curve nodes; false when the stack has no curve node at all.
bool StackInterval(const QelAnimStack* stack, QelTimeSpan& span)
{
    bool animated = false;
    for (int l = 0; l < stack->GetLayerCount(); ++l) {
        const QelAnimLayer* layer = stack->GetLayer(l);
        if (!layer) continue;
        const int count = layer->GetSourceObjectCount<QelAnimCurveNode>();
        for (int n = 0; n < count; ++n) {
            animated = true;
            if (const QelAnimCurveNode* node = layer->GetSourceObject<QelAnimCurveNode>(n))
                node->GetAnimationInterval(span);
        }
    }
    return animated;
}

// "Take" names for the file: blanks and tabs become "_".
QelString TakeFileName(const char* name)
{
    QelString text(name);
    text.ReplaceChar(' ', '_');
    text.ReplaceChar('\t', '_');
    text += ".tak";
    return text;
}

} // namespace

bool QelNativeWriter7Impl::WriteAnimationCurveNodeObject(QelObject* node)
{
    return WriteGenericRecord(node);
}

bool QelNativeWriter7Impl::WriteAnimationLayerObject(QelObject* layer) { return WriteGenericRecord(layer); }

bool QelNativeWriter7Impl::WriteAnimationStackObject(QelObject* stack)
{
    const QelString subType = stack->GetTypeName();
    WriteObjectHeader(stack, "AnimationStack", subType);
    mFile->BeginWriteBlock();
    StepAndWriteObjectProperties(stack);
    if (mScene == mDocument) WriteThumbnailRecord(SceneThumbnailOf(mScene));
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteAnimationCurveObject(QelObject* object)
{
    auto* curve = static_cast<QelAnimCurve*>(object);
    if (curve->KeyGetCount() == 0) return true;
    const QelString subType = curve->GetTypeName();
    WriteObjectHeader(curve, "AnimationCurve", subType);
    mFile->BeginWriteBlock();
    StepAndWriteObjectProperties(curve);
    if (mWriter->GetTargetVersion() == 201100) {
        // The 4007 layout knows no keys whose tangents are both automatic kinds at once: such keys are
        // written as user tangents with the slopes the curve has there, through a copy.
        constexpr uint32_t kBoth = 0x2000 | 0x4000;
        bool convert = false;
        for (int k = 0; k < curve->KeyGetCount() && !convert; ++k)
            convert = (curve->KeyGetTangentMode(k, true) & kBoth) == kBoth;
        QelAnimCurve* copy = convert ? QelAnimCurveZFCurve::Create(mManager, curve->GetName()) : nullptr;
        if (copy) {
            copy->CopyFrom(*curve, true);
            for (int k = 0; k < copy->KeyGetCount(); ++k) {
                if ((copy->KeyGetTangentMode(k, true) & kBoth) != kBoth) continue;
                const QelTime time = copy->KeyGetTime(k);
                copy->KeySetTangentMode(k, 0x400);
                copy->KeySetLeftSlope(k, curve->EvaluateSlopeLeft(time));
                copy->KeySetRightSlope(k, curve->EvaluateSlopeRight(time));
            }
            copy->StoreRecord(mFile, true);
            copy->Destroy(true);
        } else {
            curve->StoreRecord(mFile, true);
        }
    } else {
        curve->StoreRecord(mFile, false);
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

void QelNativeWriter7Impl::WriteTakesSection(QelDocument* document)
{
    QelScene* scene = QelCast<QelScene>(document);
    if (!scene) return;
    mFile->WriteComment("Takes section");
    mFile->WriteComment("----------------------------------------------------");
    mFile->WriteComment("");
    mFile->BeginWriteField("Takes");
    mFile->BeginWriteBlock();
    mFile->WriteStringField("Current", scene->ActiveAnimStackName.Get<QelString>());
    QelThumbnail* thumbnail = SceneThumbnailOf(scene);
    const int count = scene->GetSourceObjectCount<QelAnimStack>();
    for (int i = 0; i < count; ++i) {
        QelAnimStack* stack = scene->GetSourceObject<QelAnimStack>(i);
        if (!stack || QelString(stack->GetName()) == "Default") continue;
        QelTimeSpan span{QelTime(QelTime::kInfinite), QelTime(QelTime::kMinusInfinite)};
        if (!StackInterval(stack, span)) {
            const QelGlobalSettings* settings = scene->GetGlobalSettings();
            if (settings) span = settings->GetTimeSpan();
        }
        if (span.GetStop() < span.GetStart()) {
            QelTime second;
            second.SetTime(0, 0, 1, 0);
            span.Set(QelTime(0), second);
        }
        mFile->BeginWriteField("Take");
        mFile->WriteString(stack->GetName());
        mFile->BeginWriteBlock();
        mFile->WriteStringField("FileName", TakeFileName(stack->GetName()));
        const bool ownLocal = !stack->LocalStart.HasDefaultValue() || !stack->LocalStop.HasDefaultValue();
        mFile->WriteTimeSpanField("LocalTime", ownLocal ? stack->GetLocalTimeSpan() : span);
        const bool ownReference =
            !stack->ReferenceStart.HasDefaultValue() || !stack->ReferenceStop.HasDefaultValue();
        mFile->WriteTimeSpanField("ReferenceTime", ownReference ? stack->GetReferenceTimeSpan() : span);
        const QelString description = stack->Description.Get<QelString>();
        if (!description.IsEmpty()) mFile->WriteStringField("Comments", description);
        if (thumbnail) WriteThumbnailRecord(thumbnail);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}
