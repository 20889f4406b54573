#include "ui/script/ScriptMovieRoot.h"

#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/ASStringNode.h"
#include "ui/player/CharacterDef.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/Loader.h"
#include "ui/player/TaskManager.h"
#include "ui/player/EventId.h"
#include "ui/player/InteractiveObject.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/player/UserEventHandler.h"
#include "ui/render/text/Allocator.h"
#include "ui/script/AS3Support.h"
#include "ui/script/AbcDataBuffer.h"
#include "ui/script/AbcScriptGlobal.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcReader.h"
#include "ui/script/ActionQueueIterator.h"
#include "ui/script/DoABCTag.h"
#include "ui/script/ExternalValueInterface.h"
#include "ui/script/HostFunction.h"
#include "ui/script/Multiname.h"
#include "ui/script/OperandStack.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptBitmap.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptInteractiveObject.h"
#include "ui/script/ScriptSprite.h"
#include "ui/script/ScriptMouseInput.h"
#include "ui/script/ScriptMovieClip.h"
#include "ui/script/ScriptMovieVM.h"
#include "ui/script/ScriptShape.h"
#include "ui/script/ScriptSimpleButton.h"
#include "ui/script/ScriptStage.h"
#include "ui/script/ScriptStaticText.h"
#include "ui/script/ScriptTextField.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptPropertyRef.h"
#include "ui/script/ScriptTraits.h"
#include "ui/script/WideStringBuffer.h"
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

namespace Vantorium::Wqo {

const char* const ScriptMovieRoot::BuiltinNames[BuiltinCount] = {
    "", "undefined", "null", "void", "true", "false", "boolean", "number", "string", "function", "object", "xml",
    "unknown", "hitArea", ",", "0", "NaN", "Infinity", "-Infinity", "[object ", "]", "namespace", "global", "length",
    "toString", "valueOf", "Class", "Date", "activate", "added", "addedToStage", "removed", "removedFromStage",
    "deactivate", "enterFrame", "frameConstructed", "exitFrame", "timer", "timerComplete", "complete", "progress",
    "socketData", "open", "init", "render", "resize", "mouseCursorChange", "click", "doubleClick", "mouseDown",
    "mouseMove", "mouseOut", "mouseOver", "mouseUp", "mouseWheel", "rollOut", "rollOver", "keyDown", "keyUp",
    "gamePadAnalogChange", "textInput", "change", "scroll",
};

ScriptMovieRoot::ScriptMovieRoot(MovieHeapContext* context, MovieImpl* movie, AS3Support* support)
    : pMovie(movie), pSupport(support), VMVersion(support ? support->GetVersion() : 2), pHeapContext(context),
      pMouse(std::make_unique<ScriptMouseInput>(this))
{
    Actions.ReleaseNodeContents = ReleaseEntry;
    for (unsigned i = 0; i < BuiltinCount; ++i) Builtins[i] = GetStringManager()->CreateStringNode(BuiltinNames[i]);
    if (!movie) return;
    pExternal = std::make_unique<ExternalValueInterface>(movie, this);
    movie->SetScriptRoot(this);
}

ScriptMovieRoot::~ScriptMovieRoot()
{
    // Threads reading for this root's loads use its loader: they finish first.
    if (pFileLoader)
        if (Ptr<TaskManager> manager = pFileLoader->GetStateBag().GetState<TaskManager>(StateBag::State_TaskManager))
            manager->WaitAll();
    ReleaseScriptState();
    for (ASStringNode*& name : Builtins) {
        if (name) name->Release();
        name = nullptr;
    }
    if (ScriptCycleCollector* collector = pHeapContext->GetCollector()) collector->ForceCollect(nullptr, 1);
}

void ScriptMovieRoot::ReleaseScriptState()
{
    DetachLoadEntries();
    StickyVars.clear();
    InvokeCallbacks.clear();
    HeldStrings.clear();
    pMouse->Clear();
    // The display objects may outlive the script heap: their peers let go of it now.
    while (ScriptDisplayObject* peer = pFirstPeer) {
        UnlinkPeer(peer);
        peer->DetachFromRoot();
    }
    ClearAll();
    Chains.Clear();
    FrameScripts.clear();
    DefRoots.clear();
    ExternalRetVal.SetUndefined();
    DocumentObject.SetUndefined();
    DocumentStarted = false;
    if (StageObject && pMovie) pMovie->RemoveTopmostLevelCharacter(static_cast<DisplayObject*>(StageObject.Get()));
    StageObject = nullptr;
    if (pVM) {
        ForceCollectGarbage(2);
        pVM.reset();
    }
}

ScriptVM* ScriptMovieRoot::GetVM() const { return pVM.get(); }

MemoryHeap* ScriptMovieRoot::GetMovieHeap() const { return pHeapContext ? pHeapContext->GetHeap() : nullptr; }

bool ScriptMovieRoot::ChargeOutside(uint64_t bytes, HeldBytes*& account)
{
    account = nullptr;
    return !pHeapContext || pHeapContext->ChargeOutsideHeap(bytes, account);
}

Render::Text::Allocator* ScriptMovieRoot::GetTextAllocator()
{
    if (!pHeapContext->GetTextAllocator()) {
        Ptr<Render::Text::Allocator> made =
            Ptr<Render::Text::Allocator>::Adopt(new (GlobalHeap) Render::Text::Allocator(pHeapContext->GetHeap(), 0));
        pHeapContext->SetTextAllocator(made.Get());
    }
    return pHeapContext->GetTextAllocator();
}

// Output ------------------------------------------------------------------------------------------

void ScriptMovieRoot::Output(Kind kind, std::string_view text)
{
    if (!pMovie) return;
    Ptr<LogState> state = Ptr<LogState>::Adopt(pMovie->GetStateBag().GetLogState());
    Vantorium::Log* log = state ? state->GetLog() : nullptr;
    if (log)
        log->LogText(kind == Kind_Error ? Log_Error : kind == Kind_Warning ? Log_Warning : kind == Kind_Other ? Log_Other : Log_Trace,
                     text.data(), text.size());
}

void ScriptMovieRoot::LogById(int32_t id, const char* text) const
{
    if (!pMovie) return;
    Ptr<LogState> state = Ptr<LogState>::Adopt(pMovie->GetStateBag().GetLogState());
    Vantorium::Log* log = state ? state->GetLog() : nullptr;
    if (log) log->LogMessageById(id, "%s", text ? text : "");
}

void ScriptMovieRoot::LogError(const char* format, ...) const
{
    if (!pMovie) return;
    Ptr<LogState> state = Ptr<LogState>::Adopt(pMovie->GetStateBag().GetLogState());
    Vantorium::Log* log = state ? state->GetLog() : nullptr;
    if (!log) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log->LogError("%s", text);
}

void ScriptMovieRoot::WritePending()
{
    if (pVM) pVM->OutputPendingError();
}

// VM and blocks -----------------------------------------------------------------------------------

bool ScriptMovieRoot::Init()
{
    if (pVM) return true;
    ScriptCycleCollector* collector = pHeapContext->GetCollector();
    ASStringManager* strings = pHeapContext->GetStrings();
    if (!collector || !strings) return false;
    pVM.reset(new (std::nothrow) ScriptMovieVM(this, pHeapContext->GetHeap(), *strings, *collector));
    if (!pVM) return false;
    pVM->SetHeapContext(pHeapContext.Get());
    pVM->SetOutput(this);
    pVM->SetEventHost(this);
    pVM->SetInstructionBudget(InstructionBudget);
    pVM->SetScriptTimeLimit(ScriptTimeLimit);
    return true;
}

void ScriptMovieRoot::SetScriptTimeLimit(double seconds)
{
    ScriptTimeLimit = seconds;
    if (pVM) pVM->SetScriptTimeLimit(seconds);
}

void ScriptMovieRoot::SetInstructionBudget(int64_t budget)
{
    InstructionBudget = budget;
    if (pVM) pVM->SetInstructionBudget(budget);
}

ScriptMovieRoot::DefRootNode* ScriptMovieRoot::RootNodeFor(MovieDefImpl* def)
{
    for (DefRootNode& node : DefRoots)
        if (node.Def == def) return &node;
    DefRoots.push_back(DefRootNode{def, {}});
    return &DefRoots.back();
}

size_t ScriptMovieRoot::GetLoadedFileCount(MovieDefImpl* def) const
{
    for (const DefRootNode& node : DefRoots)
        if (node.Def == def) return node.Files.size();
    return 0;
}

bool ScriptMovieRoot::ExecuteAbc(AbcDataBuffer* block, Sprite* sprite)
{
    if (!block || !Init()) return false;
    std::string fileName = block->GetSourceUrl().ToCStr();
    if (block->GetName().GetSize()) fileName += std::string("[") + block->GetName().ToCStr() + "]";
    // A timeline's blocks load into its peer's domain (a loaded movie's is the one its load asked
    // for); the main movie's first blocks, which run before any peer, into the default one.
    ScriptAppDomain* domain = pVM->GetDefaultDomain();
    if (ScriptDisplayObject* peer = sprite ? ScriptDisplayObject::Of(sprite) : nullptr; peer && peer->GetAppDomain())
        domain = peer->GetAppDomain();
    ScriptPtr<ScriptAbcFile> file;
    file.Pick(pVM->FindFile(fileName.c_str(), domain));
    bool ok = true;
    if (!file) {
        Ptr<AbcFile> data = Ptr<AbcFile>::Adopt(new AbcFile());
        if (!data) return false;
        data->Name = fileName.c_str();
        AbcReader reader(block->GetData(), block->GetLength());
        if (!reader.ReadFile(*data)) return false;
        file.Pick(pVM->LoadFile(data.Get(), domain, true));
        if (!file || pVM->IsExceptionPending()) {
            WritePending();
            ok = false;
        }
    }
    if (file) RootNodeFor(sprite ? sprite->GetResourceMovieDef() : nullptr)->Files.push_back(file);
    return ok;
}

void ScriptMovieRoot::RunPendingInits()
{
    // Constructions that pushed their constructor frames wait on the VM's frame stack; one run of
    // the interpreter owns them all. An error they leave is written, never dropped silently.
    while (PendingInits != 0) {
        const uint32_t count = PendingInits;
        PendingInits = 0;
        if (!pVM) return;
        RunInits(count);
    }
}

void ScriptMovieRoot::RunInits(uint32_t count)
{
    if (!pVM || count == 0) return;
    // Each finished constructor answers with its object on the operand stack; nobody here takes
    // it, so it goes, or every construction would leave a slot behind.
    OperandStack& operands = pVM->GetOperandStack();
    ScriptValue* mark = operands.GetTop();
    pVM->Interpret(count);
    operands.UnwindTo(mark);
    WritePending();
}

void ScriptMovieRoot::OnFrameEntered(Sprite* sprite, uint32_t frame)
{
    // A goto passes the frames before its target: only the frame a timeline ends on runs its
    // frame script.
    for (FrameScript& script : FrameScripts)
        if (script.Timeline.Get() == sprite) script.Entered = script.Frame == frame;
    // Each timeline instance runs a frame's blocks once, however often it comes back to it.
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(sprite);
    if (ScriptSprite* timeline = peer ? peer->AsSprite() : nullptr) timeline->RunFrameScripts(frame);
    // The document object exists, its constructor waiting, before the main timeline's first
    // children are placed: they see it as their parent and are its members when they construct.
    // A first frame without script blocks has no VM to make it in yet: the movie root's start does.
    if (frame == 0 && pVM && !DocumentStarted && pMovie && sprite == pMovie->GetLevelMovie(0)) StartDocument(sprite);
}

void ScriptMovieRoot::OnObjectCreated(DisplayObjectBase* object)
{
    if (!object || object->GetScriptPeer()) return;
    ScriptDisplayObject* peer = nullptr;
    uint64_t bytes = 0;
    switch (object->GetObjectType()) {
    case DisplayObjectBase::Type_Shape: peer = MakePeer<ScriptShape>(object, bytes); break;
    case DisplayObjectBase::Type_MorphShape: peer = MakePeer<ScriptMorphShape>(object, bytes); break;
    case DisplayObjectBase::Type_Sprite: peer = MakePeer<ScriptMovieClip>(static_cast<Sprite*>(object), bytes); break;
    case DisplayObjectBase::Type_TextField: peer = MakePeer<ScriptTextField>(object, bytes); break;
    case DisplayObjectBase::Type_StaticText: peer = MakePeer<ScriptStaticText>(object, bytes); break;
    case DisplayObjectBase::Type_Button: peer = MakePeer<ScriptSimpleButton>(object, bytes); break;
    case DisplayObjectBase::Type_Bitmap: peer = MakePeer<ScriptBitmap>(object, bytes); break;
    default: peer = MakePeer<ScriptDisplayObject>(object, bytes); break;
    }
    // The peer counts with its object against the movie's budget; the maker drops an object
    // left without one.
    if (peer && !object->ChargeNative(bytes)) {
        delete peer;
        return;
    }
    object->SetScriptPeer(peer);
    // A character bound to a class by its movie is made as that class.
    String className;
    if (MovieDefImpl* def = object->GetResourceMovieDef(); peer && def && object->GetId() != 0 &&
                                                          def->GetScriptClassName(object->GetId(), &className))
        peer->SetClassName(className.ToCStr());
}

void ScriptMovieRoot::LinkPeer(ScriptDisplayObject* peer)
{
    peer->pPrevPeer = nullptr;
    peer->pNextPeer = pFirstPeer;
    if (pFirstPeer) pFirstPeer->pPrevPeer = peer;
    pFirstPeer = peer;
}

void ScriptMovieRoot::UnlinkPeer(ScriptDisplayObject* peer)
{
    if (peer->pPrevPeer) peer->pPrevPeer->pNextPeer = peer->pNextPeer;
    else if (pFirstPeer == peer) pFirstPeer = peer->pNextPeer;
    if (peer->pNextPeer) peer->pNextPeer->pPrevPeer = peer->pPrevPeer;
    peer->pPrevPeer = peer->pNextPeer = nullptr;
}

DisplayObjectBase* ScriptMovieRoot::GetStageObject()
{
    if (StageObject || !pVM || !pMovie || !pMovie->GetMovieDef()) return StageObject.Get();
    MovieDefImpl* def = pMovie->GetMovieDef();
    Ptr<CharacterDef> empty = Ptr<CharacterDef>::Adopt(def->GetCharacterDef(MovieDataDef::kEmptySpriteId));
    if (!empty) return nullptr;
    Ptr<DisplayObject> stage = Ptr<DisplayObject>::Adopt(
        DisplayObjContainer::MakeCharacterObject(pMovie, def, nullptr, MovieDataDef::kEmptySpriteId, empty.Get()));
    if (!stage) return nullptr;
    // The stage's own peer takes the place of the sprite's.
    auto* peer = new (std::nothrow) ScriptStage(stage.Get(), this);
    if (!peer) return nullptr;
    stage->SetScriptPeer(peer);
    peer->SetClassName("flash.display.Stage");
    pMovie->AddTopmostLevelCharacter(stage.Get());
    // Children scripts put on the stage follow it in the interactive list.
    pMovie->RegisterInteractive(static_cast<InteractiveObject*>(stage.Get()));
    StageObject = stage.Get();
    return StageObject.Get();
}

ScriptObject* ScriptMovieRoot::GetScriptObject(DisplayObjectBase* display)
{
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(display);
    return peer ? peer->GetScriptObject() : nullptr;
}

bool ScriptMovieRoot::IsUnderStage(const DisplayObjectBase* display) const
{
    return display && !display->GetParent() && pMovie && pMovie->GetLevelMovie(0) == display &&
           display != StageObject.Get();
}

DisplayObjectBase* ScriptMovieRoot::GetParentAboveTop(DisplayObjectBase* display)
{
    // A stage not made yet has no listeners, and a dispatch does not make it.
    return IsUnderStage(display) ? StageObject.Get() : nullptr;
}

void ScriptMovieRoot::OnMouseInput(MovieImpl* movie, unsigned c, uint32_t buttons, int8_t wheel)
{
    if (!pVM) return;
    pMouse->HandleEvent(movie, c, buttons, wheel);
}

bool ScriptMovieRoot::OnFocusChanging(MovieImpl*, unsigned c, InteractiveObject* from, InteractiveObject* to, bool byKey,
                                      uint32_t keyCode, bool shift)
{
    ScriptDisplayObject* peer = from ? ScriptDisplayObject::Of(from) : nullptr;
    ScriptInteractiveObject* interactive = peer ? peer->AsInteractive() : nullptr;
    if (!pVM || !interactive) return true;
    Ptr<InteractiveObject> keepFrom(from), keepTo(to);
    return interactive->DispatchFocusChanging(to, c, byKey, keyCode, shift);
}

void ScriptMovieRoot::OnFocusChanged(MovieImpl*, unsigned c, InteractiveObject* from, InteractiveObject* to)
{
    if (!pVM) return;
    Ptr<InteractiveObject> keepFrom(from), keepTo(to);
    for (InteractiveObject* object : {from, to}) {
        ScriptDisplayObject* peer = object ? ScriptDisplayObject::Of(object) : nullptr;
        if (ScriptInteractiveObject* interactive = peer ? peer->AsInteractive() : nullptr)
            interactive->DispatchFocusChange(object == to, object == to ? from : to, c);
    }
}

void ScriptMovieRoot::OnKeyInput(MovieImpl*, unsigned c, bool down, uint32_t keyCode, uint8_t modifiers)
{
    RouteKeyEvent(c, down, keyCode, modifiers);
}

bool ScriptMovieRoot::RouteKeyEvent(unsigned c, bool down, uint32_t keyCode, uint8_t modifiers)
{
    if (!pMovie || !pVM || c >= MovieImpl::kMaxControllers) return false;
    DisplayObjectBase* target = pMovie->GetFocusedObject(c);
    if (!target || target->IsUnloading()) target = pMovie->GetStage();
    if (!target) return false;
    ActionEvent e;
    e.EventId = down ? 64 : 128;
    e.MouseIndex = uint8_t(c);
    e.Params[ActionEvent::Param_KeyCode] = keyCode;
    e.Params[ActionEvent::Param_CharCode] = EventId::ConvertKeyCodeToAscii(keyCode, modifiers);
    e.Params[ActionEvent::Param_Modifiers] = modifiers;
    Ptr<DisplayObjectBase> keep(target);
    return DeliverEvent(target, e);
}

bool ScriptMovieRoot::DeliverEvent(DisplayObjectBase* target, const ActionEvent& event)
{
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(target);
    return peer && peer->OnEvent(event);
}

void ScriptMovieRoot::OnRootPlaced(MovieImpl*, Sprite* root)
{
    StartDocument(root);
    RunLevel(0);
    RunLevel(1);
    RunPendingInits();
    RunRootFrameStep(true);
    RunLevel(3);
}

void ScriptMovieRoot::StartDocument(Sprite* root)
{
    if (DocumentStarted) return;
    DocumentStarted = true;
    Init();
    // The main timeline's instance name, as its scripts read it.
    if (pMovie && root) {
        ASString name(pMovie->GetStringManager().GetEmptyStringNode());
        name.AssignNode(pMovie->GetStringManager().CreateConstStringNode("root1"));
        root->SetName(name);
    }
    CreateDocumentObject(root);
}

void ScriptMovieRoot::CreateDocumentObject(Sprite* root)
{
    MovieDefImpl* def = root ? root->GetResourceMovieDef() : nullptr;
    String className;
    if (!pVM || !def || !def->GetDataDef()->GetLoadData().GetSymbolClassName(0, &className) || !className.GetSize())
        return;
    // The script that defines the class runs first when nothing used it yet, as any first use of a
    // script's definitions does.
    const Multiname name(*pVM, className.ToCStr());
    const ScriptPropertyRef ref = pVM->FindPropertyInScopes(name, nullptr, pVM->GetDefaultDomain());
    auto* owner = ref.IsFound() && ref.GetOwner().IsObjectKind() ? static_cast<ScriptObject*>(ref.GetOwner().GetObject())
                                                                 : nullptr;
    if (owner && owner->GetTraits() && (owner->GetTraits()->GetFlags() & ScriptTraits::Flag_ScriptDefined) &&
        owner->GetTraits()->IsGlobalObjectTraits() && !static_cast<AbcScriptGlobal*>(owner)->Invoke()) {
        WritePending();
        return;
    }
    // The document object is the root's own script object, made through the root's peer.
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(root);
    if (!peer) return;
    peer->SetClassName(className.ToCStr());
    peer->SetAppDomain(pVM->GetDefaultDomain());
    const bool waiting = peer->CreateAndConstruct(false);
    if (ScriptObject* made = peer->GetScriptObject()) DocumentObject = ScriptValue(made);
    // Children placed before the document object existed (a first frame played before the movie
    // root started) are bound to its members now, before its constructor runs.
    if (ScriptSprite* timeline = peer->AsSprite())
        for (size_t i = 0; i < root->GetDisplayList().GetCount(); ++i)
            if (DisplayObject* child = root->GetDisplayList().GetAt(i); child->HasStateFlag(DOState_TimelinePlaced))
                timeline->BindChildMember(child);
    AttachRootLoaderInfo(root);
    if (waiting) AnnounceInits(1);
}

const ScriptValue* ScriptMovieRoot::FindFrameScript(const Sprite* sprite, uint32_t frame) const
{
    for (const FrameScript& script : FrameScripts)
        if (script.Timeline.Get() == sprite && script.Frame == frame) return &script.Function;
    return nullptr;
}

bool ScriptMovieRoot::SetFrameScript(Sprite* sprite, uint32_t frame, const ScriptValue& function)
{
    for (size_t i = 0; i < FrameScripts.size(); ++i) {
        if (FrameScripts[i].Timeline.Get() != sprite || FrameScripts[i].Frame != frame) continue;
        if (function.IsUndefined() || function.IsNull()) {
            FrameScripts.erase(FrameScripts.begin() + std::ptrdiff_t(i));
            return true;
        }
        // A script set for the frame the timeline shows runs at the next pass, as a new one does,
        // also when the timeline stands still.
        FrameScripts[i].Function.Assign(function);
        if (sprite->GetCurrentFrame() == frame) FrameScripts[i].Entered = true;
        return true;
    }
    if (!sprite || function.IsUndefined() || function.IsNull()) return false;
    FrameScripts.push_back(FrameScript{Ptr<Sprite>(sprite), frame, function, sprite->GetCurrentFrame() == frame});
    return true;
}

// Frame processing --------------------------------------------------------------------------------

void ScriptMovieRoot::OnFrameConstructed(MovieImpl*)
{
    RunRootFrameStep(true);
    ExecuteActions();
}

void ScriptMovieRoot::OnCollect(MovieImpl* movie)
{
    const uint64_t frames = movie ? movie->GetFrameCounter() : LastFrameCounter;
    const bool nextFrame = frames != LastFrameCounter;
    LastFrameCounter = frames;
    AdvanceFrame(nextFrame);
}

void ScriptMovieRoot::AdvanceFrame(bool nextFrame)
{
    // Loading progress goes to the root's LoaderInfo, which the display classes bring; without
    // one the root counts as loaded.
    if (!(RootLoadFlags & 0x2)) RootLoadFlags |= 0x2;
    if (RenderInvalidated) {
        Broadcast(EventChains::Event_Render);
        ExecuteActions();
        RenderInvalidated = false;
    }
    ScriptCycleCollector* collector = pHeapContext->GetCollector();
    if (!nextFrame || !collector || !pVM) return;
    if (const uint32_t request = collector->GetPendingRequest()) {
        collector->ClearPendingRequest();
        collector->ForceCollect(nullptr, request);
    }
    collector->AdvanceFrame(CollectCounters[0], CollectCounters[1], nullptr);
}

void ScriptMovieRoot::ExecuteActions()
{
    RunPendingInits();
    RunLevels0to5();
    WritePending();
}

void ScriptMovieRoot::RunRootFrameStep(bool firstFrame)
{
    if (!firstFrame) return;
    RunPendingInits();
    RunLevel(0);
    RunLevel(1);
    ExecuteFrameScripts();
    MoveLevel(6, 3);
}

void ScriptMovieRoot::ExecuteFrameScripts()
{
    Broadcast(EventChains::Event_FrameConstructed);
    // Every object the frame reached takes the next frame's enterFrame (the document object's
    // first one included).
    if (pMovie)
        for (InteractiveObject* e = pMovie->GetInteractiveListHead(); e; e = e->GetNextInteractive())
            if (ScriptDisplayObject* peer = ScriptDisplayObject::Of(e)) peer->SetFlag(ScriptDisplayObject::Flag_EnteredFrame);
    QueueFrameScripts();
    Broadcast(EventChains::Event_ExitFrame);
}

void ScriptMovieRoot::RunGotoActions()
{
    QueueFrameScripts();
    if (RunningLevels) return;
    RunLevel(0);
    RunLevel(1);
    RunLevel(3);
}

void ScriptMovieRoot::QueueFrameScripts()
{
    // Timelines on the movie's interactive list run in its order (parents before children,
    // children in child order); the others after them, in the order their scripts were set.
    std::vector<size_t> order;
    for (size_t i = 0; i < FrameScripts.size(); ++i)
        if (FrameScripts[i].Entered) order.push_back(i);
    if (order.size() > 1 && pMovie) {
        std::unordered_map<const DisplayObjectBase*, size_t> place;
        size_t n = 0;
        for (const InteractiveObject* e = pMovie->GetInteractiveListHead(); e; e = e->GetNextInteractive()) place[e] = n++;
        auto rank = [&](size_t i) {
            const auto it = place.find(FrameScripts[i].Timeline.Get());
            return it == place.end() ? n : it->second;
        };
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank(a) < rank(b); });
    }
    // A goto made while the frame's actions run queues its scripts ahead of the frame's waiting
    // exitFrame: that event tells that all of the frame's scripts have run.
    ActionQueue::Level& level = Actions.Levels[3];
    ActionNode* const insertAfter = level.pInsertAfter;
    bool aheadOfExit = false;
    for (ActionNode *before = nullptr, *n = level.pFirst; n; before = n, n = n->pNext) {
        const auto* queued = static_cast<const ActionEntry*>(n);
        if (queued->Kind == ActionEntry::Kind_Event && queued->Event.EventId == EventChains::Event_ExitFrame) {
            level.pInsertAfter = before;
            aheadOfExit = true;
            break;
        }
    }
    for (size_t i : order) {
        FrameScript& script = FrameScripts[i];
        script.Entered = false;
        if (script.Timeline->HasStateFlag(DOState_PendingRemoval)) continue;
        ActionEntry* entry = InsertAction(3);
        if (!entry) continue;
        entry->Kind = ActionEntry::Kind_Function;
        entry->Target = script.Timeline.Get();
        entry->Function.Assign(script.Function);
    }
    if (aheadOfExit) level.pInsertAfter = insertAfter;
}

void ScriptMovieRoot::SetActive(bool active)
{
    ActionEvent event;
    event.EventId = active ? EventChains::Event_Activate : EventChains::Event_Deactivate;
    Chains.Broadcast(event.EventId, [&](DisplayObjectBase* object) {
        DeliverEvent(object, event);
    });
}

// Action queue ------------------------------------------------------------------------------------

void ScriptMovieRoot::ReleaseEntry(ActionNode* node) { static_cast<ActionEntry*>(node)->Reset(); }

ActionEntry* ScriptMovieRoot::InsertAction(unsigned level)
{
    if (level >= LevelCount) return nullptr;
    auto* entry = static_cast<ActionEntry*>(Actions.TakeFreeNode());
    if (!entry) {
        void* block = GlobalHeap->Alloc(sizeof(ActionEntry));
        if (!block) {
            LogError("Action queue: no memory for an entry at level %u; the action is dropped", level);
            return nullptr;
        }
        entry = new (block) ActionEntry();
    }
    entry->Reset();
    ActionQueue::Level& l = Actions.Levels[level];
    if (l.pInsertAfter) {
        entry->pNext = l.pInsertAfter->pNext;
        l.pInsertAfter->pNext = entry;
    } else {
        entry->pNext = l.pFirst;
        l.pFirst = entry;
    }
    l.pInsertAfter = entry;
    if (!entry->pNext) l.pLast = entry;
    return entry;
}

void ScriptMovieRoot::ExecuteEntry(ActionEntry& entry)
{
    DisplayObjectBase* target = entry.Target.Get();
    if (!target || target->HasStateFlag(DOState_PendingRemoval)) return;
    switch (entry.Kind) {
    case ActionEntry::Kind_Event:
        if (ScriptDisplayObject* peer = ScriptDisplayObject::Of(target)) peer->ExecuteQueuedEvent(entry.Event);
        break;
    case ActionEntry::Kind_Function: {
        if (!pVM) return;
        ScriptObject* self = GetScriptObject(target);
        const ScriptValue thisValue = self ? ScriptValue(self) : ScriptValue::GetUndefined();
        const ScriptValue function(entry.Function);
        ScriptValue result;
        pVM->Execute(function, thisValue, result, 0, nullptr);
        if (pVM->IsExceptionPending()) {
            WritePending();
            target->SetStateFlag(DOState_ScriptError);
        }
        break;
    }
    case ActionEntry::Kind_Callback:
        if (entry.Callback) entry.Callback(&entry, 0);
        break;
    default: break;
    }
}

void ScriptMovieRoot::RunLevel(unsigned level)
{
    if (level >= LevelCount) return;
    ActionQueueIterator cursor(Actions, level);
    ++RunningLevels;
    while (ActionNode* node = cursor.Next()) ExecuteEntry(*static_cast<ActionEntry*>(node));
    --RunningLevels;
}

void ScriptMovieRoot::RunLevels0to5()
{
    for (unsigned level = 0; level <= 5; ++level) RunLevel(level);
}

void ScriptMovieRoot::MoveLevel(unsigned from, unsigned to)
{
    if (from >= LevelCount || to >= LevelCount || from == to) return;
    ActionQueueIterator cursor(Actions, from);
    while (ActionNode* node = cursor.Next()) {
        auto* taken = static_cast<ActionEntry*>(node);
        ActionEntry* copy = InsertAction(to);
        if (!copy) continue;
        copy->Kind = taken->Kind;
        copy->Target = taken->Target;
        copy->Event = taken->Event;
        copy->Function.Assign(taken->Function);
        copy->Callback = taken->Callback;
        copy->CallbackData = taken->CallbackData;
    }
}

void ScriptMovieRoot::RemoveActionsFor(unsigned level, DisplayObjectBase* object, bool callsOnly)
{
    if (level >= LevelCount) return;
    for (ActionNode* n = Actions.Levels[level].pFirst; n; n = n->pNext) {
        auto* entry = static_cast<ActionEntry*>(n);
        if (entry->Target.Get() != object) continue;
        if (callsOnly && entry->Kind != ActionEntry::Kind_Function) continue;
        entry->Target = nullptr;
    }
}

void ScriptMovieRoot::ClearAll()
{
    for (ActionQueue::Level& level : Actions.Levels) {
        ActionNode* n = level.pFirst;
        level = ActionQueue::Level();
        while (n) {
            ActionNode* next = n->pNext;
            n->pNext = nullptr;
            Actions.RecycleNode(n);
            n = next;
        }
    }
}

size_t ScriptMovieRoot::GetActionCount(unsigned level) const
{
    size_t count = 0;
    if (level < LevelCount)
        for (const ActionNode* n = Actions.Levels[level].pFirst; n; n = n->pNext) ++count;
    return count;
}

// Chains ------------------------------------------------------------------------------------------

bool ScriptMovieRoot::AddToChain(uint32_t id, DisplayObjectBase* object) { return Chains.Add(id, object); }

void ScriptMovieRoot::AddToBroadcastList(uint32_t code, DisplayObjectBase* display)
{
    if (!AddToChain(code, display) || code != EventChains::Event_EnterFrame) return;
    if (ScriptDisplayObject* peer = ScriptDisplayObject::Of(display)) peer->SetFlag(ScriptDisplayObject::Flag_EnteredFrame);
}

void ScriptMovieRoot::Broadcast(uint32_t id)
{
    ActionEvent event;
    event.EventId = id;
    Chains.Broadcast(id, [&](DisplayObjectBase* object) {
        DeliverEvent(object, event);
    });
}

// Collection --------------------------------------------------------------------------------------

void ScriptMovieRoot::ForceCollectGarbage(int kind)
{
    ScriptCycleCollector* collector = pHeapContext->GetCollector();
    if (!collector) return;
    uint32_t request = kind == 0 ? 8 : kind == 1 ? 16 : kind == 2 ? 32 : 0;
    if (!pMovie || !pMovie->GetRenderRoot()) request += 1;
    collector->ForceCollect(nullptr, request);
}

void ScriptMovieRoot::CollectGarbageSoon()
{
    ScriptCycleCollector* collector = pHeapContext->GetCollector();
    if (!collector) return;
    if (collector->IsDisabled()) {
        collector->SetPendingRequest(10);
        return;
    }
    collector->CollectForHeap();
}

void ScriptMovieRoot::SuspendGarbageCollection(bool suspend)
{
    if (suspend) ++SuspendCount;
    else if (SuspendCount) --SuspendCount;
    if (ScriptCycleCollector* collector = pHeapContext->GetCollector()) collector->SetDisabled(SuspendCount != 0);
}

void ScriptMovieRoot::ScheduleGarbageCollection(int kind)
{
    if (ScriptCycleCollector* collector = pHeapContext->GetCollector())
        collector->SetPendingRequest(kind == 1 ? 0x18 : kind == 2 ? 0x28 : 0x08);
}

// Cursor ------------------------------------------------------------------------------------------

int32_t ScriptMovieRoot::CursorTypeOfName(const char* name)
{
    if (!name) return -1;
    if (std::strcmp(name, "arrow") == 0) return 0;
    if (std::strcmp(name, "hand") == 0) return 1;
    if (std::strcmp(name, "ibeam") == 0) return 2;
    if (std::strcmp(name, "button") == 0) return 3;
    return -1;
}

const char* ScriptMovieRoot::CursorTypeName(int32_t type)
{
    static constexpr const char* Names[] = {"arrow", "hand", "ibeam", "button"};
    return type >= 0 && type < 4 ? Names[type] : "auto";
}

void ScriptMovieRoot::ChangeMouseCursorType(unsigned mouseIndex, int32_t cursorType)
{
    // With extensions on, the stage's listeners hear of the change first and may keep the host
    // from hearing of it by preventing the default.
    if (!pMovie) return;
    if (pVM && pVM->GetExtendedEvents()) {
        Sprite* stage = pMovie->GetStage();
        auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(stage ? GetScriptObject(stage) : nullptr);
        ASString type(*GetStringManager());
        type = "mouseCursorChange";
        if (dispatcher && dispatcher->HasListenersFor(type, false)) {
            ASString name(*GetStringManager());
            name = CursorTypeName(cursorType);
            ScriptPtr<ScriptObject> made;
            if (EventDispatcherClass::CreateMouseCursorEvent(*pVM, mouseIndex, name, made)) {
                auto* event = dynamic_cast<instance::Event*>(made.Get());
                if (event && !dispatcher->Dispatch(*event, stage)) return;
            }
        }
    }
    if (Ptr<UserEventHandler> handler = pMovie->GetStateBag().GetState<UserEventHandler>(StateBag::State_UserEventHandler)) {
        UserEventHandler::Event e;
        e.Code = UserEventHandler::Event_MouseCursorChange;
        e.MouseIndex = mouseIndex;
        e.CursorType = uint32_t(cursorType);
        handler->HandleEvent(pMovie, e);
    }
}

void ScriptMovieRoot::SetMouseCursorByName(const char* name, unsigned mouseIndex)
{
    const int32_t type = CursorTypeOfName(name);
    ChangeMouseCursorType(mouseIndex, type);
    if (pMovie) pMovie->SetMouseCursorType(mouseIndex, uint32_t(type));
}

// Invoke ------------------------------------------------------------------------------------------

bool ScriptMovieRoot::Invoke(MovieImpl*, const char* path, const char* format, va_list args)
{
    if (!path || !Init()) return false;
    // The path's last name is a function of the global object; the format gives the arguments.
    ASString name(*GetStringManager());
    name = path;
    std::vector<ScriptValue> arguments;
    for (const char* f = format; f && *f; ++f) {
        if (*f != '%' || !f[1]) continue;
        ++f;
        ScriptValue v;
        switch (*f) {
        case 'd': v.SetInt32(va_arg(args, int)); break;
        case 'u': v.SetUInt32(va_arg(args, unsigned)); break;
        case 'f': v.SetNumber(va_arg(args, double)); break;
        case 's': {
            ASString text(*GetStringManager());
            const char* s = va_arg(args, const char*);
            text = s ? s : "";
            v = ScriptValue(text);
            break;
        }
        default: continue;
        }
        arguments.push_back(v);
    }
    ScriptValue nameValue(name);
    Multiname key(pVM->GetPublicNamespace(), nameValue);
    ScriptValue result;
    const bool ok = pVM->CallPropertyOfValue(pVM->GetGlobalValue(), key, result, unsigned(arguments.size()),
                                             arguments.empty() ? nullptr : arguments.data());
    if (!ok || pVM->IsExceptionPending()) {
        WritePending();
        return false;
    }
    return true;
}

// Shutdown ----------------------------------------------------------------------------------------

void ScriptMovieRoot::Shutdown(MovieImpl* movie)
{
    if (movie) movie->ClearIntervalTimers();
    ReleaseScriptState();
    pExternal.reset();
}

// Host values -------------------------------------------------------------------------------------

void ScriptMovieRoot::ToExternalValue(const ScriptValue& value, ExternalValue& out)
{
    uint32_t code;
    const ScriptValue::Kind kind = value.GetKind();
    const bool requested = (out.Type & ExternalValue::RequestBit) != 0;
    if (requested) {
        code = out.Type & ExternalValue::CodeMask;
    } else if (kind == ScriptValue::Kind_Undefined) {
        code = ExternalValue::Type_Undefined;
    } else if (kind == ScriptValue::Kind_Boolean) {
        code = ExternalValue::Type_Boolean;
    } else if (kind == ScriptValue::Kind_Int) {
        code = ExternalValue::Type_Int;
    } else if (kind == ScriptValue::Kind_UInt) {
        code = ExternalValue::Type_UInt;
    } else if (kind == ScriptValue::Kind_Number) {
        code = ExternalValue::Type_Number;
    } else if (kind >= ScriptValue::Kind_Thunk && kind <= ScriptValue::Kind_Namespace) {
        code = ExternalValue::Type_String;
    } else if (kind >= ScriptValue::Kind_Object && kind <= ScriptValue::Kind_ThunkFunction) {
        code = value.GetObject() ? ExternalValue::Type_Object : ExternalValue::Type_Null;
    } else {
        code = value.GetCountedObject() ? ExternalValue::Type_Closure : ExternalValue::Type_Null;
    }
    out.Release();
    auto failed = [&] { WritePending(); };
    switch (code) {
    case ExternalValue::Type_Undefined:
    case ExternalValue::Type_Null: out.Type = code; return;
    case ExternalValue::Type_Boolean: out.SetBoolean(value.ToBoolean()); return;
    case ExternalValue::Type_Int: {
        int32_t v = 0;
        if (value.ToInt32(v)) out.SetInt(v);
        else {
            failed();
            out.SetNumber(std::nan(""));
            out.Type = code;
        }
        return;
    }
    case ExternalValue::Type_UInt: {
        uint32_t v = 0;
        if (value.ToUInt32(v)) out.SetUInt(v);
        else {
            failed();
            out.SetNumber(std::nan(""));
            out.Type = code;
        }
        return;
    }
    case ExternalValue::Type_Number: {
        double v = 0;
        if (!value.ToNumber(v)) {
            failed();
            v = std::nan("");
        }
        out.SetNumber(v);
        return;
    }
    case ExternalValue::Type_String:
    case ExternalValue::Type_StringW: {
        ASString text(*GetStringManager());
        if (!value.ToString(text)) failed();
        ASStringNode* node = text.GetNode();
        if (code == ExternalValue::Type_String) {
            node->AddRef();
            out.Data = uint64_t(reinterpret_cast<uintptr_t>(node));
        } else {
            WideStringBuffer* buffer = WideStringBuffer::Create(pHeapContext->GetHeap(), node);
            if (!buffer) return; // undefined: no memory for the text
            out.Data = uint64_t(reinterpret_cast<uintptr_t>(buffer->GetUnits()));
        }
        out.Type = ExternalValue::ManagedBit | uint32_t(code);
        out.pObjectInterface = pExternal.get();
        return;
    }
    case ExternalValue::Type_Object:
    case ExternalValue::Type_Array:
    case ExternalValue::Type_DisplayObject: {
        // Only objects convert this way; a request for another kind writes nothing.
        if (!value.IsObjectKind() || !value.GetObject()) return;
        auto* object = static_cast<ScriptObject*>(value.GetObject());
        const ScriptTraits* traits = object->GetTraits();
        uint32_t made = ExternalValue::Type_Object;
        if (traits && !traits->IsClassTraits()) {
            const uint32_t type = traits->GetTypeNumber();
            if (type >= TraitsType_DisplayFirst && type <= TraitsType_DisplayLast) made = ExternalValue::Type_DisplayObject;
            else if (type == ScriptTraits::Type_Array) made = ExternalValue::Type_Array;
        }
        if (requested && made != code) return;
        object->AddRef();
        out.Data = uint64_t(reinterpret_cast<uintptr_t>(object));
        out.Type = ExternalValue::ManagedBit | uint32_t(made);
        out.pObjectInterface = pExternal.get();
        return;
    }
    case ExternalValue::Type_Closure: {
        if (kind != ScriptValue::Kind_ThunkClosure && kind != ScriptValue::Kind_VTableClosure) return;
        ScriptCollectable* bound = value.GetCountedObject();
        if (!bound) return;
        bound->AddRef();
        out.Data = uint64_t(reinterpret_cast<uintptr_t>(bound)) | (kind == ScriptValue::Kind_VTableClosure ? 2u : 0u);
        // The method-table index (sign-extended) or the thunk word.
        out.Extra = kind == ScriptValue::Kind_VTableClosure ? uint64_t(int64_t(int32_t(uint32_t(value.GetPrimaryBits()))))
                                                           : value.GetPrimaryBits();
        out.Type = ExternalValue::ManagedBit | ExternalValue::Type_Closure;
        out.pObjectInterface = pExternal.get();
        return;
    }
    default: return;
    }
}

void ScriptMovieRoot::FromExternalValue(const ExternalValue& value, ScriptValue& out)
{
    const bool managed = value.IsManaged();
    switch (value.Type & ExternalValue::KeyMask) {
    case ExternalValue::Type_Undefined: out.SetUndefined(); return;
    case ExternalValue::Type_Null: out.SetNull(); return;
    case ExternalValue::Type_Boolean: out.SetBool(value.GetBoolean()); return;
    case ExternalValue::Type_Int: out.SetInt32(value.GetInt()); return;
    case ExternalValue::Type_UInt: out.SetUInt32(value.GetUInt()); return;
    case ExternalValue::Type_Number: out.SetNumber(value.GetNumber()); return;
    case ExternalValue::Type_String: {
        if (managed) {
            auto* node = reinterpret_cast<ASStringNode*>(uintptr_t(value.Data));
            if (!node || node == GetStringManager()->GetNullStringNode()) out.SetNull();
            else out.AssignStringNode(node);
            return;
        }
        const char* text = reinterpret_cast<const char*>(uintptr_t(value.Data));
        ASString s(*GetStringManager());
        s = text ? text : "";
        out.AssignString(s);
        return;
    }
    case ExternalValue::Type_StringW: {
        if (managed) {
            out.AssignStringNode(WideStringBuffer::FromUnits(value.Data)->GetNode());
            return;
        }
        const char16_t* units = reinterpret_cast<const char16_t*>(uintptr_t(value.Data));
        size_t count = 0;
        while (units && units[count]) ++count;
        ASStringNode* node = GetStringManager()->CreateStringNode(units ? units : u"", count);
        if (!node) return;
        out.AssignStringNode(node);
        node->Release();
        return;
    }
    case ExternalValue::Type_Object:
    case ExternalValue::Type_Array:
    case ExternalValue::Type_DisplayObject: {
        auto* object = reinterpret_cast<ScriptObject*>(uintptr_t(value.Data));
        if (!object) {
            out.SetNull();
            return;
        }
        const ScriptTraits* traits = object->GetTraits();
        if (traits && !traits->IsClassTraits() && traits->GetTypeNumber() == ScriptTraits::Type_Function)
            out.AssignFunction(object);
        else out.AssignObject(object);
        return;
    }
    case ExternalValue::Type_Closure: {
        auto* bound = reinterpret_cast<ScriptCollectable*>(uintptr_t(value.Data) & ~uintptr_t(2));
        const bool table = (value.Data & 2) != 0;
        bound->AddRef();
        ScriptValue made;
        made.SetRaw(table ? ScriptValue::Kind_VTableClosure : ScriptValue::Kind_ThunkClosure, value.Extra,
                    reinterpret_cast<uintptr_t>(bound));
        out = std::move(made);
        return;
    }
    default: return;
    }
}

bool ScriptMovieRoot::CreateFunction(HostFunctionHandler* handler, void* userData, ExternalValue& out)
{
    if (!handler || !Init()) return false;
    ScriptValue function;
    HostFunction::Make(*this, handler, userData, function);
    if (function.IsNull()) return false;
    out.Release();
    ToExternalValue(function, out);
    return true;
}

DisplayObjectBase* ScriptMovieRoot::DisplayObjectOf(ScriptObject* object) const
{
    const ScriptTraits* traits = object ? object->GetTraits() : nullptr;
    if (!traits || traits->IsClassTraits() || traits->GetTypeNumber() < TraitsType_DisplayFirst ||
        traits->GetTypeNumber() > TraitsType_DisplayLast)
        return nullptr;
    auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(object);
    return dispatcher ? dispatcher->GetDisplayObject() : nullptr;
}

ScriptObject* ScriptMovieRoot::FindChildScriptObject(ScriptObject* container, const char* name)
{
    DisplayObjectBase* display = DisplayObjectOf(container);
    if (!display || !display->IsContainer() || !pMovie || !name) return nullptr;
    ASString childName(pMovie->GetStringManager());
    childName = name;
    DisplayObject* child = static_cast<DisplayObjContainer*>(display)->GetChildByName(childName);
    return child ? GetScriptObject(child) : nullptr;
}

bool ScriptMovieRoot::GotoLabeledFrame(ScriptObject* object, const char* label, bool stop)
{
    DisplayObjectBase* display = DisplayObjectOf(object);
    if (!display || !display->IsSprite() || !label) return false;
    auto* sprite = static_cast<Sprite*>(display);
    String name;
    name = label;
    uint32_t frame = 0;
    if (!sprite->GetLabeledFrame(name, &frame)) return false;
    sprite->GotoFrame(frame);
    sprite->SetPlayState(stop ? Sprite::State_Stopped : Sprite::State_Playing);
    ExecuteFrameScripts();
    RunLevel(0);
    RunLevel(1);
    RunLevel(3);
    return true;
}

bool ScriptMovieRoot::GetWorldMatrix(ScriptObject* object, float* matrix)
{
    DisplayObjectBase* display = DisplayObjectOf(object);
    if (!display || !matrix) return false;
    Render::Matrix2x4 world;
    display->GetWorldMatrix(&world);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) matrix[row * 4 + col] = world.M[row][col];
    // Twips to pixels.
    matrix[3] *= 0.05f;
    matrix[7] *= 0.05f;
    return true;
}

} // namespace Vantorium::Wqo
