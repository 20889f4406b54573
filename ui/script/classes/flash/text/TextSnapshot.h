// flash.text.TextSnapshot: the static text of a display-object container, searchable and
// selectable by character index. A snapshot a script makes with new stays empty; a container's
// textSnapshot fills one with the static text it holds directly.
#pragma once

#include "ui/player/StaticTextSnapshotData.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {

class DisplayObjContainer;
class ScriptObject;

namespace instance {

class TextSnapshot : public Object {
public:
    TextSnapshot(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}

    StaticTextSnapshotData Data;
};

} // namespace instance

struct TextSnapshotClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.text.TextSnapshot";
};

// Adds the static text characters among the container's children, in display-list order, to a
// TextSnapshot object (nothing for another object).
void FillTextSnapshot(ScriptObject* snapshot, DisplayObjContainer* container);

} // namespace Vantorium::Wqo
