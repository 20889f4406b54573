// flash.display.DisplayObject: the script face of one player display object. The instance holds a
// counted link to its player object and, on a movie's root, the LoaderInfo. A player-made object
// is bound before any script constructor runs (its peer names it while the instance is made); a
// script-made one is bound when its native constructor runs, by the classes that can make their
// player object. The others (DisplayObject itself, InteractiveObject, DisplayObjectContainer,
// MorphShape, AVM1Movie, Stage and script subclasses of these) raise ArgumentError 2012 when a
// script constructs them, so no member ever meets an unbound instance.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/RectF.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <cstdint>

namespace Vantorium::Wqo {

class DisplayObjContainer;
class DisplayObjectBase;
class MovieDefImpl;
class Resource;
class ScriptDisplayObject;

// What a script class is bound to among the symbols of the movie's definitions: its SymbolClass
// entry, else its export name, in the main definition first, then in every other definition
// bound into the movie.
struct ClassResource {
    Ptr<Resource> pResource;
    MovieDefImpl* pDef = nullptr;
    uint32_t Id = 0; // its character id
};
// With ancestors, the class's script-defined ancestors are tried in turn after it; the first hit
// wins. False when nothing is bound (or the VM plays no movie).
bool FindClassResource(ScriptVM& vm, const ScriptTraits* traits, bool ancestors, ClassResource& out);

namespace instance {

class DisplayObject : public EventDispatcher {
public:
    // The built-in type numbers of the display classes; 24 and above are containers.
    enum : uint32_t {
        Type_DisplayObject = 17,
        Type_InteractiveObject = 18,
        Type_MorphShape = 20,
        Type_AVM1Movie = 21,
        Type_Bitmap = 22,
        Type_SimpleButton = 23,
        Type_Container = 24,
        Type_Sprite = 25,
        Type_MovieClip = 26,
        Type_Stage = 27,
        Type_Loader = 28,
    };

    // Takes the player object a peer is binding, when one is.
    DisplayObject(ScriptCycleCollector* collector, ScriptTraits* traits);
    ~DisplayObject() override;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    DisplayObjectBase* GetDisplayObject() const override { return pDispObj.Get(); }
    // The native constructor: binds a script-made instance (ArgumentError 2012 for the classes
    // that cannot make a player object) and runs the class's set-up.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    // The player object, made first by the classes that can make one; null when none exists.
    virtual DisplayObjectBase* CreateStageObject() { return pDispObj.Get(); }
    // What a class does once its instance is bound; player says who made the object first.
    virtual void OnBound(bool player) {}

    // The peer of the bound player object, or null.
    ScriptDisplayObject* GetPeer() const;
    ScriptObject* GetLoaderInfo() const { return LoaderInfo.Get(); }
    void SetLoaderInfo(ScriptObject* info) { LoaderInfo.SetPtr(info); }
    // The built-in type number of the instance's traits (0 for none).
    uint32_t GetTypeNumber() const;

    // The player object a peer binds to the next display instance made (set around its
    // construction only); the constructor takes it.
    static void SetPendingBinding(ScriptVM& vm, DisplayObjectBase* display);

protected:
    // Makes the player object for a script-made instance: the character the class (or a script
    // ancestor) is bound to in the movie, else the built-in character of that id; the new object's
    // peer points back weakly. Null when the VM has no movie.
    DisplayObjectBase* MakePlayerObject(uint32_t builtinId);
    // Binds (a reference is taken) and tells the peer.
    void Bind(DisplayObjectBase* display, bool player);

    Ptr<DisplayObjectBase> pDispObj;
    ScriptPtr<ScriptObject> LoaderInfo;
    bool Initialized = false;
};

} // namespace instance

struct DisplayObjectClass {
    static const ClassTypeDesc* const Interfaces[2];
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.display.DisplayObject";
};

// The display instance a value holds: null for null and undefined (no error); TypeError 1034
// for any other value that is not a display object (then *refused is set).
instance::DisplayObject* DisplayArgument(ScriptVM& vm, const ScriptValue& value, bool* refused);

// The player keeps the main timeline as level 0 beside the stage object, not in its list, while
// scripts see it on the stage. The timeline when d is the stage, else null.
DisplayObjContainer* StageTimeline(ScriptVM& vm, const DisplayObjectBase* d);

// What d shows in its own space (twips), strokes included or not: on the stage, what the main
// timeline shows as well.
Render::RectF LocalShownBounds(ScriptVM& vm, const DisplayObjectBase* d, bool strokes);

// The script object of a player object, made and constructed on demand; null without a peer.
ScriptObject* EnsureScriptObject(DisplayObjectBase* display);

// The factory of a display class: its parent through the VM, the instance traits of T and the
// type number on both traits.
template <const ClassRegistration& Record, class T, uint32_t TypeNumber>
void DisplayClassFactory(ScriptVM& vm, ScriptTraits*& out)
{
    NativeEventFactory<Record, T, ScriptClass::MakePlain>(vm, out);
    if (!out) return;
    out->SetTypeNumber(TypeNumber);
    if (ScriptNamedTraits* instanceTraits = static_cast<ScriptClassTraits*>(out)->GetInstanceTraits())
        instanceTraits->SetTypeNumber(TypeNumber);
}

// The registration of a display class without class members.
#define ORV_DISPLAY_REGISTRATION(ClassStruct, Instance, TypeNumber, Methods)                                           \
    const ClassRegistration ClassStruct::Registration                                                                  \
    {                                                                                                                  \
        &ClassStruct::TypeDesc, DisplayClassFactory<ClassStruct::Registration, Instance, TypeNumber>, 0, 0,          \
            uint8_t(std::size(Methods)), 0, nullptr, nullptr, Methods, nullptr                                        \
    }

} // namespace Vantorium::Wqo
