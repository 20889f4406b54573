// QelAnimStack: one take of a scene's animation. Its members are its animation layers, in
// connection order; layer 0 is the base layer. It carries a description, the local time span (the
// take's range, into which the evaluators clamp times) and the reference time span (kept for the
// files). A scene holds its stacks as members and evaluates through its current one; a stack that
// goes makes its scene forget it as current stack.
#pragma once

#include "sdk/core/QelTimeSpan.h"
#include "sdk/object/QelCollection.h"

class QelAnimEvaluator;
class QelAnimLayer;
class QelTakeInfo;

class QelAnimStack : public QelCollection {
public:
    static QelClassId ClassId;

    static QelAnimStack* Create(QelManager* manager, const char* name);
    // Connected to the container (a scene); null without container or manager.
    static QelAnimStack* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;
    void Destruct(bool recursive) override;
    // A layer joining or leaving is an edit of the animation (QelAnimCountEdit).
    bool ConnectNotify(const QelConnectEvent& event) override;

    // Description from the take ("" without one), the four times 0, then the take's spans.
    void Reset(const QelTakeInfo* take = nullptr);

    QelTimeSpan GetLocalTimeSpan() const;
    // Writes start, then stop; the answer is that of the second write.
    bool SetLocalTimeSpan(const QelTimeSpan& span);
    QelTimeSpan GetReferenceTimeSpan() const;
    bool SetReferenceTimeSpan(const QelTimeSpan& span);

    int GetLayerCount() const;
    // Null when the index is out of range.
    QelAnimLayer* GetLayer(int index) const;

    // Makes the base layer alone produce what all layers produce together: every property
    // animated outside the base layer is sampled through the evaluator at start, start + period,
    // ... until stop + period is reached, gets a new curve node in the base layer keyed with the
    // samples, and loses its former curve nodes; every other layer goes. When the range differs
    // from the local span, the local span becomes the union of the base layer's curve intervals.
    // False (nothing changed) with exactly one layer, without evaluator, outside any scene, for a
    // period that is not positive, when nothing is animated or when memory runs out.
    bool BakeLayers(QelAnimEvaluator* evaluator, QelTime start, QelTime stop, QelTime period);

    QelProperty Description;    // "ZString"
    QelProperty LocalStart;     // "Time"
    QelProperty LocalStop;      // "Time"
    QelProperty ReferenceStart; // "Time"
    QelProperty ReferenceStop;  // "Time"

protected:
    QelAnimStack(QelManager* manager, const char* name) : QelCollection(manager, name) {}
    ~QelAnimStack() override = default;
};
