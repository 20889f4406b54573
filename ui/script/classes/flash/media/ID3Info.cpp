// flash.media.ID3Info: the tags of a sound file, seven texts that start empty; the class is
// dynamic, so an object also takes further properties. No file is ever read into it.
#include "ui/script/classes/Object.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/media/MediaClasses.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace ID3InfoMembers {

// The slots hold string nodes directly: a script may store null in one, which reads back as null.
class Instance : public instance::Object {
public:
    Instance(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits)
    {
        ASStringNode* empty = collector->GetVM()->GetStringManager().GetEmptyStringNode();
        for (ASStringNode** field : Fields()) {
            *field = empty;
            empty->AddRef();
        }
    }
    ~Instance() override
    {
        auto fields = Fields();
        for (auto it = fields.rbegin(); it != fields.rend(); ++it)
            if (**it) (**it)->Release();
    }

    ASStringNode* Album = nullptr;
    ASStringNode* Artist = nullptr;
    ASStringNode* Comment = nullptr;
    ASStringNode* Genre = nullptr;
    ASStringNode* SongName = nullptr;
    ASStringNode* Track = nullptr;
    ASStringNode* Year = nullptr;

private:
    std::array<ASStringNode**, 7> Fields() { return {&Album, &Artist, &Comment, &Genre, &SongName, &Track, &Year}; }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Members[] = {
    {"album", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Instance, Album)), 0, SlotMemberEntry::Type_String, false)},
    {"artist", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Instance, Artist)), 0, SlotMemberEntry::Type_String, false)},
    {"comment", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Instance, Comment)), 0, SlotMemberEntry::Type_String, false)},
    {"genre", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Instance, Genre)), 0, SlotMemberEntry::Type_String, false)},
    {"songName", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Instance, SongName)), 0, SlotMemberEntry::Type_String, false)},
    {"track", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Instance, Track)), 0, SlotMemberEntry::Type_String, false)},
    {"year", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Instance, Year)), 0, SlotMemberEntry::Type_String, false)},
};
#pragma GCC diagnostic pop

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, ID3InfoClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain,
                                         nullptr, 0, NativeInstanceTraits<Instance>::Make,
                                         sizeof(NativeInstanceTraits<Instance>));
}

} // namespace ID3InfoMembers

const ClassTypeDesc ID3InfoClass::TypeDesc{FinalClass | ClassTypeDesc::Flag_Dynamic, "ID3Info", "flash.media",
                                           &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration ID3InfoClass::Registration{
    &TypeDesc, ID3InfoMembers::Factory, 0, 0, 0, uint8_t(std::size(ID3InfoMembers::Members)), nullptr, nullptr,
    nullptr,   ID3InfoMembers::Members};

} // namespace Vantorium::Wqo
