// MovieImpl: a running movie. It owns the render context its display objects draw into, the
// levels (level 0 is the stage, whose definition sets the frame rate and size), the movie time
// and the frame clock with its catch-up limit, interval timers, the load queue, sticky
// variables, the focus of each controller with Tab and arrow moves, the mouse state of six
// pointers driving buttons, drag slots, and the viewport with the scale mode and alignment that
// give the visible rectangle. Calls into scripts go through the script-root hooks when a script
// root is set.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/KeyboardState.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieMemoryParams.h"
#include "ui/player/StringHolder.h"
#include "ui/player/TimelineScratch.h"
#include "ui/render/core/Matrix3x4.h"
#include "ui/render/core/Matrix4x4.h"
#include "ui/render/core/RectF.h"

#include <cstdint>
#include <vector>
#include <memory>

namespace Vantorium::Render {
class ContextImpl;
class DrawableImageContext;
class ThreadCommandQueue;
class TreeContainer;
class TreeRoot;
namespace Text {
class Allocator;
}
} // namespace Vantorium::Render

namespace Vantorium::Wqo {

class DisplayObject;
class DisplayObjContainer;
class DrawingContext;
class DisplayObjectBase;
class FontManager;
class FontManagerStates;
class FontResource;
class InteractiveObject;
class IntervalTimer;
class LoadQueueEntryMT;
class MovieLoadTask;
class ScriptRootHooks;
class Sprite;
class TextField;

class MovieImpl : public RefCountBase<MovieImpl, 2> {
public:
    static constexpr unsigned kMaxControllers = 6;
    enum ScaleModeType : uint32_t { SM_NoScale = 0, SM_ShowAll = 1, SM_ExactFit = 2, SM_NoBorder = 3 };
    enum AlignType : uint32_t {
        Align_Center = 0, Align_Top, Align_Bottom, Align_Left, Align_Right,
        Align_TopLeft, Align_TopRight, Align_BottomLeft, Align_BottomRight,
    };
    enum FocusMove : uint32_t { Focus_ByScript = 0, Focus_ByKey = 1, Focus_ByMouse = 2 };
    enum EventType : int32_t { Event_MouseMove = 1, Event_MouseDown = 2, Event_MouseUp = 3, Event_MouseWheel = 4, Event_KeyDown = 5, Event_KeyUp = 6 };

    struct ViewportRecord {
        int32_t BufferWidth = 0, BufferHeight = 0, Left = 0, Top = 0, Width = 0, Height = 0;
        int32_t ScissorLeft = 0, ScissorTop = 0, ScissorWidth = 0, ScissorHeight = 0, Flags = 0;
        float Scale = 1, AspectRatio = 1;
        bool operator==(const ViewportRecord&) const = default;
    };
    struct Event {
        int32_t Type = 0;
        uint8_t MouseIndex = 0;
        float X = 0, Y = 0; // window pixels
        float WheelDelta = 0;
        uint32_t KeyCode = 0;
        uint8_t Modifiers = 0;
        uint32_t WideChar = 0; // a typed character (Event_Char)
    };
    static constexpr int32_t Event_Char = 7;
    struct MouseState {
        float X = 0, Y = 0; // stage twips
        uint32_t Buttons = 0, PrevButtons = 0;
        float WheelDelta = 0;
        Ptr<InteractiveObject> pTopMost; // the object under the pointer
        Ptr<InteractiveObject> pPressed; // where the primary button went down
        uint8_t Flags = 0;
        uint32_t CursorType = 0; // 0 arrow, 1 hand (over buttons and hand-cursor objects), 2 text
        // The cursor a script asked for (0 arrow, 1 hand, 2 ibeam, 3 button); while it is not
        // Cursor_Auto the pointer keeps it, wherever it moves.
        uint32_t RequestedCursorType = 0xFFFFFFFFu;
    };
    enum : uint8_t { Mouse_PressedIsUnder = 0x4, Mouse_Moved = 0x8 };
    enum CursorKind : uint32_t { Cursor_Arrow = 0, Cursor_Hand = 1, Cursor_IBeam = 2, Cursor_Auto = 0xFFFFFFFFu };
    struct DragState {
        Ptr<Sprite> pSprite;
        uint64_t Word = 0;
        uint8_t LockCenter = 0, Bounded = 0;
        float Left = 0, Top = 0, Right = 0, Bottom = 0; // twips, in the parent's space
        float OffsetX = 0, OffsetY = 0;
        int32_t MouseIndex = -1;
    };
    struct StickyVar {
        String Path, Name, Value;
        bool Permanent = false;
    };

    // Action-control bits of the first flag word.
    enum : uint32_t { Action_Verbose = 0x4, Action_NoInvisibleAdvance = 0x800 };

    // The definition is kept counted; the movie draws into a render context of its own. The
    // heap, when given, is the movie's own (a reference is taken); else the global heap serves.
    explicit MovieImpl(MovieDefImpl* def, MemoryHeap* heap = nullptr);
    ~MovieImpl() override;
    MovieImpl(const MovieImpl&) = delete;
    MovieImpl& operator=(const MovieImpl&) = delete;

    MovieDefImpl* GetMovieDef() const { return pMainDef.Get(); }
    MemoryHeap* GetHeap() const { return pHeap ? pHeap : GlobalHeap; }
    // The script collector's tuning the movie was made with.
    const MovieMemoryParams& GetMemoryParams() const { return MemoryParams; }
    void SetMemoryParams(const MovieMemoryParams& params) { MemoryParams = params; }
    // Action control: verbose actions (0x4), no advance while invisible (0x800).
    uint32_t GetActionFlags() const { return ActionFlags; }
    void SetActionFlags(uint32_t flags) { ActionFlags = flags & (Action_Verbose | Action_NoInvisibleAdvance); }
    // A script asked the movie to end (System.exit): the movie runs on; the host decides.
    void RequestExit() { ExitRequested = true; }
    bool IsExitRequested() const { return ExitRequested; }
    // The queue the movie's render work is handed through, or null (the caller's thread draws).
    void SetRenderQueue(Render::ThreadCommandQueue* queue) { pRenderQueue = queue; }
    Render::ThreadCommandQueue* GetRenderQueue() const { return pRenderQueue; }
    // The context the movie's script bitmaps share, made on first request over the render context
    // and the render queue; null without a render queue (no texture manager serves the images).
    Render::DrawableImageContext* GetDrawableImageContext();
    // Texts handed to the host, kept valid until it asks again; made on first use, null when
    // memory ran out.
    StringHolder* GetStringHolder();
    // The movie's own states; what it does not hold is asked of its definition's.
    StateBag& GetStateBag() { return States; }
    Render::ContextImpl* GetRenderContext() const { return pContext.get(); }
    Render::TreeRoot* GetRenderRoot() const { return pRoot; }
    ASStringManager& GetStringManager() { return Strings; }
    uint32_t NextInstanceNumber() { return ++InstanceCounter; }
    TimelineScratch& GetTimelineScratch() { return Scratch; }
    // Kept counted; told to shut down before the movie lets go of its objects.
    void SetScriptRoot(ScriptRootHooks* root);
    ScriptRootHooks* GetScriptRoot() const { return pScriptRoot.Get(); }
    // Where what a script makes the movie keep (drawings, timers) is allocated: the script root's
    // heap, under the movie's memory budget, else this movie's own.
    MemoryHeap* GetBudgetHeap() const;

    // Display objects a movie will make in all; the data
    // of a movie decides how many, so a limit keeps a hostile movie from taking all memory.
    bool ChargeObjectBudget();
    // A display object just made: what it keeps natively (bytes, with its peer and render node)
    // counts against the memory budget, and a script movie gives it its script side. False when
    // the budget has no room or no peer could be made: the maker drops the object.
    bool AdmitObject(DisplayObjectBase* object, uint64_t bytes);
    void SetObjectBudget(uint64_t count) { ObjectBudget = count; }
    // Drops what the movie keeps of an object leaving the display list (focus, mouse, drag).
    void OnObjectRemoved(DisplayObjectBase* object);

    // The interactive list: the movie's interactive objects in one doubly linked list, each
    // listed object followed directly by its listed descendants in child order; level roots and
    // objects scripts made without a parent go at the end. Frame scripts are queued in its
    // order. An object being removed or unloaded is never added, and unloading takes it off.
    enum : uint32_t { Movie_AdvanceListInvalid = 0x80000 };
    // Appends the object; false when it is listed already, pending removal or unloaded.
    bool RegisterInteractive(InteractiveObject* object);
    // The same, right before a listed entry (at the end without one).
    bool InsertInteractiveBefore(InteractiveObject* object, InteractiveObject* before);
    // Takes the object alone off the list; its listed descendants keep their places.
    void UnlinkInteractive(InteractiveObject* object);
    // Moves the object's block (it and the listed descendants after it) to its place after a
    // change of parent: before the entry its parent's FindInteractiveListNeighbour answers, else
    // at the end. Marks the advance list invalid.
    void RelinkInteractiveList(InteractiveObject* object);
    // An object not yet listed goes before its parent's neighbour entry, else at the end.
    bool PlaceInInteractiveList(InteractiveObject* object);
    // After a change of parent: the object's block is relinked when listed, else the object and
    // its unlisted interactive descendants are placed (walked with a stack of our own). Only
    // when the parent is listed or there is none (a script's object then goes to the end).
    void LinkInteractiveSubtree(InteractiveObject* object);
    InteractiveObject* GetInteractiveListHead() const { return pInteractiveHead; }
    InteractiveObject* GetInteractiveListEnd() const { return pInteractiveEnd; }
    size_t GetInteractiveCount() const { return InteractiveCount; }

    // Levels. Level 0 is the stage: its definition gives the frame rate and size.
    bool SetLevelMovie(int level, Sprite* root);
    Sprite* GetLevelMovie(int level) const;
    bool ReleaseLevelMovie(int level);
    size_t GetLevelCount() const { return Levels.GetSize(); }
    // The root of the i-th level in level order, null past the end.
    Sprite* GetLevelMovieAt(size_t i) const { return i < Levels.GetSize() ? Levels[i].pRoot.Get() : nullptr; }
    Sprite* GetStage() const { return GetLevelMovie(0); }
    // The root timeline of a definition, made and placed at a level; null when it cannot be.
    Sprite* CreateLevelMovie(MovieDefImpl* def, int level);

    // Adds the elapsed time (negative or NaN as 0) and runs the frames it covers, at most
    // catchUp of them when behind (0: no limit), the rest of the time dropped. Timers tick first.
    // With capture the frame is published to the render thread. Answers the seconds until the
    // next frame or timer.
    float Advance(float seconds, unsigned catchUp = 2, bool capture = true);
    // A sprite made by script outside every display list: it advances each frame, with what it
    // holds, while it lives (held weakly) and has no parent.
    bool AddToAdvanceList(Sprite* sprite);
    uint64_t GetTimeMicros() const { return TimeUs; }
    uint64_t GetFrameCounter() const { return FrameCounter; }
    float GetFrameRate() const { return FrameRate; }
    uint64_t GetFrameTimeMicros() const { return FrameTimeUs; }
    void GotoFrame(uint32_t frame);
    void SetVisible(bool visible);
    bool Capture();
    void SetBackgroundAlpha(float alpha);
    float GetBackgroundAlpha() const { return BackgroundAlpha; }
    // The stage's drawing quality ("low", "medium", "high", "best"): at low quality shape edges
    // are drawn without anti-aliasing, unless a display object asks for it itself.
    enum QualityType : uint32_t { Quality_Low = 0, Quality_Medium, Quality_High, Quality_Best };
    void SetQuality(QualityType quality);
    QualityType GetQuality() const { return Quality; }

    // Viewport and scale. A new scale mode is told to the host's user-event handler first.
    void SetViewport(const ViewportRecord& vp);
    const ViewportRecord& GetViewport() const { return Viewport; }
    void SetScaleMode(ScaleModeType mode);
    ScaleModeType GetScaleMode() const { return ScaleMode; }
    void SetAlignment(AlignType align);
    AlignType GetAlignment() const { return Alignment; }
    void UpdateVisibleRect();
    // Twips, and pixels as scripts read it.
    const Render::RectF& GetVisibleFrameRect() const { return VisibleRect; }
    void GetVisibleRect(Render::RectF* pixels) const;
    uint32_t GetResizeCount() const { return ResizeCount; }
    // Window pixels to stage twips through the viewport and the visible rectangle.
    void ViewportToStage(float px, float py, float* x, float* y) const;

    // The pick record of a 3D hit: a point in normalised viewport coordinates (-1 to 1, y up)
    // and the matrices an object is drawn with (projection to those coordinates, view, world).
    // The pick ray is every point the matrices put on that point.
    struct PickRecord {
        float X = 0, Y = 0;
        Render::Matrix4x4 Projection;
        Render::Matrix3x4 View, World;
        bool HasProjection = false, HasView = false;
    };
    PickRecord& GetPickRecord() { return Pick; }
    // A stage point (twips) in normalised viewport coordinates: the visible rectangle is what the
    // viewport shows, so its corners are the viewport's.
    void StageToNormalised(float x, float y, float* nx, float* ny) const;
    // Where the pick ray meets the z = 0 plane of the record's world matrix, in that plane's
    // coordinates; false (and NaN) when the plane is seen edge-on or the point lies behind the eye.
    bool ComputePickPoint(float* x, float* y) const;

    // The device's orientation (0 default, 1 rotated left, 2 rotated right, 3 upside down) and the
    // movie's flag word, whose bit 14 asks the host to turn the movie with the device.
    enum : uint32_t { Movie_AutoOrients = 0x4000 };
    int32_t GetDeviceOrientation() const { return DeviceOrientation; }
    void SetDeviceOrientation(int32_t orientation) { DeviceOrientation = orientation; }
    uint32_t GetMovieFlags() const { return MovieFlags; }
    void SetMovieFlag(uint32_t flag, bool on) { MovieFlags = on ? (MovieFlags | flag) : (MovieFlags & ~flag); }

    // Interval timers: the movie's ids start at 1.
    int32_t AddIntervalTimer(IntervalTimer* timer);
    void ClearIntervalTimer(int32_t id);
    // Clears the timers whose callbacks belong to the definition; how many.
    size_t ClearIntervalTimersOwnedBy(const MovieDefImpl* def);
    size_t GetIntervalTimerCount() const { return Timers.GetSize(); }
    // Clears every timer and empties the list (the script side going away).
    void ClearIntervalTimers();

    // Loads waiting to finish, in queue order; a finished movie load takes its level.
    uint32_t AppendLoadQueueEntry(LoadQueueEntryMT* entry);
    size_t GetLoadQueueCount() const { return LoadQueue.GetSize(); }
    void ProcessLoadQueue();

    // Threaded load tasks, worked off together once all are done; the movie owns them.
    uint32_t AppendTask(MovieLoadTask* task);
    size_t GetTaskCount() const { return Tasks.GetSize(); }
    void ProcessTasks();

    // Sticky variables: values kept under a path for timelines made later.
    void AddStickyVariable(const String& path, const String& name, const String& value, bool permanent = false);
    const StickyVar* FindStickyVariable(const String& path, const String& name) const;
    void RemoveStickyList(const String& path);
    size_t GetStickyVariableCount() const { return Sticky.GetSize(); }

    // Focus, per controller. SetFocus, SetFocusTo and SetFocusedObject are the same operation.
    bool SetFocus(InteractiveObject* object, unsigned controller, FocusMove how = Focus_ByScript);
    bool SetFocusTo(InteractiveObject* object, unsigned controller, FocusMove how = Focus_ByScript) { return SetFocus(object, controller, how); }
    bool SetFocusedObject(InteractiveObject* object, unsigned controller, FocusMove how = Focus_ByScript) { return SetFocus(object, controller, how); }
    InteractiveObject* GetFocusedObject(unsigned controller) const;
    bool IsFocusRectShown(unsigned controller) const { return controller < kMaxControllers && FocusRectShown[controller]; }
    // Tab order: tab indexes when any object sets one, else reading order (rows, then columns).
    // Both moves stay inside the modal clip of the controller's focus group and take only objects
    // that may take focus in that group.
    bool MoveFocusByTab(unsigned controller, bool backward);
    // The nearest tab-enabled object in a direction (key codes 37 left to 40 down).
    bool MoveFocusByArrow(unsigned controller, uint32_t keyCode);

    // Focus groups: each controller 0 to 15 belongs to one group (all to group 0 at first); the
    // group count grows to cover every group a controller is put in. Indexes above 15 are refused
    // (false, group 0, an empty mask).
    static constexpr unsigned kMaxFocusGroups = 16;
    unsigned GetControllerFocusGroup(unsigned controller) const { return controller < kMaxFocusGroups ? ControllerGroups[controller] : 0; }
    bool SetControllerFocusGroup(unsigned controller, unsigned group);
    uint32_t GetControllerMaskByFocusGroup(unsigned group) const;
    uint32_t GetFocusGroupCount() const { return FocusGroupCount; }
    // The container that bounds Tab and arrow navigation in the controller's group, or null.
    DisplayObjContainer* GetModalClip(unsigned controller) const;
    void SetModalClip(DisplayObjContainer* clip, unsigned controller);
    // Key-navigation switches: no Tab or arrow navigation at all, and arrows that leave objects
    // which refuse arrow navigation.
    bool AreFocusKeysDisabled() const { return DisableFocusKeys; }
    void SetFocusKeysDisabled(bool on) { DisableFocusKeys = on; }
    bool AreArrowKeysAlwaysEnabled() const { return AlwaysEnableArrowKeys; }
    // Whether an arrow key moves the focus of a controller: only while its focus rectangle shows
    // (after a Tab), and only from an object that takes arrow navigation (never a text field)
    // unless arrow keys are always enabled.
    bool ArrowsMoveFocus(unsigned controller, bool takenByField) const;
    void SetArrowKeysAlwaysEnabled(bool on) { AlwaysEnableArrowKeys = on; }
    // Where a key (9 Tab, 37 to 40 arrows) would move the focus from Start, inside Scope (all
    // levels when null), among the objects that may take focus in the controller's group; with
    // IncludeFocusEnabled objects that are not tab-enabled but may take focus count too. Nothing
    // of the movie's focus changes. The object, or null; tabList, when given, receives the list
    // the choice was made from, in tab order.
    struct FocusQuery {
        unsigned Controller = 0;
        uint32_t KeyCode = 9;
        bool Shift = false;
        InteractiveObject* Start = nullptr;
        DisplayObjContainer* Scope = nullptr;
        bool IncludeFocusEnabled = false;
    };
    InteractiveObject* FindFocusTarget(const FocusQuery& query, std::vector<InteractiveObject*>* tabList = nullptr) const;

    // Input. Pointer events of a mouse past the cursor count are not taken. A change of the
    // cursor a pointer should show goes to the host's user-event handler. A wheel turn is kept as
    // the wheel delta of the mouse until the next advance and goes to the script root with the
    // object under the pointer.
    bool HandleEvent(const Event& e);
    // The modifier keys of a controller's keyboard, as key events left them.
    const KeyboardState& GetKeyboardState(unsigned index) const { return Keyboards[index < kMaxControllers ? index : 0]; }
    const MouseState& GetMouseState(unsigned index) const { return Mice[index < kMaxControllers ? index : 0]; }
    // A script's cursor for a mouse: both the current and the requested type (Cursor_Auto lets the
    // pointer choose again at its next update).
    void SetMouseCursorType(unsigned index, uint32_t type);
    void SetMouseCursorCount(unsigned n) { MouseCount = n > kMaxControllers ? kMaxControllers : n; }
    unsigned GetMouseCursorCount() const { return MouseCount; }
    // The controllers the host drives the movie with (1 until it says otherwise).
    void SetControllerCount(unsigned n) { ControllerCount = n; }
    unsigned GetControllerCount() const { return ControllerCount; }
    // The touch input mode (0 none, 1 touch point, 2 gesture, 3 mixed): offered to the host's
    // multitouch interface (state type 7) and kept only when it accepts; without one nothing
    // changes. The two queries answer 0 without an interface.
    bool SetMultitouchInputMode(uint32_t mode);
    uint32_t GetMultitouchInputMode() const { return MultitouchMode; }
    uint32_t GetMaxTouchPoints();
    uint32_t GetSupportedGestures();
    // The top-most interactive object at a stage point, the excluded one passed over.
    InteractiveObject* GetTopMostEntity(float x, float y, const DisplayObjectBase* exclude = nullptr) const;
    // Objects drawn above every level (a layer of the root node of their own), hit first, the
    // last added first; each advance moves them with their parents. Both names are the same
    // operation.
    // Text fields advanced after the frames of each Advance while they have work (a caret to
    // blink, a drag to scroll); each is held counted while listed.
    bool AddAdvancingField(TextField* field);
    void RemoveAdvancingField(TextField* field);
    size_t GetAdvancingFieldCount() const { return AdvancingFields.GetSize(); }
    // Text fields without a parent that took the focus, a press or a state change: no display
    // list reaches them, so the movie keeps them here, weakly, to tell them when fonts change.
    // A field leaves when it dies or gets a parent.
    void AddTopLevelField(TextField* field);
    bool IsTopLevelField(const TextField* field) const;
    bool AddTopmostLevelCharacter(DisplayObject* object);
    bool RemoveTopmostLevelCharacter(DisplayObject* object);
    bool RemoveTopmostLevelObject(DisplayObject* object) { return RemoveTopmostLevelCharacter(object); }
    size_t GetTopmostLevelCount() const { return Topmost.GetSize(); }
    // An exported symbol of a definition, else of the movie's other definitions that import from
    // it; the resource with a reference added, or null.
    Resource* FindExportedResource(MovieDefImpl* def, const String& name) const;
    // Makes the renderer upload every image again (after a device reset).
    void ForceUpdateImages();
    // The text allocator the movie's text fields share, made on first need and kept while the
    // movie lives (their font managers are the bound definitions'). Null without memory.
    Render::Text::Allocator* GetTextAllocator();

    // Window pixels; condition 3 tests shapes, others bounds.
    bool HitTest(float px, float py, int condition, unsigned controller) const;

    // Drag slots.
    bool IsDragging(unsigned mouse) const { return mouse < kMaxControllers && Drags[mouse].pSprite; }
    void SetDragState(const DragState& state);
    void StopDrag(unsigned mouse);
    const DragState& GetDragState(unsigned mouse) const { return Drags[mouse < kMaxControllers ? mouse : 0]; }

    // Drawing contexts of the movie's objects; each advance hands their changes to the render
    // nodes before the frame is captured.
    void AddDrawingContext(DrawingContext* drawing);
    void UpdateDrawingContexts();
    size_t GetDrawingContextCount() const { return Drawings.GetSize(); }

    // Containers whose clip layout a script change left stale: each advance and each capture
    // lays them out first. False when the list cannot grow (the caller lays out at once).
    bool QueueClipLayout(DisplayObjContainer* container);
    void LayOutStaleClipLayers();

    // Objects masking others: their nodes hang under the nodes they mask, so each move of an
    // object and each advance places them again where their own parents put them.
    void TrackMask(DisplayObjectBase* mask, bool on);
    size_t GetMaskCount() const { return Masks.GetSize(); }
    // Places every mask's node where its own parents put it, relative to its owner's content.
    void PlaceMaskNodes();

    // Definitions bound into the movie: each gets a font manager of its own, made with the
    // movie's font states. Binding one twice keeps the first binding.
    bool BindMovieDef(MovieDefImpl* def);
    // The font manager of a bound definition, or null.
    FontManager* GetFontManager(MovieDefImpl* def) const;
    size_t GetBoundMovieDefCount() const { return Defs.GetSize(); }
    MovieDefImpl* GetBoundMovieDef(size_t i) const { return i < Defs.GetSize() ? Defs[i].pDef.Get() : nullptr; }
    FontManagerStates* GetFontManagerStates() const { return pFontStates.Get(); }
    // Hands the font library, font map, font provider and translator of the movie's states to
    // its font managers' states; answers which of them changed.
    uint8_t UpdateFontStates();
    // Tells every text field under the container that fonts or the translator changed.
    void MarkTextFieldsChanged(DisplayObjContainer* container, uint8_t mask);

    // Fonts registered with the movie, searched by every font manager after its definition.
    bool RegisterFont(MovieDefImpl* source, FontResource* font);
    // The first registered font of the name (any letter case) whose flags answer the request,
    // with a reference, and the definition it came from; null when none.
    FontResource* FindRegisteredFont(const char* name, uint32_t flags, MovieDefImpl** source = nullptr) const;
    // Drops the fonts a definition registered; every font manager forgets the handles it made
    // from them.
    void UnregisterFonts(MovieDefImpl* source);
    size_t GetRegisteredFontCount() const { return RegisteredFonts.GetSize(); }
    // The i-th registered font (no reference added), null past the end.
    FontResource* GetRegisteredFont(size_t i) const
    {
        return i < RegisteredFonts.GetSize() ? RegisteredFonts[i].pFont.Get() : nullptr;
    }
    MovieDefImpl* GetRegisteredFontSource(size_t i) const
    {
        return i < RegisteredFonts.GetSize() ? RegisteredFonts[i].pSource.Get() : nullptr;
    }

    // Calls a script function by path; without a script root it logs and answers false.
    bool Invoke(const char* path, const char* format, ...);

private:
    // SetFocus with the key that moved the focus (0 when none).
    bool ChangeFocus(InteractiveObject* object, unsigned controller, FocusMove how, uint32_t keyCode, bool shift);
    struct Level {
        int Number;
        Ptr<Sprite> pRoot;
    };
    struct QueueEntry {
        uint32_t Id;
        LoadQueueEntryMT* pEntry; // owned
    };

    // Takes an object's block (it and the listed entries below it after it) out of the interactive
    // list, still marked listed; answers the block's last entry.
    InteractiveObject* CutInteractiveBlock(InteractiveObject* object);
    void AdvanceFrame();
    void CollectAdvance(DisplayObjContainer* container);
    void MoveDragged();
    void CollectTabable(DisplayObjContainer* container, ArrayData<InteractiveObject*>* out, bool includeFocusEnabled = false) const;
    void UpdateMouse(unsigned index);
    // Presses, drags and releases reach the text field they started on.
    void RouteMouseToField(unsigned index, int32_t type);
    void LogMessage(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    MemoryHeap* pHeap = nullptr; // counted; released after everything made from it
    Ptr<MovieDefImpl> pMainDef;
    MovieMemoryParams MemoryParams = MovieMemoryParams::Defaults();
    uint32_t ActionFlags = 0;
    bool ExitRequested = false;
    Render::ThreadCommandQueue* pRenderQueue = nullptr;
    std::unique_ptr<StringHolder> pStringHolder;
    StateBag States;
    struct Binding {
        Ptr<MovieDefImpl> pDef;
        Ptr<FontManager> pFonts;
    };
    struct RegisteredFont {
        Ptr<MovieDefImpl> pSource;
        Ptr<FontResource> pFont;
    };
    ArrayData<Binding> Defs; // every definition bound into the movie
    ArrayData<RegisteredFont> RegisteredFonts;
    Ptr<FontManagerStates> pFontStates;
    std::unique_ptr<Render::ContextImpl> pContext;
    Render::DrawableImageContext* pDrawableContext = nullptr; // counted
    Render::TreeRoot* pRoot = nullptr; // counted
    ASStringManager Strings;
    Ptr<ScriptRootHooks> pScriptRoot;
    ArrayData<Level> Levels;
    ArrayData<Ptr<IntervalTimer>> Timers;
    ArrayData<QueueEntry> LoadQueue;
    ArrayData<StickyVar> Sticky;
    struct TaskEntry {
        uint32_t Id;
        MovieLoadTask* pTask; // owned
    };
    ArrayData<TaskEntry> Tasks;
    uint32_t NextTaskId = 1;
    ArrayData<Ptr<DisplayObject>> Topmost;
    ArrayData<Ptr<TextField>> AdvancingFields;
    struct TopLevelField {
        TextField* pField;
        WeakPtrProxy* pProxy; // one count; its object is cleared when the field dies
    };
    ArrayData<TopLevelField> TopLevelFields;
    // Drops the fields that died or got a parent.
    void PruneTopLevelFields();
    ArrayData<DisplayObjectBase*> Masks; // not counted: their owners hold them and untrack them
    Render::TreeContainer* pTopmostLayer = nullptr; // counted; the root's last child
    ArrayData<Ptr<DrawingContext>> Drawings; // dropped once only the movie holds them
    ArrayData<Ptr<DisplayObjContainer>> StaleClipLayouts;
    Render::Text::Allocator* pTextAllocator = nullptr; // counted
    TimelineScratch Scratch;
    InteractiveObject* pInteractiveHead = nullptr; // the interactive list; entries are not counted
    InteractiveObject* pInteractiveEnd = nullptr;
    size_t InteractiveCount = 0;
    ArrayData<Sprite*> AdvanceList; // counted while a frame runs; reused from frame to frame
    ArrayData<WeakPtrProxy*> Parentless; // sprites made by script without a parent, weakly
    size_t AdvanceCount = 0;
    uint64_t TimeUs = 0, AccumUs = 0, FrameTimeUs = 0, FrameCounter = 0;
    uint64_t ObjectBudget = 1u << 18;
    float FrameRate = 0;
    float BackgroundAlpha = 1;
    QualityType Quality = Quality_High;
    uint32_t InstanceCounter = 0;
    int32_t NextTimerId = 1;
    uint32_t NextQueueId = 1;
    uint32_t ResizeCount = 0;
    int32_t DeviceOrientation = 0;
    uint32_t MovieFlags = 0;
    unsigned MouseCount = 1;
    unsigned ControllerCount = 1;
    uint32_t MultitouchMode = 0;
    Render::RectF FrameRect;   // the stage's size, twips
    Render::RectF VisibleRect; // twips
    ViewportRecord Viewport;
    PickRecord Pick;
    bool ViewportDirty = true;
    ScaleModeType ScaleMode = SM_ShowAll;
    AlignType Alignment = Align_Center;
    MouseState Mice[kMaxControllers];
    KeyboardState Keyboards[kMaxControllers];
    DragState Drags[kMaxControllers];
    Ptr<InteractiveObject> Focus[kMaxControllers];
    bool FocusRectShown[kMaxControllers] = {};
    uint8_t ControllerGroups[kMaxFocusGroups] = {};
    uint32_t FocusGroupCount = 1;
    Ptr<DisplayObjContainer> ModalClips[kMaxFocusGroups];
    bool DisableFocusKeys = false;
    bool AlwaysEnableArrowKeys = false;
    // The script root's heap, kept until everything the movie made from it is gone.
    Ptr<MemoryHeap> pBudgetHeap;
};

} // namespace Vantorium::Wqo
