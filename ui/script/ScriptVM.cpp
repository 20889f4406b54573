#include "ui/script/ScriptVM.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/ScriptValueArray.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/NamespacePoolHandle.h"

#include "ui/script/AbcClass.h"
#include "ui/script/AbcClassTraits.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcTrait.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptBytecodeTraits.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptInstanceTraits.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptSlotRecord.h"
#include "ui/script/ScriptVTable.h"
#include "ui/script/classes/ApplicationDomainClass.h"
#include "ui/script/classes/ArrayClass.h"
#include "ui/script/classes/BooleanClass.h"
#include "ui/script/classes/CatchClass.h"
#include "ui/script/classes/ClassClass.h"
#include "ui/script/classes/ClassRegistrationTable.h"
#include "ui/script/classes/DomainClass.h"
#include "ui/script/classes/ErrorClass.h"
#include "ui/script/classes/FunctionClass.h"
#include "ui/script/classes/IntClass.h"
#include "ui/script/classes/NamespaceClass.h"
#include "ui/script/classes/NumberClass.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/QNameClass.h"
#include "ui/script/classes/ScriptGlobalObject.h"
#include "ui/script/classes/StringClass.h"
#include "ui/script/classes/UIntClass.h"
#include "ui/script/classes/VectorClass.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace Vantorium::Wqo {

ScriptVM::ScriptVM(MemoryHeap* heap, ASStringManager& strings, ScriptCycleCollector& collector,
                   const ScriptStartupFiles* startup)
    : pHeap(heap ? heap : GlobalHeap), Strings(strings), Collector(collector), Operands(pHeap), Registers(pHeap),
      Scopes(pHeap), Frames(pHeap), Globals(pHeap, 340), Files(pHeap, 340)
{
    Collector.SetVM(this);
    NamespacePool = Ptr<NamespacePoolHandle>::Adopt(new (pHeap) NamespacePoolHandle(this, pHeap));
    void* block = ScriptCollectable::AllocObject(&Collector, sizeof(instance::Namespace));
    if (block) pPublicNamespace = new (block) instance::Namespace(*this, NamespaceKind::Public, ASString(Strings));
    block = ScriptCollectable::AllocObject(&Collector, sizeof(instance::Namespace));
    ASString builtinUri(Strings);
    builtinUri.AssignNode(Strings.CreateConstStringNode(BuiltinNamespaceUri));
    if (block) pBuiltinNamespace = new (block) instance::Namespace(*this, NamespaceKind::Public, builtinUri);
    if (!Operands.GetCurrentPage() || !Registers.GetCurrentPage() || !NamespacePool || !pPublicNamespace ||
        !pBuiltinNamespace)
        return;

    block = ScriptCollectable::AllocObject(&Collector, sizeof(ScriptAppDomain));
    if (!block) return;
    SystemDomain.Pick(new (block) ScriptAppDomain(&Collector, pHeap));
    DefaultDomain.Pick(MakeChildDomain(SystemDomain.Get()));
    VectorNamespace.Pick(MakeNamespace(NamespaceKind::Public, VectorNamespaceUri, std::strlen(VectorNamespaceUri)));
    ProxyNamespace.Pick(MakeNamespace(NamespaceKind::Public, ProxyNamespaceUri, std::strlen(ProxyNamespaceUri)));
    XmlNamespace.Pick(MakeNamespace(NamespaceKind::Public, XmlNamespaceUri, std::strlen(XmlNamespaceUri)));
    if (!DefaultDomain || !VectorNamespace || !ProxyNamespace || !XmlNamespace) return;
    BuildClasses();
    if (IsExceptionPending()) return;
    // Start-up released many references to live objects: settle them, so the movie's first
    // collections only see what its scripts made.
    Collector.Collect(2, false, nullptr);
    Ready = true;
    const size_t count = startup ? startup->Count() : 0;
    for (size_t i = 0; i < count; ++i) {
        Ptr<AbcFile> data = startup->Get(i);
        ScriptPtr<ScriptAbcFile> file;
        file.Pick(LoadFile(data.Get(), DefaultDomain.Get(), i + 1 == count));
    }
}

void ScriptVM::BuildClasses()
{
    const auto keep = [](ScriptClassTraits* traits) {
        ScriptPtr<ScriptClassTraits> held;
        held.Pick(traits);
        return held.Get() != nullptr;
    };
    // Object first, with the class-side members every class inherits.
    ScriptPtr<ScriptClassTraits> object;
    object.Pick(ObjectClass::Create(*this));
    if (!object || !ClassClass::AddClassProtocol(*object.Get())) return;
    if (!keep(ClassClass::Create(*this)) || !keep(NamespaceClass::Create(*this)) ||
        !keep(FunctionClass::Create(*this)) || !keep(BooleanClass::Create(*this)) ||
        !keep(NumberClass::Create(*this)) || !keep(IntClass::Create(*this)) || !keep(UIntClass::Create(*this)) ||
        !keep(StringClass::Create(*this)) || !keep(ArrayClass::Create(*this)) || !keep(QNameClass::Create(*this)) ||
        !keep(CatchClass::Create(*this)) || !VectorClass::Create(*this) ||
        !keep(ApplicationDomainClass::Create(*this)) || !keep(DomainClass::Create(*this)))
        return;

    // The types of null and undefined, and the traits of function objects of no method.
    static constexpr ClassTypeDesc NullDesc{ClassTypeDesc::Flag_Native, "", "", nullptr, ClassTypeDesc::NoInterfaces};
    static constexpr ClassTypeDesc VoidDesc{ClassTypeDesc::Flag_Native, "void", "", nullptr,
                                            ClassTypeDesc::NoInterfaces};
    static constexpr ClassRegistration NullRecord{&NullDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
    static constexpr ClassRegistration VoidRecord{&VoidDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
    ScriptClass* objectClass = GetBuiltinClass(Builtin::Object);
    for (auto [target, record] : {std::pair{&NullTraits, &NullRecord}, std::pair{&VoidTraits, &VoidRecord}}) {
        void* block = ScriptCollectable::AllocObject(&Collector, sizeof(ScriptInstanceTraits));
        if (!block) return ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *this), ErrorClass::MemoryError);
        target->Pick(new (block) ScriptInstanceTraits(*this, *record, nullptr));
        (*target)->SetClass(objectClass);
    }
    FunctionTraits.SetPtr(GetBuiltinTraits(Builtin::Function));

    // The global object, its registry and its class slots.
    void* block = ScriptCollectable::AllocObject(&Collector, sizeof(ScriptInstanceTraits));
    if (!block) return ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *this), ErrorClass::MemoryError);
    ScriptPtr<ScriptInstanceTraits> globalTraits;
    globalTraits.Pick(new (block) ScriptInstanceTraits(*this, ScriptGlobalObject::Registration, nullptr));
    if (!globalTraits->IsBound()) return;
    globalTraits->SetClass(objectClass);
    globalTraits->SetGlobalObjectTraits();
    block = ScriptCollectable::AllocObject(&Collector, sizeof(ScriptGlobalObject));
    if (!block) return ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *this), ErrorClass::MemoryError);
    auto* global = new (block) ScriptGlobalObject(&Collector, globalTraits.Get());
    GlobalObject.Pick(global);
    GlobalValue.AssignObject(global);
    if (!global->RegisterClassTable(ClassRegistrationTable))
        return ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *this), ErrorClass::MemoryError);
    const Builtin slots[ScriptGlobalObject::ClassSlotCount] = {
        Builtin::Object, Builtin::Class,  Builtin::Namespace, Builtin::Function, Builtin::Boolean, Builtin::Number,
        Builtin::Int,    Builtin::UInt,   Builtin::String,    Builtin::Array,    Builtin::QName};
    for (unsigned i = 0; i < ScriptGlobalObject::ClassSlotCount; ++i)
        global->SetClassSlot(i, GetBuiltinClass(slots[i]));
    if (!AddGlobal(global))
        return ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *this), ErrorClass::MemoryError);
}

ScriptVM::~ScriptVM()
{
    Unloading = true;
    ReleaseAll();
    Collector.ForceCollect(nullptr, 1);
    Collector.SetVM(nullptr);
    if (NamespacePool) NamespacePool->ClearOwner();
    if (pPublicNamespace) pPublicNamespace->Release();
    if (pBuiltinNamespace) pBuiltinNamespace->Release();
}

void ScriptVM::SetDefaultXmlNamespace(instance::Namespace* ns)
{
    DefaultXmlNamespace.SetPtr(ns);
}

void ScriptVM::ReleaseAll()
{
    for (auto& cached : ClassCache) cached.Reset();
    ReserveMemoryError.SetUndefined();
    GlobalValue.SetUndefined();
    GlobalObject.Reset();
    FunctionTraits.Reset();
    VoidTraits.Reset();
    NullTraits.Reset();
    for (size_t i = size_t(Builtin::Count); i-- > 0;) BuiltinClasses[i].Reset();
    DefaultXmlNamespace.Reset();
    XmlNamespace.Reset();
    ProxyNamespace.Reset();
    VectorNamespace.Reset();
    DefaultDomain.Reset();
    SystemDomain.Reset();
    Frames.Clear();
    Globals.Clear();
    UnloadAllAbcFiles();
    Exception.SetUndefined();
    ExceptionPending = false;
    Scopes.Pop(Scopes.GetSize());
}

bool ScriptVM::IsReady() const { return Ready; }

bool ScriptVM::Push(const ScriptValue& value)
{
    if (!Operands.HasRoom()) return false;
    Operands.PushUnchecked(value);
    return true;
}

void ScriptVM::PopInto(ScriptValue& destination) { Operands.PopInto(destination); }

void ScriptVM::SwapTop()
{
    ScriptValue* top = Operands.GetTop();
    top->Swap(top[-1]);
}

bool ScriptVM::AppendValues(ScriptValueArray& target, size_t start, const ScriptValueArray& source)
{
    if (start >= source.GetSize()) return true;
    const size_t first = target.GetSize();
    const size_t count = source.GetSize() - start;
    if (!target.Reserve(first + count) || !target.Resize(first + count)) return false;
    for (size_t i = 0; i < count; ++i) target[first + i].AssignUnsafe(source[start + i]);
    return true;
}

void ScriptVM::GetEmptyString(ASString& result) const { result = ASString(Strings.GetEmptyStringNode()); }

} // namespace Vantorium::Wqo

namespace Vantorium::Wqo {

void ScriptVM::Output(int kind, std::string_view text)
{
    if (pOutput) pOutput->Output(ScriptOutputInterface::Kind(kind), text);
}

void ScriptVM::SetException(const ScriptValue& value)
{
    ExceptionPending = true;
    Exception.Assign(value);
}

namespace {

// The class of the error records; ScriptVM's own ErrorClass is the enumeration of the raisers.
using ErrorRecords = ::Vantorium::Wqo::ErrorClass;

} // namespace

const ClassTypeDesc& ScriptVM::GetErrorTypeDesc(ErrorClass errorClass)
{
    switch (errorClass) {
    case ErrorClass::ArgumentError: return ErrorRecords::TypeDescs[ErrorRecords::ArgumentError];
    case ErrorClass::EvalError: return ErrorRecords::TypeDescs[ErrorRecords::EvalError];
    case ErrorClass::RangeError: return ErrorRecords::TypeDescs[ErrorRecords::RangeError];
    case ErrorClass::ReferenceError: return ErrorRecords::TypeDescs[ErrorRecords::ReferenceError];
    case ErrorClass::TypeError: return ErrorRecords::TypeDescs[ErrorRecords::TypeError];
    case ErrorClass::URIError: return ErrorRecords::TypeDescs[ErrorRecords::URIError];
    case ErrorClass::VerifyError: return ErrorRecords::TypeDescs[ErrorRecords::VerifyError];
    case ErrorClass::MemoryError: return ErrorRecords::TypeDescs[ErrorRecords::MemoryError];
    case ErrorClass::Error: break;
    }
    return ErrorRecords::TypeDescs[ErrorRecords::Error];
}

void ScriptVM::ThrowErrorInternal(const ScriptError& error, ErrorClass errorClass)
{
    ThrowErrorInternal(error, GetErrorTypeDesc(errorClass));
    PendingClass = errorClass;
}

bool ScriptVM::MakeError(const ScriptError& error, const ClassTypeDesc& errorClass, ScriptValue& instance)
{
    // An error raised while the error class itself is being made stays a text.
    if (MakingError || !GlobalObject) return false;
    MakingError = true;
    ScriptClassTraits* traits = FindClassTraits(errorClass, DefaultDomain.Get());
    ScriptNamedTraits* instanceTraits = traits ? traits->GetInstanceTraits() : nullptr;
    if (instanceTraits && instanceTraits->GetClass()) instanceTraits->MakeObject(instance);
    if (instance.IsObjectKind() && instance.GetObject()) {
        ScriptValue args[2];
        if (error.GetMessage().GetNode() == Strings.GetNullStringNode()) args[0].SetNull();
        else args[0].AssignString(error.GetMessage());
        args[1].SetInt32(error.GetNumber());
        static_cast<ScriptObject*>(instance.GetObject())->InitInstance(2, args);
    }
    MakingError = false;
    return instance.IsObjectKind() && instance.GetObject();
}

void ScriptVM::MakeMemoryErrorReserve()
{
    if (!ReserveMemoryError.IsUndefined()) return;
    // Made with nothing pending; whatever making it raised is not the script's.
    const bool pending = ExceptionPending;
    ScriptValue exception(Exception);
    ScriptValue made;
    if (MakeError(ScriptError(ScriptError::OutOfMemory, *this), GetErrorTypeDesc(ErrorClass::MemoryError), made))
        ReserveMemoryError.Pick(made);
    Exception.Pick(exception);
    ExceptionPending = pending;
}

void ScriptVM::ThrowErrorInternal(const ScriptError& error, const ClassTypeDesc& errorClass)
{
    PendingClass = ErrorClass::Error;
    const bool memory = &errorClass == &ErrorRecords::TypeDescs[ErrorRecords::MemoryError];
    const bool nested = MakingError;
    ScriptValue instance;
    if (MakeError(error, errorClass, instance)) {
        SetException(instance);
        // The reserve spent by an earlier failure is made again while there is room.
        if (memory) MakeMemoryErrorReserve();
    } else if (memory && !nested && !ReserveMemoryError.IsUndefined()) {
        // No room for the error: the one made at start-up, so that a catch of MemoryError still
        // matches. Spent once thrown; a script that goes on failing ends uncaught.
        SetException(ReserveMemoryError);
        ReserveMemoryError.SetUndefined();
    } else {
        SetException(ScriptValue(error.GetMessage()));
    }
    if (memory) ReportedRefusals = CountRefusals();
}

instance::Namespace* ScriptVM::MakeNamespace(NamespaceKind kind, const char* uri, size_t length)
{
    if (kind == NamespaceKind::Public && length == 0 && pPublicNamespace) {
        pPublicNamespace->AddRef();
        return pPublicNamespace;
    }
    if (!NamespacePool) return nullptr;
    ASString text(Strings);
    ASStringNode* node = Strings.CreateStringNode(uri, length);
    if (!node) return nullptr;
    text.AssignNode(node);
    return NamespacePool->GetPool().GetNamespace(kind, text, ScriptValue());
}

ASString ScriptVM::ValueToString(const ScriptValue& value)
{
    ASString text(Strings);
    if (!value.ToString(text)) return ASString(Strings);
    return text;
}

} // namespace Vantorium::Wqo

namespace Vantorium::Wqo {


} // namespace Vantorium::Wqo

namespace Vantorium::Wqo {

// ---- built-in classes ----

ScriptNamedTraits* ScriptVM::GetBuiltinTraits(Builtin which) const
{
    ScriptClassTraits* traits = BuiltinClasses[int(which)].Get();
    return traits ? traits->GetInstanceTraits() : nullptr;
}

void ScriptVM::SetBuiltinClass(Builtin which, ScriptClassTraits* traits)
{
    BuiltinClasses[int(which)].SetPtr(traits);
    ScriptNamedTraits* instanceTraits = traits ? traits->GetInstanceTraits() : nullptr;
    if (!instanceTraits || !SystemDomain) return;
    ASString name(Strings);
    instanceTraits->GetName(name);
    SystemDomain->AddClassTraits(name, instanceTraits->GetNamespace(), traits);
}

ScriptClass* ScriptVM::GetBuiltinClass(Builtin which) const
{
    ScriptNamedTraits* traits = GetBuiltinTraits(which);
    return traits ? traits->GetClass() : nullptr;
}

// ---- domains ----

ScriptAppDomain* ScriptVM::MakeChildDomain(ScriptAppDomain* parent)
{
    void* block = ScriptCollectable::AllocObject(&Collector, sizeof(ScriptAppDomain));
    if (!block) return nullptr;
    auto* domain = new (block) ScriptAppDomain(&Collector, pHeap);
    if (parent && !parent->AddChild(domain)) {
        domain->Release();
        return nullptr;
    }
    return domain;
}

bool ScriptVM::DetachDomain(ScriptAppDomain* domain)
{
    return !LoadingFile && SystemDomain && SystemDomain->RemoveChild(domain);
}

ScriptAppDomain* ScriptVM::GetFrameAppDomain() const
{
    const CallFrame* top = Frames.GetTop();
    return top && top->pFile ? top->pFile->GetDomain() : DefaultDomain.Get();
}

// ---- loaded files ----

ScriptAbcFile* ScriptVM::LoadFile(AbcFile* data, ScriptAppDomain* domain, bool runLastScript)
{
    if (!data || !domain) return nullptr;
    // Made before the first script runs, so the VM alone needs no more classes than it uses.
    MakeMemoryErrorReserve();
    const bool wasLoading = LoadingFile;
    LoadingFile = true;
    ScriptPtr<ScriptAbcFile> file;
    if (void* block = ScriptCollectable::AllocObject(&Collector, sizeof(ScriptAbcFile)))
        file.Pick(new (block) ScriptAbcFile(*this, data, domain));
    else
        ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *this), ErrorClass::MemoryError);
    const bool started = file && file->RegisterClasses() && file->InitScripts(runLastScript);
    LoadingFile = wasLoading;
    if (!started) {
        if (file) RemoveFile(file.Get());
        return nullptr;
    }
    ScriptAbcFile* result = file.Get();
    result->AddRef();
    return result;
}

void ScriptVM::UnloadAllAbcFiles()
{
    // A file's own unload is refused while the flag is set, so nothing else changes the list as it
    // goes; the files themselves stay with whoever holds them.
    const bool wasUnloading = Unloading;
    Unloading = true;
    Files.Clear();
    Unloading = wasUnloading;
}

void ScriptVM::AddFile(ScriptAbcFile* file)
{
    if (!Unloading && file) Files.PushBack(file);
}

bool ScriptVM::RemoveFile(ScriptAbcFile* file)
{
    if (Unloading) return false;
    for (size_t i = 0; i < Files.GetSize(); ++i) {
        if (Files[i] != file) continue;
        Files.RemoveAt(i);
        return true;
    }
    return false;
}

size_t ScriptVM::GetFiles(ScriptPtrArray<ScriptAbcFile>& list) const
{
    if (Unloading) return 0;
    for (size_t i = 0; i < Files.GetSize(); ++i)
        if (!list.PushBack(Files[i])) break;
    return Files.GetSize();
}

ScriptAbcFile* ScriptVM::FindFile(const char* name, ScriptAppDomain* domain) const
{
    const size_t length = name ? std::strlen(name) : 0;
    for (size_t i = 0; !Unloading && i < Files.GetSize(); ++i) {
        const String& own = Files[i]->GetData().Name;
        if (Files[i]->GetDomain() != domain || own.GetSize() != length ||
            std::memcmp(own.ToCStr(), name ? name : "", length) != 0)
            continue;
        Files[i]->AddRef();
        return Files[i];
    }
    return nullptr;
}

ScriptClassTraits* ScriptVM::TypedVectorOf(ScriptClassTraits* element)
{
    return VectorClass::TypedVectorOf(*this, element);
}

ScriptClassTraits* ScriptVM::ResolveMultiname(ScriptAbcFile& file, int64_t index)
{
    // Vector type parameters are followed in a loop, at most 16 deep.
    constexpr int MaxVectorDepth = 16;
    int depth = 0;
    ScriptClassTraits* traits = nullptr;
    for (;;) {
        const AbcMultiname* record = file.GetMultinameRecord(index);
        if (!record) return nullptr;
        if (index == 0 || (record->NameIndex == 0 && record->NamespaceIndex == 0 && record->Kind == 0)) {
            // As a type argument the any type stands for Object: Vector.<*> is Vector.<Object>.
            traits = GetBuiltinClassTraits(depth > 0 ? Builtin::Object : Builtin::Class);
            break;
        }
        if (record->Kind & (AbcMultiname::RuntimeNamespace | AbcMultiname::RuntimeName)) return nullptr;
        ASStringNode* node = file.GetString(record->NameIndex);
        if (!node) return nullptr;
        const ASString name(node);
        if (std::string_view(name.ToCStr(), name.GetSize()) == "void") {
            traits = GetBuiltinClassTraits(Builtin::Object);
            break;
        }
        if (record->Kind & AbcMultiname::NamespaceSet) {
            const Multiname multiname(file.GetNamespaceSet(record->NamespaceIndex), ScriptValue(name));
            traits = FindClassTraitsInSet(multiname, file.GetDomain());
        } else {
            traits = FindClassTraits(name, file.GetNamespace(record->NamespaceIndex), file.GetDomain());
        }
        // A parameter of 0 is the any type (Vector.<*>).
        if (traits != GetBuiltinClassTraits(Builtin::Vector) || record->TypeParameter < 0) break;
        if (++depth > MaxVectorDepth) return nullptr;
        index = record->TypeParameter;
    }
    for (; traits && depth > 0; --depth) traits = TypedVectorOf(traits);
    return traits;
}

void ScriptVM::GetDefaultValue(ScriptAbcFile& file, int64_t typeIndex, ScriptValue& out)
{
    const ScriptClassTraits* traits = typeIndex == 0 ? nullptr : ResolveMultiname(file, typeIndex);
    if (!traits) return out.SetUndefined();
    GetDefaultValueOfTraits(traits, out);
}

bool ScriptVM::CoerceReturnValue(const ScriptValue& value, ScriptValue& result)
{
    const CallFrame* top = Frames.GetTop();
    ScriptAbcFile* file = top ? top->pFile : nullptr;
    const ScriptClassTraits* declared = nullptr;
    if (file && top->MethodIndex >= 0 && size_t(top->MethodIndex) < file->GetData().Methods.GetSize())
        declared = file->ResolveType(file->GetData().Methods[size_t(top->MethodIndex)]->ReturnType);
    return CoerceReturnValue(declared, value, result);
}

// ---- class lookup ----

ScriptClassTraits* ScriptVM::FindClassTraits(const ASString& name, instance::Namespace* ns, ScriptAppDomain* domain)
{
    if (!ns) return nullptr;
    if (!domain) domain = SystemDomain.Get();
    if (domain)
        if (ScriptPtr<ScriptClassTraits>* entry = domain->FindClassTraits(name, ns); entry && entry->Get())
            return entry->Get();
    auto* global = static_cast<ScriptGlobalObject*>(GlobalObject.Get());
    if (!global || !SystemDomain) return nullptr;
    ScriptPtr<ScriptClassTraits> made;
    made.Pick(global->FindRegisteredClass(name, ns));
    if (!made) return nullptr;
    // The system domain keeps it, so the record's factory runs once.
    if (!SystemDomain->AddClassTraits(name, ns, made.Get())) return nullptr;
    return made.Get();
}

ScriptClassTraits* ScriptVM::FindClassTraits(const ClassTypeDesc& desc, ScriptAppDomain* domain)
{
    ASStringNode* node = Strings.CreateConstStringNode(desc.Name ? desc.Name : "");
    if (!node) return nullptr;
    ASString name(Strings);
    name.AssignNode(node);
    const char* package = desc.PackageName ? desc.PackageName : "";
    ScriptPtr<instance::Namespace> ns;
    ns.Pick(MakeNamespace(NamespaceKind::Public, package, std::strlen(package)));
    return FindClassTraits(name, ns.Get(), domain);
}

ScriptClassTraits* ScriptVM::FindClassTraits(const Multiname& name, ScriptAppDomain* domain)
{
    if (name.IsAnyName()) return GetBuiltinClassTraits(Builtin::Class);
    if (!domain) domain = SystemDomain.Get();
    if (domain)
        if (ScriptPtr<ScriptClassTraits>* entry = domain->FindClassTraits(name); entry && entry->Get())
            return entry->Get();
    if ((name.GetFlags() & Multiname::FormMask) != Multiname::Form_Namespace || !name.GetNamespace()) return nullptr;
    ASString text(Strings);
    if (!name.GetName().ToString(text)) return nullptr;
    return FindClassTraits(text, name.GetNamespace(), domain);
}

ScriptClassTraits* ScriptVM::FindClassTraitsInSet(const Multiname& name, ScriptAppDomain* domain)
{
    if ((name.GetFlags() & Multiname::FormMask) != Multiname::Form_NamespaceSet) return FindClassTraits(name, domain);
    if (name.IsAnyName()) return GetBuiltinClassTraits(Builtin::Class);
    ASString text(Strings);
    if (!name.GetName().ToString(text)) return nullptr;
    const ScriptNamespaceSet* set = name.GetNamespaceSet();
    for (size_t i = 0; set && i < set->GetCount(); ++i)
        if (ScriptClassTraits* found = FindClassTraits(text, set->Get(i), domain)) return found;
    return nullptr;
}

namespace {

// The class a binding of a script's global object stands for: a class trait's class record.
ScriptClassTraits* ClassOfBinding(ScriptTraits& globalTraits, const ScriptSlotRecord& record)
{
    const auto* trait = static_cast<const AbcTrait*>(record.pAbcTrait);
    ScriptAbcFile* file = globalTraits.GetScriptFile();
    if (!trait || !file || trait->GetKind() != AbcTrait::Class) return nullptr;
    return file->GetClassTraits(trait->Index);
}

} // namespace

ScriptClassTraits* ScriptVM::FindScriptClassTraits(const ArrayData<ScriptObject*>& globals, const Multiname& name,
                                                   ScriptAppDomain* domain)
{
    ASString text(Strings);
    if (!name.GetName().ToString(text)) return nullptr;
    // A class the domains define names the file whose scripts are asked.
    const ScriptAbcFile* definer = nullptr;
    if (ScriptPtr<ScriptClassTraits>* entry = domain ? domain->FindClassTraits(name) : nullptr; entry && entry->Get())
        definer = (*entry)->GetScriptFile();
    const bool inSet = (name.GetFlags() & Multiname::FormMask) == Multiname::Form_NamespaceSet;
    const ScriptNamespaceSet* set = inSet ? name.GetNamespaceSet() : nullptr;
    const size_t namespaces = inSet ? (set ? set->GetCount() : 0) : 1;
    for (size_t g = globals.GetSize(); g-- > 0;) {
        ScriptTraits* traits = globals[g] ? globals[g]->GetTraits() : nullptr;
        if (!traits || (definer && traits->GetScriptFile() != definer)) continue;
        const ScriptSlotTable& slots = traits->GetSlots();
        for (size_t i = 0; i < namespaces; ++i) {
            instance::Namespace* ns = inSet ? set->Get(i) : name.GetNamespace();
            if (!ns) continue;
            if (const int64_t index = slots.FindSlot(text, ns); index >= 0)
                if (ScriptClassTraits* found = ClassOfBinding(*traits, *slots.GetRecord(index))) return found;
            if (IsExceptionPending()) return nullptr;
            // A set also reaches the domains and the registry, namespace by namespace.
            if (inSet)
                if (ScriptClassTraits* found = FindClassTraits(text, ns, domain)) return found;
        }
    }
    return nullptr;
}

ScriptClassTraits* ScriptVM::FindParentClassTraits(const ClassRegistration& registration, ScriptAppDomain* domain)
{
    const ClassTypeDesc* parent = registration.TypeDesc ? registration.TypeDesc->Parent : nullptr;
    return parent ? FindClassTraits(*parent, domain) : nullptr;
}

ScriptClass* ScriptVM::GetClassByName(const char* text, size_t length, ScriptAppDomain* domain)
{
    // "Vector.<...>" names are peeled in a loop: the element name is the text up to the last '>'.
    // Each level may carry the vector package, as getQualifiedClassName writes it
    // ("__AS3__.vec::Vector.<int>"), so its names read back.
    constexpr std::string_view VectorPrefix = "Vector.<";
    constexpr std::string_view VectorPackages[] = {"__AS3__.vec::", "__AS3__.vec."};
    constexpr int MaxVectorDepth = 16;
    std::string_view name(text ? text : "", text ? length : 0);
    const auto dropPackage = [&] {
        for (std::string_view package : VectorPackages)
            if (name.size() > package.size() + VectorPrefix.size() && name.substr(0, package.size()) == package &&
                name.substr(package.size(), VectorPrefix.size()) == VectorPrefix)
                name.remove_prefix(package.size());
    };
    int depth = 0;
    for (dropPackage(); name.size() > VectorPrefix.size() && name.substr(0, VectorPrefix.size()) == VectorPrefix;
         dropPackage()) {
        const size_t close = name.rfind('>');
        if (close == std::string_view::npos || close == 0 || close < VectorPrefix.size()) return nullptr;
        if (++depth > MaxVectorDepth) return nullptr;
        name = name.substr(VectorPrefix.size(), close - VectorPrefix.size());
    }
    if (name.empty()) return nullptr;
    const std::string qualified(name);
    Multiname multiname(*this, qualified.c_str());
    // As a type argument the any type stands for Object: Vector.<*> is Vector.<Object>.
    const bool anyType = depth > 0 && name == "*";
    // Elsewhere an empty or "*" class part ("flash.utils.", "::") is the any type, which no class bears.
    if (!anyType && multiname.IsAnyName()) return nullptr;
    ScriptClassTraits* traits = anyType ? GetBuiltinClassTraits(Builtin::Object) : FindClassTraits(multiname, domain);
    if (!traits || IsExceptionPending()) return nullptr;
    ScriptNamedTraits* instanceTraits = traits->GetInstanceTraits();
    if (!ScriptBytecodeTraits::RunDefiningScript(instanceTraits)) return nullptr;
    ScriptClass* found = instanceTraits ? instanceTraits->GetClass() : nullptr;
    if (!found || IsExceptionPending()) return nullptr;
    // Each level of Vector applies the element found so far.
    for (; depth > 0; --depth) {
        ScriptClassTraits* typed = TypedVectorOf(found->GetClassTraits());
        found = typed && typed->GetInstanceTraits() ? typed->GetInstanceTraits()->GetClass() : nullptr;
        if (!found) return nullptr;
    }
    return found;
}

bool ScriptVM::GetClassAsValue(const char* name, ScriptAppDomain* domain, ScriptValue& value)
{
    ScriptClass* found = GetClassByName(name, name ? std::strlen(name) : 0, domain);
    if (found) {
        value.AssignClassUnsafe(found);
        return true;
    }
    if (!IsExceptionPending()) ThrowReferenceError(ScriptError(ScriptError::DefinitionNotFound, *this));
    return false;
}

// ---- types ----

ScriptTraits* ScriptVM::GetValueTraits(const ScriptValue& value) const
{
    const auto variant = [this](FunctionClassTraits::Variant which) -> ScriptTraits* {
        auto* function = static_cast<FunctionClassTraits*>(GetBuiltinClassTraits(Builtin::Function));
        return function ? function->GetVariant(which) : VoidTraits.Get();
    };
    switch (value.GetKind()) {
    case ScriptValue::Kind_Boolean: return GetBuiltinTraits(Builtin::Boolean);
    case ScriptValue::Kind_Int: return GetBuiltinTraits(Builtin::Int);
    case ScriptValue::Kind_UInt: return GetBuiltinTraits(Builtin::UInt);
    case ScriptValue::Kind_Number: return GetBuiltinTraits(Builtin::Number);
    case ScriptValue::Kind_String:
        return value.GetStringNode() ? GetBuiltinTraits(Builtin::String) : GetBuiltinTraits(Builtin::Object);
    case ScriptValue::Kind_Namespace: return GetBuiltinTraits(Builtin::Namespace);
    case ScriptValue::Kind_Object:
    case ScriptValue::Kind_Class:
    case ScriptValue::Kind_Function:
    case ScriptValue::Kind_ThunkFunction: {
        auto* object = static_cast<ScriptObject*>(value.GetObject());
        return object ? object->GetTraits() : GetBuiltinTraits(Builtin::Object);
    }
    case ScriptValue::Kind_Thunk:
    case ScriptValue::Kind_ThunkClosure: return variant(FunctionClassTraits::Variant::NativeMethod);
    case ScriptValue::Kind_VTableIndex:
    case ScriptValue::Kind_VTableClosure: return variant(FunctionClassTraits::Variant::TableMethod);
    case ScriptValue::Kind_InstanceTraits:
    case ScriptValue::Kind_ClassTraits:
        return reinterpret_cast<ScriptTraits*>(uintptr_t(value.GetPrimaryBits()));
    default: return VoidTraits.Get();
    }
}

ScriptTraits* ScriptVM::GetInstanceTraitsOf(const ScriptValue& value) const
{
    if (value.GetKind() == ScriptValue::Kind_ClassTraits) {
        auto* traits = reinterpret_cast<ScriptClassTraits*>(uintptr_t(value.GetPrimaryBits()));
        return traits && traits->GetInstanceTraits() ? traits->GetInstanceTraits() : VoidTraits.Get();
    }
    if (value.GetKind() == ScriptValue::Kind_Class) {
        auto* classObject = static_cast<ScriptClass*>(value.GetObject());
        ScriptNamedTraits* traits = classObject ? classObject->GetInstanceTraits() : nullptr;
        return traits ? traits : GetBuiltinTraits(Builtin::Object);
    }
    return GetValueTraits(value);
}

ScriptClassTraits* ScriptVM::GetValueClassTraits(const ScriptValue& value) const
{
    switch (value.GetKind()) {
    case ScriptValue::Kind_Boolean: return GetBuiltinClassTraits(Builtin::Boolean);
    case ScriptValue::Kind_Int: return GetBuiltinClassTraits(Builtin::Int);
    case ScriptValue::Kind_UInt: return GetBuiltinClassTraits(Builtin::UInt);
    case ScriptValue::Kind_Number: return GetBuiltinClassTraits(Builtin::Number);
    case ScriptValue::Kind_Thunk:
    case ScriptValue::Kind_VTableIndex:
    case ScriptValue::Kind_Function:
    case ScriptValue::Kind_ThunkFunction:
    case ScriptValue::Kind_ThunkClosure:
    case ScriptValue::Kind_VTableClosure: return GetBuiltinClassTraits(Builtin::Function);
    case ScriptValue::Kind_ClassTraits: return reinterpret_cast<ScriptClassTraits*>(uintptr_t(value.GetPrimaryBits()));
    case ScriptValue::Kind_String:
        return GetBuiltinClassTraits(value.GetStringNode() ? Builtin::String : Builtin::Object);
    case ScriptValue::Kind_Namespace: return GetBuiltinClassTraits(Builtin::Namespace);
    case ScriptValue::Kind_Class: {
        auto* object = static_cast<ScriptObject*>(value.GetObject());
        return object ? static_cast<ScriptClassTraits*>(object->GetTraits()) : GetBuiltinClassTraits(Builtin::Object);
    }
    case ScriptValue::Kind_Object: {
        auto* object = static_cast<ScriptObject*>(value.GetObject());
        ScriptTraits* traits = object ? object->GetTraits() : nullptr;
        if (traits && traits->IsClassTraits()) return GetBuiltinClassTraits(Builtin::Class);
        ScriptClass* owner = traits ? traits->GetClass() : nullptr;
        return owner ? owner->GetClassTraits() : GetBuiltinClassTraits(Builtin::Object);
    }
    default: return GetBuiltinClassTraits(Builtin::Object);
    }
}

bool ScriptVM::IsSubtypeOf(const ScriptClassTraits* classTraits, const ScriptClassTraits* type)
{
    if (!type) return false;
    const ScriptNamedTraits* wanted = type->GetInstanceTraits();
    for (const ScriptTraits* c = classTraits; c; c = c->GetParent()) {
        if (c == type) return true;
        const ScriptNamedTraits* own = static_cast<const ScriptClassTraits*>(c)->GetInstanceTraits();
        if (own && wanted && own->ImplementsInterface(wanted)) return true;
    }
    return false;
}

bool ScriptVM::IsOfType(const ScriptValue& value, const ScriptClassTraits* type) const
{
    if (!type) return false;
    const uint32_t n = type->GetInstanceTraits() ? type->GetInstanceTraits()->GetTypeNumber() : 0;
    const bool isObject = type == GetBuiltinClassTraits(Builtin::Object);
    switch (value.GetKind()) {
    case ScriptValue::Kind_Boolean: return n == ScriptTraits::Type_Boolean || isObject;
    case ScriptValue::Kind_Int:
        if (n == ScriptTraits::Type_UInt) return value.GetInt32() >= 0;
        return n == ScriptTraits::Type_Number || n == ScriptTraits::Type_Int || isObject;
    case ScriptValue::Kind_UInt:
        if (n == ScriptTraits::Type_Int) return value.GetUInt32() <= 2147483647u;
        return n == ScriptTraits::Type_Number || n == ScriptTraits::Type_UInt || isObject;
    case ScriptValue::Kind_Number: {
        const double v = value.GetNumber();
        double whole = 0;
        if (!std::isnan(v) && !std::isinf(v) && std::modf(v, &whole) == 0.0) {
            if (n == ScriptTraits::Type_UInt) return v >= 0 && v <= 4294967295.0;
            if (n == ScriptTraits::Type_Int) return v >= -2147483648.0 && v <= 2147483647.0;
        }
        return n == ScriptTraits::Type_Number || isObject;
    }
    case ScriptValue::Kind_String:
        return value.GetStringNode() && (n == ScriptTraits::Type_String || isObject);
    case ScriptValue::Kind_Class:
        return value.GetObject() && IsSubtypeOf(GetBuiltinClassTraits(Builtin::Class), type);
    case ScriptValue::Kind_Object:
        if (!value.GetObject()) return false;
        return IsSubtypeOf(GetValueClassTraits(value), type);
    case ScriptValue::Kind_Namespace:
    case ScriptValue::Kind_Function:
    case ScriptValue::Kind_ThunkFunction:
    case ScriptValue::Kind_ThunkClosure:
    case ScriptValue::Kind_VTableClosure: return IsSubtypeOf(GetValueClassTraits(value), type);
    default: return false;
    }
}

bool ScriptVM::IsOfTypeName(const ScriptValue& value, const char* qualifiedName, ScriptAppDomain* domain)
{
    Multiname name(*this, qualifiedName);
    const ScriptClassTraits* traits = FindClassTraits(name, domain);
    return traits && IsOfType(value, traits);
}

bool ScriptVM::IsXML(const ScriptObject* object)
{
    const ScriptTraits* traits = object ? object->GetTraits() : nullptr;
    return traits && !traits->IsClassTraits() && traits->GetTypeNumber() == ScriptTraits::Type_XML;
}

bool ScriptVM::IsXMLList(const ScriptObject* object)
{
    const ScriptTraits* traits = object ? object->GetTraits() : nullptr;
    return traits && !traits->IsClassTraits() && traits->GetTypeNumber() == ScriptTraits::Type_XMLList;
}

ScriptTraits* ScriptVM::GetReturnTraits(const ScriptValue& callable, ScriptAppDomain* domain)
{
    const MethodThunkEntry* row = nullptr;
    switch (callable.GetKind()) {
    case ScriptValue::Kind_Thunk:
    case ScriptValue::Kind_ThunkClosure:
        row = reinterpret_cast<const MethodThunkEntry*>(uintptr_t(callable.GetPrimaryBits()));
        break;
    default: break;
    }
    ScriptClassTraits* traits = row && row->ResultType ? FindClassTraits(*row->ResultType, domain) : nullptr;
    ScriptNamedTraits* instanceTraits = traits ? traits->GetInstanceTraits() : nullptr;
    return instanceTraits ? static_cast<ScriptTraits*>(instanceTraits) : GetBuiltinTraits(Builtin::Object);
}

bool ScriptVM::CoerceDefault(const ScriptClassTraits& type, const ScriptValue& value, ScriptValue& result) const
{
    const uint32_t n = type.GetInstanceTraits() ? type.GetInstanceTraits()->GetTypeNumber() : 0;
    const bool isObject = &type == GetBuiltinClassTraits(Builtin::Object);
    const auto accept = [&] {
        result.Assign(value);
        return true;
    };
    switch (value.GetKind()) {
    case ScriptValue::Kind_Undefined: result.SetNull(); return true;
    case ScriptValue::Kind_Boolean: return (isObject || n == ScriptTraits::Type_Boolean) && accept();
    case ScriptValue::Kind_Int:
        if (!isObject && n != ScriptTraits::Type_Int && n != ScriptTraits::Type_Number) return false;
        result.SetNumber(double(value.GetInt32()));
        return true;
    case ScriptValue::Kind_UInt:
        if (!isObject && n != ScriptTraits::Type_UInt && n != ScriptTraits::Type_Number) return false;
        result.SetNumber(double(value.GetUInt32()));
        return true;
    case ScriptValue::Kind_Number: return (isObject || n == ScriptTraits::Type_Number) && accept();
    case ScriptValue::Kind_Thunk:
    case ScriptValue::Kind_VTableIndex: return (isObject || n == ScriptTraits::Type_Function) && accept();
    case ScriptValue::Kind_String: return (isObject || n == ScriptTraits::Type_String) && accept();
    case ScriptValue::Kind_Namespace: return (isObject || n == ScriptTraits::Type_Namespace) && accept();
    case ScriptValue::Kind_Object:
    case ScriptValue::Kind_Function:
    case ScriptValue::Kind_ThunkFunction:
        if (!value.GetObject()) return accept();
        return IsSubtypeOf(GetValueClassTraits(value), &type) && accept();
    case ScriptValue::Kind_Class: {
        auto* object = static_cast<ScriptObject*>(value.GetObject());
        if (!object) return accept();
        return IsSubtypeOf(static_cast<ScriptClassTraits*>(object->GetTraits()), &type) && accept();
    }
    case ScriptValue::Kind_ThunkClosure:
    case ScriptValue::Kind_VTableClosure: return accept();
    default: return false;
    }
}

void ScriptVM::CoerceToType(const ClassTypeDesc& desc, ScriptValue& result, const ScriptValue& value)
{
    ScriptClassTraits* traits = FindClassTraits(desc, GetFrameAppDomain());
    if (traits && traits->Coerce(value, result)) return;
    if (!IsExceptionPending()) result.Assign(value);
}

bool ScriptVM::HoldsOwnKind(const ScriptClassTraits* type, const ScriptValue& value)
{
    const ScriptTraits* instance = type ? type->GetInstanceTraits() : nullptr;
    switch (instance ? instance->GetTypeNumber() : 0) {
    case ScriptTraits::Type_Boolean: return value.GetKind() == ScriptValue::Kind_Boolean;
    case ScriptTraits::Type_Int: return value.GetKind() == ScriptValue::Kind_Int;
    case ScriptTraits::Type_UInt: return value.GetKind() == ScriptValue::Kind_UInt;
    case ScriptTraits::Type_Number: return value.GetKind() == ScriptValue::Kind_Number;
    default: return false;
    }
}

bool ScriptVM::CoerceReturnValue(const ScriptClassTraits* declared, const ScriptValue& value, ScriptValue& result)
{
    if (!declared) {
        ThrowTypeError(ScriptError(ScriptError::ClassNotFound, *this));
        return false;
    }
    if (HoldsOwnKind(declared, value)) {
        result.Assign(value);
        return true;
    }
    if (const_cast<ScriptClassTraits*>(declared)->Coerce(value, result)) return true;
    if (!IsExceptionPending()) ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, *this));
    return false;
}

void ScriptVM::GetDefaultValueOfTraits(const ScriptClassTraits* type, ScriptValue& out) const
{
    const uint32_t n = type && type->GetInstanceTraits() ? type->GetInstanceTraits()->GetTypeNumber() : 0;
    if (!type || type == GetBuiltinClassTraits(Builtin::Class)) return out.SetUndefined();
    switch (n) {
    case ScriptTraits::Type_Boolean: return out.SetBool(false);
    case ScriptTraits::Type_Int: return out.SetInt32(0);
    case ScriptTraits::Type_UInt: return out.SetUInt32(0);
    case ScriptTraits::Type_Number: return out.SetNumber(std::numeric_limits<double>::quiet_NaN());
    default: return out.SetNull();
    }
}

// ---- properties of any value ----

ScriptPropertyRef ScriptVM::FindProperty(const ScriptValue& value, const Multiname& name, int mode)
{
    ScriptPropertyRef ref;
    if (value.IsObjectKind() && value.GetObject()) {
        static_cast<ScriptObject*>(value.GetObject())->FindObjectProperty(ref, name, mode);
        return ref;
    }
    ScriptTraits* traits = GetValueTraits(value);
    ASString text(Strings);
    if (!traits || !name.GetName().ToString(text)) return ref;
    const int64_t index = traits->FindSlotIndex(name, text);
    if (index >= 0) return ScriptPropertyRef(value, traits->GetSlots().GetRecord(index), index);
    if (mode == ScriptObject::Find_Write) return ref;
    // Every number, int and uint ones too, looks its missing names up on Number's prototype.
    ScriptTraits* chain = traits;
    if (value.GetKind() == ScriptValue::Kind_Int || value.GetKind() == ScriptValue::Kind_UInt)
        if (ScriptTraits* number = GetBuiltinTraits(Builtin::Number)) chain = number;
    for (ScriptTraits* t = chain; t; t = t->GetParent()) {
        ScriptClass* owner = t->IsClassTraits() ? nullptr : t->GetClass();
        ScriptObject* prototype = owner ? owner->GetPrototype() : nullptr;
        if (prototype && prototype->FindObjectProperty(ref, name, ScriptObject::Find_Read)) return ref;
    }
    return ref;
}

bool ScriptVM::GetPropertyValue(const ScriptPropertyRef& ref, ScriptValue& out)
{
    const ScriptValue& owner = ref.GetOwner();
    const ScriptSlotRecord* record = ref.GetSlotRecord();
    if (!record || (owner.IsObjectKind() && owner.GetObject())) return ref.GetValue(*this, out);
    // A fixed property of a primitive: its method-table entry, or its getter run on the value.
    ScriptTraits* traits = GetValueTraits(owner);
    ScriptVTable* table = traits ? traits->GetVTable() : nullptr;
    const int32_t offset = record->GetOffset();
    if (!table || offset < 0 || size_t(offset) >= table->GetSize()) return false;
    switch (record->GetKind()) {
    case ScriptSlotRecord::Kind_Method: out.Assign(table->GetEntry(size_t(offset))); return true;
    case ScriptSlotRecord::Kind_Getter:
    case ScriptSlotRecord::Kind_GetterSetter: {
        ScriptValue result;
        Execute(table->GetEntry(size_t(offset)), owner, result, 0, nullptr);
        if (IsExceptionPending()) return false;
        out.Pick(result);
        return true;
    }
    case ScriptSlotRecord::Kind_Setter: ThrowReferenceError(ScriptError(ScriptError::WriteOnlyRead, *this)); return false;
    default: return false;
    }
}

bool ScriptVM::CallPropertyOfValue(const ScriptValue& value, const Multiname& name, ScriptValue& result,
                                   unsigned argc, const ScriptValue* argv)
{
    if (value.IsObjectKind() && value.GetObject()) {
        static_cast<ScriptObject*>(value.GetObject())->CallProperty(name, result, argc, argv);
        return !IsExceptionPending();
    }
    const ScriptPropertyRef ref = FindProperty(value, name, ScriptObject::Find_Call);
    if (IsExceptionPending()) return false;
    if (ref.IsFound()) {
        ScriptValue callee;
        if (!GetPropertyValue(ref, callee)) return false;
        if (callee.IsUndefined() || callee.IsNull()) ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, *this));
        else Execute(callee, value, result, argc, argv);
        return !IsExceptionPending();
    }
    const ScriptTraits* traits = GetValueTraits(value);
    const ScriptValue::Kind kind = value.GetKind();
    const bool primitive = kind == ScriptValue::Kind_Undefined || kind == ScriptValue::Kind_Boolean ||
                           kind == ScriptValue::Kind_Int || kind == ScriptValue::Kind_UInt ||
                           kind == ScriptValue::Kind_Number || kind == ScriptValue::Kind_String;
    if (primitive || (traits && traits->IsDynamic())) ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, *this));
    else ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, *this));
    return false;
}

bool ScriptVM::SetPropertyOfValue(const ScriptValue& value, const Multiname& name, const ScriptValue& newValue)
{
    if (value.IsObjectKind() && value.GetObject())
        return static_cast<ScriptObject*>(value.GetObject())->SetProperty(name, newValue) && !IsExceptionPending();
    const ScriptPropertyRef ref = FindProperty(value, name, ScriptObject::Find_Write);
    if (IsExceptionPending()) return false;
    if (const ScriptSlotRecord* record = ref.GetSlotRecord(); record && ref.IsFound()) {
        // The fixed properties of primitives are methods and accessors.
        ScriptTraits* traits = GetValueTraits(value);
        ScriptVTable* table = traits ? traits->GetVTable() : nullptr;
        const int32_t offset = record->GetOffset();
        switch (record->GetKind()) {
        case ScriptSlotRecord::Kind_Setter:
        case ScriptSlotRecord::Kind_GetterSetter: {
            if (!table || offset < 0 || size_t(offset) + 1 >= table->GetSize()) return false;
            ScriptValue ignored;
            Execute(table->GetEntry(size_t(offset) + 1), value, ignored, 1, &newValue);
            return !IsExceptionPending();
        }
        case ScriptSlotRecord::Kind_Method: ThrowReferenceError(ScriptError(ScriptError::CannotAssignToMethod, *this)); return false;
        case ScriptSlotRecord::Kind_Getter: ThrowReferenceError(ScriptError(ScriptError::ConstWrite, *this)); return false;
        default: break;
        }
    } else if (ScriptValue* dynamic = ref.GetDynamicValue()) {
        dynamic->Assign(newValue);
        return true;
    }
    ThrowReferenceError(ScriptError(ScriptError::CannotCreateProperty, *this));
    return false;
}

namespace {

// The lookup of a name in one scope value (see FindPropertyInScopes).
bool FindInScopeValue(ScriptVM& vm, const ScriptValue& scope, const Multiname& name, const ASString& text,
                      ScriptPropertyRef& out)
{
    ScriptTraits* traits = vm.GetValueTraits(scope);
    if (!traits) return false;
    const int64_t index = traits->FindSlotIndex(name, text);
    if (index >= 0) {
        out = ScriptPropertyRef(scope, traits->GetSlots().GetRecord(index), index);
        return true;
    }
    auto* object = scope.IsObjectKind() ? static_cast<ScriptObject*>(scope.GetObject()) : nullptr;
    if (!object || !(traits->IsGlobalObjectTraits() || (scope.GetFlags() & ScriptVM::WithScopeFlag))) return false;
    ScriptPropertyRef found;
    if (!object->FindObjectProperty(found, name, ScriptObject::Find_Read)) return false;
    // A hit in a prototype still names the scope value as where the name was found.
    if (ScriptValue* dynamic = found.GetDynamicValue()) out = ScriptPropertyRef::MakeDynamic(scope, dynamic);
    else if (ScriptSlotRecord* record = found.GetSlotRecord()) out = ScriptPropertyRef(scope, record, found.GetSlotIndex());
    else out = found;
    return true;
}

} // namespace

ScriptPropertyRef ScriptVM::FindPropertyInScopes(const Multiname& name, const ScriptValueArray* savedScope,
                                                 ScriptAppDomain* domain)
{
    ScriptPropertyRef ref;
    ASString text(Strings);
    if (!name.GetName().ToString(text)) return ref;
    const CallFrame* top = Frames.GetTop();
    const size_t base = top ? top->ScopeBase : 0;
    for (size_t i = Scopes.GetSize(); i-- > base;)
        if (FindInScopeValue(*this, Scopes[i], name, text, ref)) return ref;
    for (size_t i = savedScope ? savedScope->GetSize() : 0; i-- > 0;)
        if (FindInScopeValue(*this, (*savedScope)[i], name, text, ref)) return ref;
    return FindDefinition(name, text, domain);
}

ScriptPropertyRef ScriptVM::FindDefinition(const Multiname& name, ScriptAppDomain* domain)
{
    ASString text(Strings);
    if (!name.GetName().ToString(text)) return ScriptPropertyRef();
    return FindDefinition(name, text, domain);
}

ScriptPropertyRef ScriptVM::FindDefinition(const Multiname& name, const ASString& text, ScriptAppDomain* domain)
{
    ScriptPropertyRef ref;
    // When the domains know a class of that name, only the globals of its file can define it.
    const ScriptPtr<ScriptClassTraits>* entry =
        name.IsAnyName() ? nullptr : (domain ? domain : SystemDomain.Get())->FindClassTraits(name);
    const ScriptClassTraits* known =
        name.IsAnyName() ? GetBuiltinClassTraits(Builtin::Class) : entry ? entry->Get() : nullptr;
    for (size_t i = 0; i < Globals.GetSize(); ++i) {
        const ScriptTraits* traits = Globals[i]->GetTraits();
        if (known && traits && traits->GetAbcFile() != known->GetAbcFile()) continue;
        if (FindInScopeValue(*this, ScriptValue(Globals[i]), name, text, ref)) return ref;
    }
    return ScriptPropertyRef();
}

// ---- construction ----

namespace {

ScriptObject* MakeOf(ScriptNamedTraits* traits)
{
    if (!traits) return nullptr;
    ScriptValue made;
    traits->MakeObject(made);
    if (!made.IsObjectKind() || !made.GetObject()) return nullptr;
    // The creation reference passes to the caller as it is: a reference added and dropped here
    // would list every new object as a possible cycle root.
    auto* object = static_cast<ScriptObject*>(made.GetObject());
    made.SetRaw(ScriptValue::Kind_Undefined, 0, 0);
    return object;
}

} // namespace

ScriptObject* ScriptVM::MakeObject() { return MakeOf(GetBuiltinTraits(Builtin::Object)); }

ScriptObject* ScriptVM::MakeArray() { return MakeOf(GetBuiltinTraits(Builtin::Array)); }

bool ScriptVM::ConstructByName(const char* name, ScriptAppDomain* domain, ScriptValue& result, unsigned argc,
                               const ScriptValue* argv, bool push)
{
    const size_t frames = Frames.GetFrameCount();
    ScriptClass* found = GetClassByName(name, name ? std::strlen(name) : 0, domain);
    if (!found) {
        if (!IsExceptionPending()) ThrowReferenceError(ScriptError(ScriptError::DefinitionNotFound, *this));
        return false;
    }
    if (const auto* traits = dynamic_cast<const AbcClassTraits*>(found->GetClassTraits()); traits && !traits->IsDefined()) {
        ThrowTypeError(ScriptError(ScriptError::NullObjectReference, *this));
        return false;
    }
    ScriptValue held;
    held.AssignClass(found);
    found->Construct(result, argc, argv, push);
    return !IsExceptionPending() && Frames.GetFrameCount() > frames;
}

bool ScriptVM::ConstructInstance(ScriptPtr<ScriptObject>& out, ScriptClass* classObject, unsigned argc,
                                 const ScriptValue* argv)
{
    ScriptValue result;
    if (classObject) {
        ScriptValue held;
        held.AssignClass(classObject);
        // A native class is told native code builds the instance; a class defined in bytecode
        // runs its constructor to its end here, as its caller reads the object at once.
        classObject->Construct(result, argc, argv, dynamic_cast<AbcClass*>(classObject) == nullptr);
    }
    auto* object = result.IsObjectKind() ? static_cast<ScriptObject*>(result.GetObject()) : nullptr;
    if (!classObject || IsExceptionPending() || !object) {
        out.Reset();
        ExceptionPending = false;
        return false;
    }
    out.SetPtr(object);
    return true;
}

bool ScriptVM::ConstructBuiltinObject(ScriptPtr<ScriptObject>& out, const char* qualifiedName, unsigned argc,
                                      const ScriptValue* argv)
{
    ScriptValue result;
    ConstructByName(qualifiedName, SystemDomain.Get(), result, argc, argv, true);
    auto* object = result.IsObjectKind() ? static_cast<ScriptObject*>(result.GetObject()) : nullptr;
    if (IsExceptionPending() || !object) {
        out.Reset();
        ExceptionPending = false;
        return false;
    }
    out.SetPtr(object);
    return true;
}

} // namespace Vantorium::Wqo
