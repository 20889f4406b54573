// flash.text.StaticText: the script face of a static text object the player placed; its text is
// read through a snapshot of that one object, line ends included. Scripts cannot make one.
#include "ui/player/ASStringManager.h"
#include "ui/player/StaticTextCharacter.h"
#include "ui/player/StaticTextSnapshotData.h"
#include "ui/script/classes/flash/display/DisplayObject.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/text/TextClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class StaticText : public DisplayObject {
public:
    StaticText(ScriptCycleCollector* collector, ScriptTraits* traits) : DisplayObject(collector, traits) {}
};

} // namespace instance

namespace StaticTextMembers {

void TextGet(ORV_EVENT_THUNK_ARGS)
{
    auto* self = NativeThis<instance::StaticText>(vm, thisValue);
    DisplayObjectBase* d = self ? self->GetDisplayObject() : nullptr;
    if (!self) return;
    String text;
    if (d && d->GetObjectType() == DisplayObjectBase::Type_StaticText) {
        StaticTextSnapshotData snapshot;
        snapshot.Add(static_cast<StaticTextCharacter*>(d));
        text = snapshot.GetText(0, snapshot.GetCharCount(), true);
    }
    ASStringNode* node = vm.GetStringManager().CreateStringNode(text.ToCStr(), text.GetSize());
    if (!node) return result.SetNull();
    result.AssignStringNode(node);
    node->Release();
}

constexpr MethodThunkEntry Methods[] = {
    {TextGet, nullptr, "text", nullptr, RowGetter},
};

} // namespace StaticTextMembers

const ClassTypeDesc StaticTextClass::TypeDesc{FinalClass, "StaticText", "flash.text", &DisplayObjectClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
ORV_DISPLAY_REGISTRATION(StaticTextClass, instance::StaticText, instance::DisplayObject::Type_DisplayObject,
                         StaticTextMembers::Methods);

} // namespace Vantorium::Wqo
