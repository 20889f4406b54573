#include "ui/script/classes/DomainClass.h"

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/SysFile.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/URLBuilder.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcReader.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <cstring>
#include <iterator>

namespace Vantorium::Wqo {

namespace DomainMembers {

// The error of a path that cannot be opened, refused ones included.
constexpr int32_t CannotOpenFile = 1500;

// A loaded file and the bytes it points into: they live as long as the file does, so classes
// still in use never outlive their code, whatever happens to the Domain object.
class LoadedAbcFile : public AbcFile {
public:
    ArrayData<uint8_t> Bytes;
};

// The path a script names, inside the folder of the movie that runs it (the working folder when
// the VM runs no movie), and that folder; false when the loader's rules refuse it.
bool ResolvePath(ScriptVM& vm, const ASString& path, String* out, String* folder)
{
    if (!path.ToCStr() || std::strlen(path.ToCStr()) != path.GetSize()) return false;
    URLBuilder::LocationInfo location;
    location.Use = URLBuilder::File_Load;
    location.FileName = path.ToCStr();
    ScriptMovieRoot* root = vm.GetMovieRoot();
    MovieImpl* movie = root ? root->GetMovie() : nullptr;
    if (movie && movie->GetMovieDef()) location.ParentPath = movie->GetMovieDef()->GetFileUrl();
    *folder = URLBuilder::FolderOf(location.ParentPath);
    URLBuilder builder;
    return builder.BuildURL(out, location);
}

// load(path): true when the file held bytecode of version 46.16 whose classes joined the domain.
void Load(ORV_EVENT_THUNK_ARGS)
{
    instance::AppDomainWrapper* self = NativeThis<instance::AppDomainWrapper>(vm, thisValue);
    if (!self) return;
    result.SetBool(false);
    ASString path(vm.GetStringManager());
    if (argc > 0 && !argv[0].IsNull() && !argv[0].ToString(path)) return;
    String resolved, folder;
    Ptr<SysFile> file = Ptr<SysFile>::Adopt(new SysFile());
    // Read from the file opened, once it is seen to lie in the folder the name was checked against.
    if (argc == 0 || argv[0].IsNull() || !ResolvePath(vm, path, &resolved, &folder) || !file ||
        !file->Open(resolved, File::Open_Read | File::Open_Buffered) || !URLBuilder::OpenedInside(file.Get(), folder)) {
        vm.ThrowError(ScriptError(CannotOpenFile, vm));
        return;
    }
    const int32_t length = file->GetLength();
    Ptr<LoadedAbcFile> data = Ptr<LoadedAbcFile>::Adopt(new (vm.GetHeap()) LoadedAbcFile());
    if (length < 0 || length > DomainClass::MaxLoadSize || !data || !data->Bytes.Resize(size_t(length)) ||
        file->Read(data->Bytes.GetData(), length) != length) {
        file->Close();
        return;
    }
    file->Close();
    data->Name = resolved;
    data->BlockSize = uint32_t(length);
    AbcReader reader(data->Bytes.GetData(), size_t(length));
    if (!reader.ReadFile(*data)) return;
    ScriptPtr<ScriptAbcFile> loaded;
    loaded.Pick(vm.LoadFile(data.Get(), self->GetDomain(), false));
    // A file whose classes cannot join the domain answers false, not an error.
    if (!loaded) {
        vm.ClearExceptionPending();
        return;
    }
    result.SetBool(true);
}

constexpr MethodThunkEntry ClassMethods[] = {
    {AppDomainRows::CurrentDomainGet, &DomainClass::TypeDesc, "currentDomain", nullptr, RowGetter},
};

constexpr MethodThunkEntry Methods[] = {
    {AppDomainRows::ParentDomainGet, &DomainClass::TypeDesc, "parentDomain", nullptr, RowGetter},
    {AppDomainRows::GetClass, nullptr, "getClass", nullptr, RowMethod(1, 1)},
    {Load, nullptr, "load", nullptr, RowMethod(1, 1)},
};

} // namespace DomainMembers

const ClassTypeDesc DomainClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "Domain",
                                          "flash.system", &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration DomainClass::Registration{&TypeDesc,
                                                  nullptr,
                                                  uint8_t(std::size(DomainMembers::ClassMethods)),
                                                  0,
                                                  uint8_t(std::size(DomainMembers::Methods)),
                                                  0,
                                                  DomainMembers::ClassMethods,
                                                  nullptr,
                                                  DomainMembers::Methods,
                                                  nullptr};

ScriptClassTraits* DomainClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits = ScriptClassTraits::BuildNative(
        vm, Registration, vm.GetObjectTraits(), ScriptClass::MakePlain, nullptr, 0,
        NativeInstanceTraits<instance::Domain>::Make, sizeof(NativeInstanceTraits<instance::Domain>));
    if (!traits) return nullptr;
    vm.SetBuiltinClass(ScriptVM::Builtin::Domain, traits);
    return traits;
}

} // namespace Vantorium::Wqo
