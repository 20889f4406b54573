// ScriptMovieRoot: the script side of one script-version-3 movie. It owns the movie's VM (made on
// first need) and the built-in names, loads the DoABC blocks a timeline reaches, keeps the action
// queue and the broadcast chains that run frame scripts and frame events, writes script output
// and uncaught errors to the movie's log, and is the movie's script root: frame steps,
// broadcasts, collection requests, Invoke and the host's values reach the scripts through it.
// It is also the VM's event host: display objects' script sides are their peers (made here by
// character kind as the player creates the objects), and the broadcast lists the event classes
// keep current are the movie root's chains.
#pragma once

#include "ui/kernel/Log.h"
#include "ui/player/ScriptRootHooks.h"
#include "ui/script/ActionEntry.h"
#include "ui/script/ActionQueue.h"
#include "ui/script/EventChains.h"
#include "ui/script/ExternalValue.h"
#include "ui/script/MovieHeapContext.h"
#include "ui/script/ScriptEventHost.h"
#include "ui/script/ScriptLoadEntry.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptValue.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Vantorium::Render::Text {
class Allocator;
}

namespace Vantorium::Wqo {

class AbcDataBuffer;
class AS3Support;
class ASStringNode;
class TextField;
class YqrMovieObjectDesc;
class DisplayObjContainer;
class DisplayObject;
class LoadStates;
class Loader;
class MoviePreloadTask;
class TaskManager;
class ExternalValueInterface;
class HostFunctionHandler;
class MovieDefImpl;
class MovieImpl;
class ScriptAbcFile;
class ScriptDisplayObject;
class ScriptMouseInput;
class ScriptMovieVM;
class ScriptObject;
class ScriptVM;
namespace instance {
class LoaderInfo;
}
class Sprite;

class ScriptMovieRoot : public ScriptRootHooks, public ScriptOutputInterface, public ScriptEventHost {
public:
    static constexpr unsigned BuiltinCount = 63;
    static const char* const BuiltinNames[BuiltinCount];
    enum : unsigned { LevelCount = ActionQueue::LevelCount };
    // Script traits type numbers of display objects: 17 to 28, containers from 24.
    enum : uint32_t { TraitsType_DisplayFirst = 17, TraitsType_ContainerFirst = 24, TraitsType_DisplayLast = 28 };
    // Log ids of script output by kind (trace and the fourth kind, errors, warnings).
    enum : int32_t { Log_Trace = 0x1000, Log_Error = 0x34000, Log_Warning = 0x24000, Log_Other = 0x6000 };
    // The player's own warnings.
    static constexpr int32_t Log_PlayerWarning = 0x21000;

    // Attaches itself to the movie (which keeps it) with the movie's host-value interface.
    ScriptMovieRoot(MovieHeapContext* context, MovieImpl* movie, AS3Support* support);
    ~ScriptMovieRoot() override;

    MovieImpl* GetMovie() const override { return pMovie; }
    void SetMovie(MovieImpl* movie) { pMovie = movie; }
    uint8_t GetVMVersion() const { return VMVersion; }
    MovieHeapContext* GetMovieHeapContext() const { return pHeapContext.Get(); }
    ASStringManager* GetStringManager() const { return pHeapContext->GetStrings(); }
    Render::Text::Allocator* GetTextAllocator() override;
    MemoryHeap* GetMovieHeap() const override;
    bool ChargeOutside(uint64_t bytes, HeldBytes*& account) override;
    ExternalValueInterface* GetExternalInterface() const { return pExternal.get(); }
    ScriptVM* GetVM() const;
    ScriptMovieVM* GetMovieVM() const { return pVM.get(); }
    ASStringNode* GetBuiltin(unsigned index) const { return Builtins[index]; }

    // ---- the movie's hooks ----
    // Gives the object the peer of its kind.
    void OnObjectCreated(DisplayObjectBase* object) override;
    void OnEnterFrame(MovieImpl*) override { BroadcastEnterFrame(); }
    void OnFrameConstructed(MovieImpl*) override;
    void OnFrameEntered(Sprite* sprite, uint32_t frame) override;
    // The root movie starts: the VM is made and the first frame's step runs, then level 3.
    void OnRootPlaced(MovieImpl*, Sprite*) override;
    void OnCollect(MovieImpl*) override;
    void OnResize(MovieImpl*) override { NotifyStageResize(); }
    void OnMouseInput(MovieImpl* movie, unsigned c, uint32_t buttons, int8_t wheel) override;
    void OnKeyInput(MovieImpl* movie, unsigned c, bool down, uint32_t keyCode, uint8_t modifiers) override;
    // The object losing the focus hears the move first and may refuse it; then "focusOut" goes to
    // it and "focusIn" to the object gaining the focus.
    bool OnFocusChanging(MovieImpl* movie, unsigned c, InteractiveObject* from, InteractiveObject* to, bool byKey,
                         uint32_t keyCode, bool shift) override;
    void OnFocusChanged(MovieImpl* movie, unsigned c, InteractiveObject* from, InteractiveObject* to) override;
    bool Invoke(MovieImpl*, const char* path, const char* format, va_list args) override;
    void Shutdown(MovieImpl*) override;

    // The movie's stage object: an empty sprite drawn above every level, made on first need;
    // objects scripts add to the stage hang below it. Null without a movie.
    DisplayObjectBase* GetStageObject();
    DisplayObjectBase* PeekStageObject() const { return StageObject.Get(); }
    // Whether scripts see the object under the stage though the player gives it no parent: the
    // level-0 root timeline.
    bool IsUnderStage(const DisplayObjectBase* display) const;
    // The profiler's description of the display tree, allocated from the heap: the stage (named
    // by its instance name) holding the level roots in level order, then the objects scripts put
    // on the stage, each container described down to its last child however deep. Null when the
    // movie has neither a stage object nor a level root, or memory ran out.
    Ptr<YqrMovieObjectDesc> CreateMovieObjectDesc(MemoryHeap* heap) const;
    // One element of a text field's "setImageSubstitutions": its "subString" (1 to 15
    // characters) drawn as its "image" BitmapData, sized by "width" and "height" and placed by
    // "baseLineX" and "baseLineY" (pixels; the image's own size, and a base line one pixel above
    // its bottom, when absent). A text already substituted keeps its first image; a refused
    // element is written to the log with its number and changes nothing.
    void ProceedImageSubstitution(TextField& field, size_t number, const ScriptValue& element);

    // ---- event host ----
    ScriptObject* GetScriptObject(DisplayObjectBase* display) override;
    // The stage, when it exists, for the level-0 root timeline.
    DisplayObjectBase* GetParentAboveTop(DisplayObjectBase* display) override;
    // A script's enterFrame listener also marks the object as entered: it exists before the next
    // broadcast, so that broadcast reaches it (only objects the player makes during a frame wait
    // for the one after their first).
    void AddToBroadcastList(uint32_t code, DisplayObjectBase* display) override;
    void RemoveFromBroadcastList(uint32_t code, DisplayObjectBase* display) override { RemoveFromChain(code, display); }
    void InvalidateAdvanceList() override { AdvanceListInvalid = true; }
    bool IsAdvanceListInvalid() const { return AdvanceListInvalid; }
    void Log(uint32_t messageId, const char* text) override { LogById(int32_t(messageId), text); }
    // Whether the function's code came from one of the definition's bytecode blocks.
    bool IsDefinedByMovie(const ScriptValue& function, const MovieDefImpl* movie) override;
    // The peers of this movie's objects, kept so that the script heap can go before them.
    void LinkPeer(ScriptDisplayObject* peer);
    void UnlinkPeer(ScriptDisplayObject* peer);
    ScriptDisplayObject* GetFirstPeer() const { return pFirstPeer; }
    ScriptMouseInput& GetMouseInput() { return *pMouse; }
    // A key record of controller c goes to the controller's focused object, else to the stage.
    bool RouteKeyEvent(unsigned c, bool down, uint32_t keyCode, uint8_t modifiers);
    // Hands a player event to the object's peer; false when nothing took it.
    bool DeliverEvent(DisplayObjectBase* target, const ActionEvent& event);

    // ---- output ----
    void Output(Kind kind, std::string_view text) override;
    void LogError(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // A line under a message id of the movie's log (nothing without a log).
    void LogById(int32_t id, const char* text) const;
    // The report of live script objects (ScriptObjectsReport.cpp), written as trace output; the
    // flags are SystemEx's REPORT_ bits, the filter a text the defining file's name must hold.
    enum : uint32_t { Report_ShortFileNames = 1, Report_NoCircularReferences = 2, Report_NoOverallStats = 4,
                      Report_OnlyAnonymousAddresses = 8 };
    void PrintObjectsReport(uint32_t flags, const char* filter);

    // ---- VM and script blocks ----
    // Makes the VM when missing; whether one exists.
    bool Init();
    // The number of instructions the movie's scripts may run in all (-1 none), for hosts that
    // play movies they do not trust; set before the VM is made, or on the VM made.
    void SetInstructionBudget(int64_t budget);
    // The longest one run of the movie's scripts from the player may take, in seconds (0 or less:
    // none; 15 unless the host sets another): past it the script ends with ScriptTimeoutError
    // 1502 and the movie goes on. Set before the VM is made, or on the VM made.
    void SetScriptTimeLimit(double seconds);
    // Loads a block for the timeline that reached it and runs its initialisation; a block of the
    // same name already in the domain is not run again. False when it does not parse or throws.
    bool ExecuteAbc(AbcDataBuffer* block, Sprite* sprite);
    // The files loaded from a definition's blocks (each block reached counts).
    size_t GetLoadedFileCount(MovieDefImpl* def) const;
    // Initialisations display objects announced; the next frame step or ExecuteActions runs them.
    void AnnounceInits(uint32_t count) { PendingInits += count; }
    // Runs the constructor frame a caller just pushed, to its end; constructions announced before
    // it (the document object's, below it on the frame stack) go on waiting.
    void RunPushedConstructor() { RunInits(1); }
    uint32_t GetPendingInits() const { return PendingInits; }
    // The instance of the document class (SymbolClass id 0) made when the root was placed, or
    // undefined. Until display objects have script sides it is kept here, not bound to the root.
    const ScriptValue& GetDocumentObject() const { return DocumentObject; }

    // ---- frame processing ----
    void AdvanceFrame(bool nextFrame);
    void ExecuteActions();
    // The root timeline's frame step (nothing without the first-frame flag).
    void RunRootFrameStep(bool firstFrame);
    void ExecuteFrameScripts();
    // Queues the frame scripts of the frames timelines entered (action level 3).
    void QueueFrameScripts();
    // What follows a script's goto: the entered frames' scripts are queued and, unless the queue
    // is running already, levels 0, 1 and 3 run at once.
    void RunGotoActions();
    // A timeline's script for a frame, or null (undefined when none).
    const ScriptValue* FindFrameScript(const Sprite* sprite, uint32_t frame) const;
    void BroadcastEnterFrame() { Broadcast(EventChains::Event_EnterFrame); }
    void NotifyStageResize() { Broadcast(EventChains::Event_Resize); }
    void SetActive(bool active);
    void InvalidateRender() { RenderInvalidated = true; }
    // A timeline's script for one of its frames (what addFrameScript stores); undefined removes it.
    bool SetFrameScript(Sprite* sprite, uint32_t frame, const ScriptValue& function);

    // ---- action queue ----
    // A fresh entry linked at the end of the level; null (logged) when memory ran out.
    ActionEntry* InsertAction(unsigned level);
    void RunLevel(unsigned level);
    void RunLevels0to5();
    void MoveLevel(unsigned from, unsigned to);
    // Entries of the level aimed at the object become inert; with callsOnly only the script
    // function calls do, and its queued events (frameConstructed, exitFrame) still arrive.
    void RemoveActionsFor(unsigned level, DisplayObjectBase* object, bool callsOnly = false);
    void ClearAll();
    size_t GetActionCount(unsigned level) const;
    const ActionQueue& GetActionQueue() const { return Actions; }

    // ---- broadcast chains ----
    bool AddToChain(uint32_t id, DisplayObjectBase* object);
    void RemoveFromChain(uint32_t id, DisplayObjectBase* object) { Chains.Remove(id, object); }
    void Broadcast(uint32_t id);
    const EventChains& GetEventChains() const { return Chains; }

    // ---- collection ----
    void ForceCollectGarbage(int kind);
    void CollectGarbageSoon();
    void SuspendGarbageCollection(bool suspend);
    void ScheduleGarbageCollection(int kind);

    // ---- cursor ----
    // Tells of a cursor change: the stage's "mouseCursorChange" listeners first while extensions
    // are on (a prevented default ends it there), then the host's user-event handler.
    void ChangeMouseCursorType(unsigned mouseIndex, int32_t cursorType);
    // The change of a named cursor (exact names; others are auto, -1), then kept in the mouse's
    // state.
    void SetMouseCursorByName(const char* name, unsigned mouseIndex);
    static int32_t CursorTypeOfName(const char* name);
    // "arrow", "hand", "ibeam", "button", else "auto".
    static const char* CursorTypeName(int32_t type);

    // ---- host values ----
    void ToExternalValue(const ScriptValue& value, ExternalValue& out);
    void FromExternalValue(const ExternalValue& value, ScriptValue& out);
    void SetExternalInterfaceRetVal(const ExternalValue& value) { FromExternalValue(value, ExternalRetVal); }
    const ScriptValue& GetExternalInterfaceRetVal() const { return ExternalRetVal; }
    // A script string of the text (null: the empty string), as a host value holding the script
    // reference.
    bool CreateString(ExternalValue& out, const char* text);
    bool CreateStringW(ExternalValue& out, const char16_t* text);
    // An instance of the class (null: Object) constructed with the arguments, its constructor run;
    // undefined (the error written) when it threw or the class is missing. Needs the VM.
    bool CreateObject(ExternalValue& out, const char* className, const ExternalValue* args, uint32_t count);
    // A new empty Array; needs the VM.
    bool CreateArray(ExternalValue& out);
    // A script function whose calls go to the host's handler, as a host value (Object); false
    // without a VM or memory.
    bool CreateFunction(HostFunctionHandler* handler, void* userData, ExternalValue& out);
    // The script object of the child of that name of a container's script object, or null.
    ScriptObject* FindChildScriptObject(ScriptObject* container, const char* name);
    bool GotoLabeledFrame(ScriptObject* object, const char* label, bool stop);
    bool GetWorldMatrix(ScriptObject* object, float* matrix);

    // ---- paths and host variables (ScriptMovieRootPaths.cpp) ----
    // How SetVariable and the array writers remember a value they set.
    enum : uint32_t { Set_Normal = 0, Set_Sticky = 1, Set_Permanent = 2 };
    // Element types of the bulk array reads and writes.
    enum : uint32_t { Array_Int = 0, Array_Double = 1, Array_Float = 2, Array_String = 3, Array_StringW = 4,
                      Array_Value = 5 };
    // A dotted path ("root.Panel.Check", "stage.root1", "flash.geom.Point") to a script value.
    bool ResolvePath(const char* path, ScriptValue& out);
    bool GetVariable(ExternalValue& out, const char* path);
    bool IsAvailable(const char* path);
    bool SetVariable(const char* path, const ExternalValue& value, uint32_t setType);
    // Sets the variables remembered under the object's path on its script object.
    void ApplyStickyVariables(DisplayObjectBase* display);
    size_t GetStickyVariableCount() const { return StickyVars.size(); }
    uint32_t GetVariableArraySize(const char* path);
    bool GetVariableArray(uint32_t type, const char* path, uint32_t first, void* data, uint32_t count);
    bool SetVariableArray(uint32_t type, const char* path, uint32_t first, const void* data, uint32_t count,
                          uint32_t setType);
    bool SetVariableArraySize(const char* path, uint32_t count, uint32_t setType);
    // Calls the function the path names with arguments built from a format ("%d %s ...").
    bool Invoke(const char* path, ExternalValue* result, const char* format, ...);
    bool Invoke(const char* path, ExternalValue* result, const ExternalValue* args, uint32_t count);
    bool InvokeArgs(const char* path, ExternalValue* result, const char* format, va_list args);
    void ParseArguments(std::vector<ScriptValue>& out, const char* path, const char* format, va_list args);
    // Names the host may call directly (registered by the script side); a name given again
    // replaces its value.
    void AddInvokeCallback(const ASString& name, const ScriptValue& value);
    const ScriptValue* FindInvokeCallback(const char* path) const;

    // ---- loads for scripts (ScriptMovieRootLoads.cpp) ----
    // A Loader's load of a URLRequest's URL (null: the empty URL): a protocol image whose scheme
    // carries the leading 's' is processed within the call, anything else waits in the movie's
    // load queue for the next advance.
    void QueueLoad(ScriptObject* request, const ScriptLoadTarget& target, int level);
    // A load of a copy of the bytes, taken now.
    void QueueLoadBytes(const uint8_t* data, size_t size, const ScriptLoadTarget& target, int level);
    // Processes one entry: reads the movie or image (relative to this movie's folder; absolute
    // names, schemes and ".." leaving it are unopenable), refuses movies of another script version,
    // makes the content and raises the LoaderInfo's events. Without states the movie's are taken.
    void ProcessLoadImage(ScriptLoadEntry& entry, LoadStates* states = nullptr);
    // A URL loader's load of a URLRequest's URL (null: the empty URL), of load type 0x20 when the
    // loader wants bytes, else 4. It waits in the movie's load queue, and is read, inside the
    // movie's folder, when the movie next advances. An earlier pending load of the same loader
    // ends silently.
    void QueueURLLoad(ScriptObject* request, ScriptURLLoader* loader, int level);
    // Completes a data load whose file was read (or failed: ok false): "Can't open <url>" to the
    // loader's error; else the content in the loader's format, open, progress (size, size) and
    // complete.
    void ProcessLoadData(ScriptURLLoader* loader, const String& url, const uint8_t* data, size_t size, bool ok);
    // Completes a variables load: the decoded variables of the text, progress (size, size) and
    // complete; a failed one reports as ProcessLoadData does.
    void ProcessLoadVars(ScriptURLLoader* loader, const String& url, const char* text, size_t size, bool ok);
    // Loaded definitions in use, counted per load.
    void RegisterLoadedDef(MovieDefImpl* def);
    // Answers whether the last use went.
    bool ReleaseLoadedDef(MovieDefImpl* def);
    uint32_t GetLoadedDefUses(const MovieDefImpl* def) const;
    size_t GetLoadedDefCount() const { return LoadedDefs.size(); }
    // Pending loads of the Loader end silently.
    void CancelLoadsFor(const ScriptObject* loader);
    // Hands a content load to the task manager's threads: the Loader's earlier threaded loads are
    // superseded. False (the entry destroyed, nothing raised) when no task could be made.
    bool QueueLoadTask(std::unique_ptr<ScriptLoadEntry> entry);
    // One frame's step of a threaded load; whether it finished.
    bool ProcessLoadTask(ScriptLoadEntry& entry, MoviePreloadTask* task, uint32_t& lastBytes, bool& started,
                         bool& contentCreated);
    // What unloadAndStop takes from a movie that is no longer loaded: the stage's listeners its
    // code added, its interval timers and the focus its objects hold.
    void DropMovieObjects(MovieDefImpl* def, DisplayObjectBase* content);
    // Unloads from the VM the files a movie's blocks brought once its definition is no longer
    // loaded, and forgets them: loading that movie again runs its blocks again.
    void UnloadMovieFiles(MovieDefImpl* def);
    size_t GetPendingLoadCount() const;
    void LinkLoadEntry(ScriptLoadEntry* entry);
    void UnlinkLoadEntry(ScriptLoadEntry* entry);

private:
    // A new peer of the object for this root, and its size.
    template <class Peer, class Object>
    Peer* MakePeer(Object* object, uint64_t& bytes)
    {
        bytes = sizeof(Peer);
        return new (std::nothrow) Peer(object, this);
    }
    struct LoadedDef {
        Ptr<MovieDefImpl> Def;
        uint32_t Uses;
    };
    // The entry's definition with a reference; null with *ended set when the load failed (its
    // error raised), null alone for a load that goes on without content.
    MovieDefImpl* LoadDefinition(ScriptLoadEntry& entry, LoadStates* states, bool* ended);
    // A data load's file, resolved inside the movie's folder and read whole (at most 64 MiB).
    bool ReadDataFile(const String& url, LoadStates* states, std::unique_ptr<uint8_t[]>& bytes, size_t& size);
    void NotifyLoadError(ScriptLoadEntry& entry);
    DisplayObjectBase* CreateImageContent(MovieDefImpl* def, DisplayObjContainer* container, instance::LoaderInfo* info);
    DisplayObjectBase* CreateMovieContent(MovieDefImpl* def, DisplayObjContainer* container, instance::LoaderInfo* info,
                                          ScriptAppDomain* domain);
    void ConstructLoadedContent(ScriptDisplayObject* peer, instance::LoaderInfo* info);
    // The root timeline's own LoaderInfo (content the root, no Loader), before its constructor runs.
    void AttachRootLoaderInfo(Sprite* root);
    void AddLoaderChild(DisplayObjContainer* container, DisplayObject* child);
    // The loader the loads read through: the movie's states, its own resource library.
    Loader* GetFileLoader();
    void DetachLoadEntries();
    // The task manager loads may run on (the movie's, else its definition's), or null.
    Ptr<TaskManager> GetTaskManager() const;
    // Queues init and complete (either may be left out) for the action queue's level 6.
    void QueueLoadEvents(ScriptLoadEntry& entry, DisplayObjectBase* content, bool init, bool complete);

    struct DefRootNode {
        MovieDefImpl* Def;
        std::vector<ScriptPtr<ScriptAbcFile>> Files;
    };
    struct FrameScript {
        Ptr<Sprite> Timeline;
        uint32_t Frame;
        ScriptValue Function;
        bool Entered;
    };

    // The display object of a display object's script object (traits types 17 to 28), or null.
    DisplayObjectBase* DisplayObjectOf(ScriptObject* object) const;
    struct StickyVariable {
        std::string Path;
        std::string Name;
        ScriptValue Value;
        bool Permanent;
    };
    // The path sticky variables are kept under: a display object's own path from "root".
    std::string StickyPathOf(const ScriptValue& parent, const std::string& text) const;
    bool CallResolved(const char* path, ExternalValue* result, std::vector<ScriptValue>& args, bool writeErrors);
    void ExecuteEntry(ActionEntry& entry);
    void RunPendingInits();
    // Runs the top count frames of the VM's stack; what they leave on the operand stack goes and
    // an error they leave is written.
    void RunInits(uint32_t count);
    // Names the main timeline and makes its document object, once.
    void StartDocument(Sprite* root);
    // Constructs the document class of the root's definition; its constructor waits as a pending
    // initialisation.
    void CreateDocumentObject(Sprite* root);
    void WritePending();
    DefRootNode* RootNodeFor(MovieDefImpl* def);
    void ReleaseScriptState();
    static void ReleaseEntry(ActionNode* node);

    MovieImpl* pMovie;
    Ptr<AS3Support> pSupport;
    uint8_t VMVersion;
    Ptr<MovieHeapContext> pHeapContext;
    std::unique_ptr<ScriptMovieVM> pVM;
    ScriptValue ExternalRetVal;
    ScriptValue DocumentObject;
    bool DocumentStarted = false;
    uint32_t CollectCounters[2] = {};
    ActionQueue Actions;
    EventChains Chains;
    ASStringNode* Builtins[BuiltinCount] = {};
    uint32_t PendingInits = 0;
    uint32_t RunningLevels = 0; // levels being run, nested
    int64_t InstructionBudget = -1;
    double ScriptTimeLimit = 15.0; // the VM's default
    uint32_t SuspendCount = 0;
    uint64_t LastFrameCounter = 0;
    bool RenderInvalidated = false;
    uint8_t RootLoadFlags = 0;
    bool AdvanceListInvalid = false;
    ScriptDisplayObject* pFirstPeer = nullptr;
    Ptr<DisplayObjectBase> StageObject;
    std::unique_ptr<ScriptMouseInput> pMouse;
    std::unique_ptr<ExternalValueInterface> pExternal;
    std::vector<DefRootNode> DefRoots;
    std::vector<FrameScript> FrameScripts;
    std::vector<StickyVariable> StickyVars;
    std::vector<std::pair<ASString, ScriptValue>> InvokeCallbacks;
    // Texts handed out by the last array read, alive until the next one.
    std::vector<ASString> HeldStrings;
    std::vector<char16_t> HeldWide;
    std::vector<LoadedDef> LoadedDefs;
    std::vector<ScriptLoadEntry*> LoadEntries; // not owned: the movie's load queue holds them
    std::unique_ptr<Loader> pFileLoader;
    uint32_t BytesLoads = 0;
};

} // namespace Vantorium::Wqo
