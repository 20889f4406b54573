#include "sdk/formats/motion/QelMotionExportRange.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cmath>
#include <cstdint>
#include <vector>

QelAnimLayer* QelMotionExportRange::TakeLayer(QelScene* scene)
{
    if (!scene) return nullptr;
    QelAnimStack* stack = scene->FindAnimStack(scene->ActiveAnimStackName.GetString().Buffer());
    if (!stack) stack = scene->GetCurrentAnimationStack();
    return stack ? stack->GetLayer(0) : nullptr;
}

QelMotionExportRange QelMotionExportRange::Find(QelIOSettings* settings, QelScene* scene, QelNode* root)
{
    QelMotionExportRange range;
    if (settings) {
        range.count = settings->GetIntProp(QelMotionOptions::kExportFrameCount, 0);
        range.start = settings->GetTimeProp(QelMotionOptions::kExportStart, QelTime());
        range.period = settings->GetMotionFramePeriod(settings->GetExportMotionSettings());
    } else {
        range.period.SetTime(0, 0, 0, 1, 0, QelTimeMode::Default);
    }
    if (range.count > 0) {
        if (range.count > kMaxFrames) range.count = kMaxFrames;
        return range;
    }
    // The take's keys on the transforms of the nodes written.
    range.fromTake = true;
    QelAnimLayer* layer = TakeLayer(scene);
    int64_t first = 0;
    int64_t last = 0;
    int64_t spacing = 0;
    bool keyed = false;
    std::vector<QelNode*> pending;
    if (root && layer) pending.push_back(root);
    while (!pending.empty()) {
        QelNode* node = pending.back();
        pending.pop_back();
        for (QelProperty* property : {&node->LclTranslation, &node->LclRotation, &node->LclScaling})
            for (const char* channel : {"X", "Y", "Z"}) {
                QelAnimCurve* curve = property->GetCurve(layer, property->GetName(), channel, false);
                const int keys = curve ? curve->KeyGetCount() : 0;
                for (int k = 0; k < keys; ++k) {
                    const int64_t time = curve->KeyGetTime(k).Get();
                    if (!keyed || time < first) first = time;
                    if (!keyed || time > last) last = time;
                    keyed = true;
                    if (k == 0) continue;
                    const int64_t step = time - curve->KeyGetTime(k - 1).Get();
                    if (step > 0 && (spacing == 0 || step < spacing)) spacing = step;
                }
            }
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (QelNode* child = node->GetChild(i)) pending.push_back(child);
    }
    if (!keyed) {
        // A still skeleton is one frame of its pose.
        range.count = 1;
        return range;
    }
    if (spacing > 0) range.period = QelTime(spacing);
    range.start = QelTime(first);
    const double frames = range.period.Get() > 0 ? double(last - first) / double(range.period.Get()) : 0.0;
    range.count = frames + 1.0 >= double(kMaxFrames) ? kMaxFrames : int(std::llround(frames)) + 1;
    return range;
}
