#include "ui/script/classes/flash/text/TextSnapshot.h"

#include "ui/player/ASStringManager.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/StaticTextCharacter.h"
#include "ui/render/text/Font.h"
#include "ui/script/Multiname.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/ArrayClass.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <cstring>
#include <iterator>

namespace Vantorium::Wqo {

void FillTextSnapshot(ScriptObject* snapshot, DisplayObjContainer* container)
{
    auto* s = dynamic_cast<instance::TextSnapshot*>(snapshot);
    if (!s || !container) return;
    const DisplayList& list = container->GetDisplayList();
    for (size_t i = 0; i < list.GetCount(); ++i)
        if (DisplayObject* child = list.GetAt(i); child && child->GetObjectType() == DisplayObjectBase::Type_StaticText)
            s->Data.Add(static_cast<StaticTextCharacter*>(child));
}

namespace TextSnapshotMembers {

using instance::TextSnapshot;

// A range (begin, end) covers begin .. end - 1, and at least the character at begin. A negative
// begin names no character.
bool Range(int32_t begin, int32_t end, uint64_t& from, uint64_t& to)
{
    if (begin < 0) return false;
    from = uint64_t(begin);
    to = begin < end ? uint64_t(end) : from + 1;
    return true;
}

bool IntArgs(unsigned argc, const ScriptValue* argv, int32_t& a, int32_t& b)
{
    return (argc < 1 || argv[0].ToInt32(a)) && (argc < 2 || argv[1].ToInt32(b));
}

void AssignKernelText(ScriptVM& vm, ScriptValue& result, const String& text)
{
    ASStringNode* node = vm.GetStringManager().CreateStringNode(text.ToCStr(), text.GetSize());
    if (!node) return result.SetNull();
    result.AssignStringNode(node);
    node->Release();
}

void CharCountGet(ORV_EVENT_THUNK_ARGS)
{
    if (TextSnapshot* s = NativeThis<TextSnapshot>(vm, thisValue)) result.SetInt32(int32_t(s->Data.GetCharCount()));
}
void FindText(ORV_EVENT_THUNK_ARGS)
{
    int32_t begin = 0;
    ASString text(vm.GetStringManager());
    if (argc > 0 && !argv[0].ToInt32(begin)) return;
    if (argc > 1 && !argv[1].IsNull() && !argv[1].ToString(text)) return;
    const bool caseSensitive = argc > 2 && argv[2].ToBoolean();
    TextSnapshot* s = NativeThis<TextSnapshot>(vm, thisValue);
    if (!s) return;
    result.SetInt32(begin < 0 ? -1 : int32_t(s->Data.FindText(uint64_t(begin), text.ToCStr(), caseSensitive)));
}
void GetSelected(ORV_EVENT_THUNK_ARGS)
{
    int32_t begin = 0, end = 0;
    if (!IntArgs(argc, argv, begin, end)) return;
    TextSnapshot* s = NativeThis<TextSnapshot>(vm, thisValue);
    if (!s) return;
    uint64_t from = 0, to = 0;
    result.SetBool(Range(begin, end, from, to) && s->Data.IsSelected(from, to));
}
void GetSelectedText(ORV_EVENT_THUNK_ARGS)
{
    const bool lineEnds = argc > 0 && argv[0].ToBoolean();
    if (TextSnapshot* s = NativeThis<TextSnapshot>(vm, thisValue))
        AssignKernelText(vm, result, s->Data.GetSelectedText(lineEnds));
}
void GetText(ORV_EVENT_THUNK_ARGS)
{
    int32_t begin = 0, end = 0;
    if (!IntArgs(argc, argv, begin, end)) return;
    const bool lineEnds = argc > 2 && argv[2].ToBoolean();
    TextSnapshot* s = NativeThis<TextSnapshot>(vm, thisValue);
    if (!s) return;
    uint64_t from = 0, to = 0;
    AssignKernelText(vm, result, Range(begin, end, from, to) ? s->Data.GetText(from, to, lineEnds) : String());
}

// Each visited glyph as a plain Object of eighteen properties, in order.
class RunInfoWriter : public SnapshotGlyphVisitor {
public:
    RunInfoWriter(ScriptVM& vm, instance::Array* list) : VM(vm), List(list) {}
    void Emit(const SnapshotGlyphInfo& info) override
    {
        ScriptObject* made = VM.MakeObject();
        if (!made) return;
        ScriptValue object;
        object.PickObject(made);
        ScriptValue v;
        v.SetUInt32(info.IndexInRun);
        Put(made, "indexInRun", v);
        v.SetBool(info.Selected);
        Put(made, "selected", v);
        const char* font = info.pFont ? info.pFont->GetName() : nullptr;
        ASStringNode* node = VM.GetStringManager().CreateStringNode(font ? font : "");
        if (node) {
            v.AssignStringNode(node);
            node->Release();
        } else {
            v.SetNull();
        }
        Put(made, "font", v);
        v.SetNumber(double(float(info.Color)));
        Put(made, "color", v);
        v.SetNumber(double(info.Height));
        Put(made, "height", v);
        const Render::Matrix2x4& m = info.Matrix;
        const float elements[] = {m.M[0][0], m.M[1][0], m.M[0][1], m.M[1][1], m.M[0][3], m.M[1][3]};
        static constexpr const char* MatrixNames[] = {"matrix_a", "matrix_b", "matrix_c", "matrix_d", "matrix_tx",
                                                      "matrix_ty"};
        for (size_t i = 0; i < std::size(elements); ++i) {
            v.SetNumber(double(elements[i] * 0.05f));
            Put(made, MatrixNames[i], v);
        }
        static constexpr const char* CornerNames[] = {"corner0x", "corner0y", "corner1x", "corner1y",
                                                      "corner2x", "corner2y", "corner3x", "corner3y"};
        for (size_t i = 0; i < std::size(CornerNames); ++i) {
            v.SetNumber(double(info.Corners[i] * 0.05f));
            Put(made, CornerNames[i], v);
        }
        List->Append(object);
    }

private:
    void Put(ScriptObject* object, const char* name, const ScriptValue& value)
    {
        ASStringNode* node = VM.GetStringManager().CreateConstStringNode(name);
        if (!node) return;
        ASString text(node);
        node->Release();
        object->SetProperty(Multiname(VM.GetPublicNamespace(), ScriptValue(text)), value);
    }
    ScriptVM& VM;
    instance::Array* List;
};

void GetTextRunInfo(ORV_EVENT_THUNK_ARGS)
{
    int32_t begin = 0, end = 0;
    if (!IntArgs(argc, argv, begin, end)) return;
    TextSnapshot* s = NativeThis<TextSnapshot>(vm, thisValue);
    if (!s) return;
    ScriptObject* made = vm.MakeArray();
    if (!made) return;
    ScriptValue list;
    list.PickObject(made);
    uint64_t from = 0, to = 0;
    if (Range(begin, end, from, to)) {
        RunInfoWriter writer(vm, static_cast<instance::Array*>(made));
        s->Data.GetTextRunInfo(from, to, &writer);
    }
    result.Pick(list);
}
void HitTestTextNearPos(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0, distance = 0;
    if ((argc > 0 && !argv[0].ToNumber(x)) || (argc > 1 && !argv[1].ToNumber(y)) ||
        (argc > 2 && !argv[2].ToNumber(distance)))
        return;
    if (TextSnapshot* s = NativeThis<TextSnapshot>(vm, thisValue))
        result.SetNumber(double(s->Data.HitTestTextNearPos(float(x * 20), float(y * 20), float(distance * 20))));
}
void SetSelectColor(ORV_EVENT_THUNK_ARGS)
{
    uint32_t rgb = 0xFFFF00;
    if (argc > 0 && !argv[0].ToUInt32(rgb)) return;
    if (TextSnapshot* s = NativeThis<TextSnapshot>(vm, thisValue)) s->Data.SetSelectColor(0xFF000000u | (rgb & 0xFFFFFFu));
}
void SetSelected(ORV_EVENT_THUNK_ARGS)
{
    int32_t begin = 0, end = 0;
    if (!IntArgs(argc, argv, begin, end)) return;
    const bool select = argc > 2 && argv[2].ToBoolean();
    TextSnapshot* s = NativeThis<TextSnapshot>(vm, thisValue);
    uint64_t from = 0, to = 0;
    if (s && Range(begin, end, from, to)) s->Data.SetSelected(from, to, select);
}

constexpr MethodThunkEntry Methods[] = {
    {CharCountGet, nullptr, "charCount", nullptr, RowGetter},
    {FindText, nullptr, "findText", nullptr, RowMethod(3, 3)},
    {GetSelected, nullptr, "getSelected", nullptr, RowMethod(2, 2)},
    {GetSelectedText, nullptr, "getSelectedText", nullptr, RowMethod(0, 1)},
    {GetText, nullptr, "getText", nullptr, RowMethod(2, 3)},
    {GetTextRunInfo, &ArrayClass::TypeDesc, "getTextRunInfo", nullptr, RowMethod(2, 2)},
    {HitTestTextNearPos, nullptr, "hitTestTextNearPos", nullptr, RowMethod(2, 3)},
    {SetSelectColor, nullptr, "setSelectColor", nullptr, RowMethod(0, 1)},
    {SetSelected, nullptr, "setSelected", nullptr, RowMethod(3, 3)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, TextSnapshotClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain, nullptr, 0, NativeInstanceTraits<TextSnapshot>::Make,
                                         sizeof(NativeInstanceTraits<TextSnapshot>));
}

} // namespace TextSnapshotMembers

const ClassTypeDesc TextSnapshotClass::TypeDesc{SealedClass, "TextSnapshot", "flash.text", &ObjectClass::TypeDesc,
                                                ClassTypeDesc::NoInterfaces};
const ClassRegistration TextSnapshotClass::Registration{&TypeDesc,
                                                        TextSnapshotMembers::Factory,
                                                        0,
                                                        0,
                                                        uint8_t(std::size(TextSnapshotMembers::Methods)),
                                                        0,
                                                        nullptr,
                                                        nullptr,
                                                        TextSnapshotMembers::Methods,
                                                        nullptr};

} // namespace Vantorium::Wqo
