#include "sdk/scene/QelSortObjectsForDestruction.h"

#include "sdk/object/QelObject.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelPropertyConnection.h"

namespace {

// The root property, then every property below it in creation order that holds a connection
// record: the others have neither sources nor destinations to visit, count or cut.
QelProperty FirstProperty(const QelObject* object) { return object->GetRootProperty(); }

QelProperty NextProperty(const QelObject* object, const QelProperty& previous)
{
    return QelHandleNextConnectedDescendant(object->GetRootProperty().GetHandle(), previous.GetHandle());
}

int DestinationConnectionCount(const QelObject* object)
{
    int count = 0;
    for (QelProperty p = FirstProperty(object); p.IsValid(); p = NextProperty(object, p)) count += p.GetDstCount();
    return count;
}

// Removes the object from the waiting map and records it as emitted; false when it already was.
bool Emit(QelObject* object, QelDestructionWaitingMap& waiting, QelDestructionEmittedSet& emitted,
          QelArray<QelObject*>& output)
{
    waiting.RemoveKey(object);
    if (!emitted.Insert(object).inserted) return false;
    output.Add(object);
    return true;
}

// Cuts, from the last to the first, the destination connections of every property of the object
// whose destination owner is (or is not) emitted.
void CutDestinations(QelObject* object, const QelDestructionEmittedSet& emitted, bool cutEmitted)
{
    for (QelProperty p = FirstProperty(object); p.IsValid(); p = NextProperty(object, p)) {
        for (int i = p.GetDstCount() - 1; i >= 0; --i) {
            const QelProperty destination = p.GetDst(i);
            const bool isEmitted = emitted.Find(destination.GetOwner()) != nullptr;
            if (isEmitted == cutEmitted) p.DisconnectDestinationProperty(destination);
        }
    }
}

struct VisitFrame {
    QelObject* object;
    QelProperty property; // the property whose sources are being walked
    int source;           // the next source connection of it
};

} // namespace

void QelVisitForDestruction(QelObject* object, QelDestructionWaitingMap& waiting, QelDestructionEmittedSet& emitted,
                            QelArray<QelObject*>& output)
{
    if (!object || !Emit(object, waiting, emitted, output)) return;
    QelArray<VisitFrame> stack;
    stack.Add({object, FirstProperty(object), 0});
    while (stack.GetCount() > 0) {
        VisitFrame& frame = stack[stack.GetCount() - 1];
        if (!frame.property.IsValid()) {
            stack.RemoveLast();
            continue;
        }
        if (frame.source >= frame.property.GetSrcCount()) {
            frame.property = NextProperty(frame.object, frame.property);
            frame.source = 0;
            continue;
        }
        QelObject* source = frame.property.GetSrc(frame.source++).GetOwner();
        // An object already emitted is not waiting for anything any more.
        if (!source || emitted.Find(source)) continue;
        QelDestructionWaitingMap::Node* entry = waiting.Find(source);
        if (!entry) entry = waiting.Insert(source, DestinationConnectionCount(source)).node;
        if (!entry) continue; // out of memory: the object stays out of the order
        if (--entry->value > 0) continue;
        if (Emit(source, waiting, emitted, output)) stack.Add({source, FirstProperty(source), 0});
    }
}

void QelSortObjectsForDestruction(QelObject* start, QelArray<QelObject*>& output)
{
    if (!start) return;
    QelArray<QelObject*> startList;
    startList.Add(start);
    const QelProperty& root = start->GetRootProperty();
    const int sourceCount = root.GetSourceObjectCount();
    for (int i = 0; i < sourceCount; ++i)
        if (QelObject* source = root.GetSourceObject(i)) startList.Add(source);

    QelDestructionWaitingMap waiting;
    QelDestructionEmittedSet emitted;
    for (int i = 0; i < startList.GetCount(); ++i) QelVisitForDestruction(startList[i], waiting, emitted, output);

    // What stays alive lets go of what goes, and what goes lets go of what stays waiting.
    for (int i = 0; i < startList.GetCount(); ++i) CutDestinations(startList[i], emitted, false);
    for (QelDestructionWaitingMap::Node* n = waiting.First(); n; n = QelDestructionWaitingMap::Next(n))
        CutDestinations(n->key, emitted, true);
}
