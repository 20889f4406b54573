// The host's way into a movie's scripts by dotted paths: resolving a path to a value, reading and
// writing variables (sticky ones wait for the object of their path), bulk array reads and writes,
// and calls with arguments built from a printf-like format.
#include "ui/kernel/UTF8Util.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/ASStringNode.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/Multiname.h"
#include "ui/script/OperandStack.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptMovieVM.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptTraits.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/classes/Array.h"

#include <cstring>

namespace Vantorium::Wqo {

namespace {

// A prefix of the path the walk skips: how many characters, and where the walk starts.
enum class Start { Root, Stage, None };

bool EndsToken(char c) { return c == '.' || c == 0; }

Start ReadPrefix(const char* path, size_t& skipped)
{
    skipped = 0;
    if (!*path) return Start::Root;
    if (std::strncmp(path, "_root", 5) == 0 && EndsToken(path[5])) skipped = 5;
    else if (std::strncmp(path, "root", 4) == 0 && EndsToken(path[4])) skipped = 4;
    else if (std::strncmp(path, "_level", 6) == 0 && path[6] && EndsToken(path[7])) skipped = 7;
    else if (std::strncmp(path, "stage", 5) == 0 && EndsToken(path[5])) {
        skipped = 5;
        return Start::Stage;
    } else return Start::None;
    return Start::Root;
}

bool IsArray(const ScriptValue& v)
{
    if (!v.IsObjectKind() || !v.GetObject()) return false;
    const ScriptTraits* traits = static_cast<ScriptObject*>(v.GetObject())->GetTraits();
    return traits && !traits->IsClassTraits() && traits->GetTypeNumber() == ScriptTraits::Type_Array;
}

} // namespace

bool ScriptMovieRoot::ResolvePath(const char* path, ScriptValue& out)
{
    out.SetUndefined();
    if (!path || !Init() || !pMovie) return false;
    ScriptVM& vm = *pVM;
    // The player's stage is the level-0 timeline; it is the root timeline as well, and answers to
    // the root timeline's name "root1" below the stage.
    Sprite* stage = pMovie->GetStage();
    ScriptObject* stageObject = stage ? GetScriptObject(stage) : nullptr;

    // A definition of the whole path as a qualified name comes first.
    if (*path && std::strchr(path, '.') == nullptr && std::strchr(path, ':') == nullptr) {
        ASString name(*GetStringManager());
        name = path;
        ScriptValue global = vm.GetGlobalValue();
        if (global.IsObjectKind() && global.GetObject()) {
            ScriptValue found;
            const ScriptValue nameValue(name);
            Multiname key(vm.GetPublicNamespace(), nameValue);
            auto* object = static_cast<ScriptObject*>(global.GetObject());
            if (object->HasProperty(key, false) && object->GetProperty(key, found) && !found.IsUndefined()) {
                out = std::move(found);
                return !vm.IsExceptionPending() || (vm.OutputPendingError(), false);
            }
            vm.ClearExceptionPending();
        }
    } else if (*path) {
        if (ScriptClass* c = vm.GetClassByName(path, std::strlen(path), nullptr)) {
            out.AssignObject(c);
            return true;
        }
        vm.ClearExceptionPending();
    }

    size_t skipped = 0;
    const Start start = ReadPrefix(path, skipped);
    const char* p = path + skipped;
    if (*p == '.') ++p;
    ScriptValue current;
    if (stageObject) current.AssignObject(stageObject);
    if (start == Start::Root && !stageObject) return false;

    while (*p) {
        const char* end = p;
        while (*end && *end != '.') ++end;
        const std::string tokenText(p, end);
        p = *end ? end + 1 : end;
        if (!current.IsObjectKind() || !current.GetObject()) {
            out.SetUndefined();
            WritePending();
            return false;
        }
        auto* object = static_cast<ScriptObject*>(current.GetObject());
        ASString token(*GetStringManager());
        token = tokenText.c_str();
        const ScriptValue tokenValue(token);
        Multiname key(vm.GetPublicNamespace(), tokenValue);
        ScriptValue next;
        bool found = object->HasProperty(key, true) && object->GetProperty(key, next);
        if (vm.IsExceptionPending()) found = false;
        if (!found) {
            const ScriptTraits* traits = object->GetTraits();
            const bool container = traits && !traits->IsClassTraits() &&
                                   traits->GetTypeNumber() >= TraitsType_ContainerFirst &&
                                   traits->GetTypeNumber() <= TraitsType_DisplayLast;
            if (container) {
                ScriptObject* child = FindChildScriptObject(object, tokenText.c_str());
                if (!child && object == stageObject && tokenText == "root1") child = stageObject;
                if (!child) {
                    WritePending();
                    return false;
                }
                next.AssignObject(child);
            } else {
                vm.ClearExceptionPending();
                next.SetUndefined();
            }
        }
        current = std::move(next);
        if (*p && !current.IsObjectKind()) {
            if (pMovie) {
                LogError("Token '%s' in path '%s' was not resolved to a valid Object! This may be caused by a "
                         "property that is not of Object type, or by using reserved words/properties for "
                         "MovieClip names in the display tree.",
                         tokenText.c_str(), path);
            }
            out.SetNull();
            return true;
        }
    }
    out = std::move(current);
    return true;
}

bool ScriptMovieRoot::GetVariable(ExternalValue& out, const char* path)
{
    out.Release();
    out.Type = ExternalValue::Type_Undefined;
    ScriptValue value;
    if (!ResolvePath(path, value)) return false;
    ToExternalValue(value, out);
    return true;
}

bool ScriptMovieRoot::IsAvailable(const char* path)
{
    ScriptValue value;
    return ResolvePath(path, value);
}

std::string ScriptMovieRoot::StickyPathOf(const ScriptValue& parent, const std::string& text) const
{
    DisplayObjectBase* display =
        parent.IsObjectKind() ? DisplayObjectOf(static_cast<ScriptObject*>(parent.GetObject())) : nullptr;
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(display);
    if (!peer) return text;
    String rest;
    peer->AppendPath(rest);
    return rest.IsEmpty() ? std::string("root") : "root." + std::string(rest.ToCStr());
}

bool ScriptMovieRoot::SetVariable(const char* path, const ExternalValue& value, uint32_t setType)
{
    if (!path) return false;
    const char* dot = std::strrchr(path, '.');
    const std::string parentPath = dot ? std::string(path, dot) : std::string("root");
    const std::string member = dot ? std::string(dot + 1) : std::string(path);
    ScriptValue parent;
    if (!ResolvePath(parentPath.c_str(), parent)) return false;
    ScriptValue converted;
    FromExternalValue(value, converted);
    bool ok = false;
    if (parent.IsObjectKind() && parent.GetObject()) {
        ASString name(*GetStringManager());
        name = member.c_str();
        const ScriptValue nameValue(name);
        Multiname key(pVM->GetPublicNamespace(), nameValue);
        ok = static_cast<ScriptObject*>(parent.GetObject())->SetProperty(key, converted) && !pVM->IsExceptionPending();
    }
    if (((!ok && setType != Set_Normal) || setType == Set_Permanent) && !member.empty()) {
        const std::string key = StickyPathOf(parent, parentPath);
        bool replaced = false;
        for (StickyVariable& v : StickyVars) {
            if (v.Path == key && v.Name == member) {
                v.Value = converted;
                v.Permanent = setType == Set_Permanent;
                replaced = true;
                break;
            }
        }
        if (!replaced) StickyVars.push_back({key, member, converted, setType == Set_Permanent});
    }
    WritePending();
    return ok;
}

void ScriptMovieRoot::ApplyStickyVariables(DisplayObjectBase* display)
{
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(display);
    ScriptObject* object = peer ? peer->GetScriptObject() : nullptr;
    if (!object || !pVM || StickyVars.empty()) return;
    const std::string path = StickyPathOf(ScriptValue(object), std::string());
    ScriptPtr<ScriptObject> keep(object);
    std::vector<StickyVariable> kept;
    kept.reserve(StickyVars.size());
    for (StickyVariable& v : StickyVars) {
        if (v.Path != path) {
            kept.push_back(std::move(v));
            continue;
        }
        ASString name(*GetStringManager());
        name = v.Name.c_str();
        const ScriptValue nameValue(name);
        Multiname key(pVM->GetPublicNamespace(), nameValue);
        object->SetProperty(key, v.Value);
        WritePending();
        if (v.Permanent) kept.push_back(std::move(v));
    }
    StickyVars = std::move(kept);
}

// Arrays ------------------------------------------------------------------------------------------

uint32_t ScriptMovieRoot::GetVariableArraySize(const char* path)
{
    ScriptValue value;
    if (!ResolvePath(path, value) || !IsArray(value)) return 0;
    return static_cast<instance::Array*>(value.GetObject())->GetLength();
}

bool ScriptMovieRoot::GetVariableArray(uint32_t type, const char* path, uint32_t first, void* data, uint32_t count)
{
    if (type > Array_Value || (count && !data)) return false;
    ScriptValue value;
    if (!ResolvePath(path, value) || !IsArray(value)) return false;
    ScriptPtr<ScriptObject> keep(static_cast<ScriptObject*>(value.GetObject()));
    auto* array = static_cast<instance::Array*>(value.GetObject());
    HeldStrings.clear();
    const uint32_t n = std::min<uint64_t>(count, array->GetLength());
    // Elements whose kind differs from the type are converted; what does not convert gives 0 or
    // a null pointer, never a payload read as the wrong kind.
    auto textOf = [&](const ScriptValue& e, bool& have) {
        ASString text(*GetStringManager());
        have = !e.IsUndefined() && !e.IsNull() && e.ToString(text) && !pVM->IsExceptionPending();
        pVM->ClearExceptionPending();
        return text;
    };
    std::vector<std::pair<bool, size_t>> wide; // for type 4: (has text, index into HeldStrings)
    for (uint32_t i = 0; i < n; ++i) {
        const ScriptValue& e = array->At(uint64_t(first) + i);
        switch (type) {
        case Array_Int: {
            int32_t v = 0;
            if (e.GetKind() == ScriptValue::Kind_Int) v = e.GetInt32();
            else if (!e.IsUndefined() && !e.IsObjectKind() && !e.ToInt32(v)) v = 0;
            pVM->ClearExceptionPending();
            static_cast<int32_t*>(data)[i] = v;
            break;
        }
        case Array_Double:
        case Array_Float: {
            double v = 0;
            if (e.GetKind() == ScriptValue::Kind_Number) v = e.GetNumber();
            else if (!e.IsUndefined() && !e.IsObjectKind() && !e.ToNumber(v)) v = 0;
            pVM->ClearExceptionPending();
            if (type == Array_Double) static_cast<double*>(data)[i] = v;
            else static_cast<float*>(data)[i] = float(v);
            break;
        }
        case Array_String: {
            bool have = false;
            ASString text = textOf(e, have);
            const char* pointer = nullptr;
            if (have) {
                HeldStrings.push_back(text);
                pointer = HeldStrings.back().ToCStr();
            }
            static_cast<const char**>(data)[i] = pointer;
            break;
        }
        case Array_StringW: {
            bool have = false;
            ASString text = textOf(e, have);
            HeldStrings.push_back(have ? text : ASString(*GetStringManager()));
            wide.push_back({have, HeldStrings.size() - 1});
            break;
        }
        default: {
            auto& slot = static_cast<ExternalValue*>(data)[i];
            slot.Release();
            slot.Type = ExternalValue::Type_Undefined;
            if (!e.IsUndefined()) ToExternalValue(e, slot);
            break;
        }
        }
    }
    if (type == Array_StringW) {
        size_t total = 0;
        for (const auto& [have, index] : wide) total += HeldStrings[index].GetSize() + 1;
        HeldWide.assign(total, 0);
        size_t at = 0;
        for (uint32_t i = 0; i < wide.size(); ++i) {
            const ASString& text = HeldStrings[wide[i].second];
            char16_t* start = HeldWide.data() + at;
            at += size_t(UTF8Util::DecodeString(start, text.ToCStr(), intptr_t(text.GetSize()))) + 1;
            static_cast<const char16_t**>(data)[i] = start;
        }
        HeldStrings.clear();
    }
    return true;
}

bool ScriptMovieRoot::SetVariableArray(uint32_t type, const char* path, uint32_t first, const void* data,
                                       uint32_t count, uint32_t setType)
{
    if (type > Array_Value || (count && !data) || uint64_t(first) + count > 0xFFFFFFFFu) return false;
    ScriptValue value;
    const bool exists = ResolvePath(path, value) && IsArray(value);
    if (!pVM) return false;
    ScriptPtr<ScriptObject> array;
    if (exists) array = ScriptPtr<ScriptObject>(static_cast<ScriptObject*>(value.GetObject()));
    else {
        array.Pick(pVM->MakeArray());
        if (!array) return false;
    }
    auto* storage = static_cast<instance::Array*>(array.Get());
    if (storage->GetLength() < uint64_t(first) + count && !storage->Resize(uint64_t(first) + count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        ScriptValue e;
        switch (type) {
        case Array_Int: e.SetInt32(static_cast<const int32_t*>(data)[i]); break;
        case Array_Double: e.SetNumber(static_cast<const double*>(data)[i]); break;
        case Array_Float: e.SetNumber(double(static_cast<const float*>(data)[i])); break;
        case Array_String: {
            const char* text = static_cast<const char* const*>(data)[i];
            ASString s(*GetStringManager());
            s = text ? text : "";
            e = ScriptValue(s);
            break;
        }
        case Array_StringW: {
            const char16_t* units = static_cast<const char16_t* const*>(data)[i];
            size_t length = 0;
            while (units && units[length]) ++length;
            ASStringNode* node = GetStringManager()->CreateStringNode(units ? units : u"", length);
            if (node) {
                e.AssignStringNode(node);
                node->Release();
            }
            break;
        }
        default: FromExternalValue(static_cast<const ExternalValue*>(data)[i], e); break;
        }
        if (!storage->Set(uint64_t(first) + i, e)) return false;
    }
    if (exists) return true;
    ExternalValue made;
    ToExternalValue(ScriptValue(array.Get()), made);
    const bool ok = SetVariable(path, made, setType);
    made.Release();
    return ok;
}

bool ScriptMovieRoot::SetVariableArraySize(const char* path, uint32_t count, uint32_t setType)
{
    ScriptValue value;
    if (ResolvePath(path, value) && IsArray(value)) {
        auto* array = static_cast<instance::Array*>(value.GetObject());
        return array->GetLength() == count || array->Resize(count);
    }
    if (!pVM) return false;
    ScriptPtr<ScriptObject> array;
    array.Pick(pVM->MakeArray());
    if (!array || !static_cast<instance::Array*>(array.Get())->Resize(count)) return false;
    ExternalValue made;
    ToExternalValue(ScriptValue(array.Get()), made);
    const bool ok = SetVariable(path, made, setType);
    made.Release();
    return ok;
}

// Calls -------------------------------------------------------------------------------------------

void ScriptMovieRoot::ParseArguments(std::vector<ScriptValue>& out, const char* path, const char* format,
                                     va_list args)
{
    out.clear();
    if (!format) return;
    const char* shownPath = path ? path : "";
    for (const char* f = format; *f;) {
        if (*f == ' ' || *f == '\t' || *f == ',') {
            ++f;
            continue;
        }
        if (*f != '%') {
            LogError("ParseArguments('%s','%s') - invalid char '%c'", shownPath, format, *f);
            ++f;
            continue;
        }
        const char c = f[1];
        ScriptValue v;
        f += c ? 2 : 1;
        switch (c) {
        case 'd': v.SetInt32(va_arg(args, int)); break;
        case 'b': v.SetBool(va_arg(args, int) != 0); break;
        case 'f': v.SetNumber(va_arg(args, double)); break;
        case 'u': break;
        case 'n': v.SetNull(); break;
        case 's': {
            const char* text = va_arg(args, const char*);
            ASString s(*GetStringManager());
            s = text ? text : "";
            v = ScriptValue(s);
            break;
        }
        case 'h':
            if (*f != 'f') {
                LogError("ParseArguments('%s','%s') - invalid format '%%h%c'", shownPath, format, *f);
                if (*f) ++f;
                continue;
            }
            ++f;
            v.SetNumber(va_arg(args, double));
            break;
        case 'l': {
            if (*f != 's') {
                LogError("ParseArguments('%s','%s') - invalid format '%%l%c'", shownPath, format, *f);
                if (*f) ++f;
                continue;
            }
            ++f;
            const char16_t* units = va_arg(args, const char16_t*);
            size_t length = 0;
            while (units && units[length]) ++length;
            ASStringNode* node = GetStringManager()->CreateStringNode(units ? units : u"", length);
            if (node) {
                v.AssignStringNode(node);
                node->Release();
            }
            break;
        }
        default: LogError("ParseArguments('%s','%s') - invalid format '%%%c'", shownPath, format, c); continue;
        }
        out.push_back(std::move(v));
    }
}

void ScriptMovieRoot::AddInvokeCallback(const ASString& name, const ScriptValue& value)
{
    for (auto& entry : InvokeCallbacks) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    InvokeCallbacks.emplace_back(name, value);
}

const ScriptValue* ScriptMovieRoot::FindInvokeCallback(const char* path) const
{
    if (!path || InvokeCallbacks.empty()) return nullptr;
    const size_t length = std::strlen(path);
    for (const auto& entry : InvokeCallbacks)
        if (entry.first.GetSize() == length && std::memcmp(entry.first.ToCStr(), path, length) == 0) return &entry.second;
    return nullptr;
}

bool ScriptMovieRoot::CallResolved(const char* path, ExternalValue* result, std::vector<ScriptValue>& args,
                                   bool writeErrors)
{
    ScriptValue callable;
    if (const ScriptValue* registered = FindInvokeCallback(path)) callable = *registered;
    else if (!ResolvePath(path, callable)) return false;
    ScriptValue answer;
    pVM->Execute(callable, ScriptValue::GetUndefined(), answer, unsigned(args.size()),
                 args.empty() ? nullptr : args.data());
    if (pVM->IsExceptionPending()) {
        if (writeErrors) WritePending();
        else pVM->ClearExceptionPending();
        return false;
    }
    if (result) {
        result->Release();
        ToExternalValue(answer, *result);
    }
    return true;
}

bool ScriptMovieRoot::Invoke(const char* path, ExternalValue* result, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool ok = InvokeArgs(path, result, format, args);
    va_end(args);
    return ok;
}

bool ScriptMovieRoot::Invoke(const char* path, ExternalValue* result, const ExternalValue* args, uint32_t count)
{
    if (!path || !Init() || (count && !args)) return false;
    std::vector<ScriptValue> values(count);
    for (uint32_t i = 0; i < count; ++i) FromExternalValue(args[i], values[i]);
    return CallResolved(path, result, values, true);
}

bool ScriptMovieRoot::InvokeArgs(const char* path, ExternalValue* result, const char* format, va_list args)
{
    if (!path || !Init()) return false;
    std::vector<ScriptValue> values;
    va_list copy;
    va_copy(copy, args);
    ParseArguments(values, path, format, copy);
    va_end(copy);
    return CallResolved(path, result, values, false);
}

// Values the host makes -------------------------------------------------------------------------

bool ScriptMovieRoot::CreateString(ExternalValue& out, const char* text)
{
    ASString value(*GetStringManager());
    value = text ? text : "";
    out.SetUndefined();
    ToExternalValue(ScriptValue(value), out);
    return true;
}

bool ScriptMovieRoot::CreateStringW(ExternalValue& out, const char16_t* text)
{
    size_t count = 0;
    if (text)
        while (text[count]) ++count;
    ASStringNode* node = GetStringManager()->CreateStringNode(text ? text : u"", count);
    if (!node) return false;
    ASString value(node);
    node->Release();
    out.SetUndefined();
    ToExternalValue(ScriptValue(value), out);
    return true;
}

bool ScriptMovieRoot::CreateObject(ExternalValue& out, const char* className, const ExternalValue* args, uint32_t count)
{
    out.SetUndefined();
    if (!pVM || (count && !args)) return false;
    std::vector<ScriptValue> values(count);
    for (uint32_t i = 0; i < count; ++i) FromExternalValue(args[i], values[i]);
    const char* name = className ? className : "Object";
    ScriptValue made;
    const bool waits = pVM->ConstructByName(name, pVM->GetFrameAppDomain(), made, count, values.data(), true);
    // The constructor runs before the result is judged: one that threw makes nothing. The object
    // it answers with on the operand stack is the one already in made, so the slot goes.
    if (waits && !pVM->IsExceptionPending()) {
        OperandStack& operands = pVM->GetOperandStack();
        ScriptValue* mark = operands.GetTop();
        pVM->Interpret(1);
        operands.UnwindTo(mark);
    }
    if (pVM->IsExceptionPending() || !made.IsObjectKind()) {
        std::string text = "Exception in CreateObject(\"";
        text += name;
        text += "\"):\n\t";
        Output(Kind_Trace, text.c_str());
        if (!pVM->IsExceptionPending()) pVM->ThrowReferenceError(ScriptError(ScriptError::DefinitionNotFound, *pVM));
        WritePending();
        return false;
    }
    ToExternalValue(made, out);
    return true;
}

bool ScriptMovieRoot::CreateArray(ExternalValue& out)
{
    out.SetUndefined();
    if (!pVM) return false;
    ScriptObject* array = pVM->MakeArray();
    if (!array) return false;
    const ScriptValue value(array);
    array->Release();
    ToExternalValue(value, out);
    return true;
}

} // namespace Vantorium::Wqo
