// ScriptMouseInput: the script movie's per-controller mouse processing. After the player has
// taken a pointer event, HandleEvent turns the change into script events: roll-out and mouse-out
// for what the pointer left, release, mouse-up, click or double click, wheel and move for the
// object under the pointer, roll-over and mouse-over for what it entered, and mouse-down for a
// press. Objects are held weakly; a double click needs two releases within 300 ms at the same
// pixel on an object whose script side enabled it. The clock is the caller's to choose.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/script/ActionEntry.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Vantorium::Wqo {

class DisplayObjectBase;
class MovieImpl;
class ScriptMovieRoot;

class ScriptMouseInput {
public:
    static constexpr unsigned ControllerCount = 6;
    static constexpr uint32_t DoubleClickMs = 300;
    // Event ids of the records handed to the objects.
    enum : uint32_t {
        Event_MouseMove = 8,
        Event_MouseDown = 16,
        Event_MouseUp = 32,
        Event_PressRelease = 0x400, // the player's own press and release on one object
        Event_ReleaseInside = 0x800,
        Event_Release = 0x1000,
        Event_RollOver = 0x2000,
        Event_RollOut = 0x4000,
        Event_DragOver = 0x8000,
        Event_DragOut = 0x10000,
        Event_MouseOver = 0x100000A,
        Event_MouseOut = 0x100000B,
        Event_Click = 0x100000C,
        Event_DoubleClick = 0x100000D,
        Event_MouseWheel = 0x100000E,
    };

    explicit ScriptMouseInput(ScriptMovieRoot* root);
    ~ScriptMouseInput();
    ScriptMouseInput(const ScriptMouseInput&) = delete;
    ScriptMouseInput& operator=(const ScriptMouseInput&) = delete;

    // Milliseconds; the kernel's clock unless a caller set another.
    void SetClock(std::function<uint32_t()> clock) { Clock = std::move(clock); }
    // One processing step for controller c: buttons is the current button word, wheel the delta
    // of this step.
    void HandleEvent(MovieImpl* movie, unsigned c, uint32_t buttons, int8_t wheel);
    // The roll-over stack of a controller, outermost first (live objects only).
    std::vector<DisplayObjectBase*> GetRollOverStack(unsigned c) const;
    // Drops every reference (the movie goes).
    void Clear();

private:
    // An object held through its weak proxy.
    class Weak {
    public:
        Weak() = default;
        Weak(const Weak&) = delete;
        Weak& operator=(const Weak&) = delete;
        Weak(Weak&& o) noexcept : pProxy(o.pProxy) { o.pProxy = nullptr; }
        Weak& operator=(Weak&& o) noexcept;
        ~Weak() { Set(nullptr); }
        void Set(DisplayObjectBase* object);
        DisplayObjectBase* Get() const;

    private:
        WeakPtrProxy* pProxy = nullptr;
    };
    struct ClickRecord {
        uint32_t Time = 0;
        float X = 0, Y = 0;
    };
    struct Controller {
        Weak Under;    // the object under the pointer at the last processing
        Weak OutTarget;
        std::vector<Weak> RollOver; // outermost first
        Weak Pressed[16];
        ClickRecord Clicks[4];
        uint32_t Buttons = 0;
        float X = 0, Y = 0;
        bool PressedIsUnder = false;
        bool Known = false;
    };

    void Send(DisplayObjectBase* target, uint32_t id, unsigned c, uint32_t button = 0, int8_t wheel = 0);
    static unsigned ClickRecordOf(unsigned button);
    bool DoubleClickEnabled(DisplayObjectBase* target) const;

    ScriptMovieRoot* pRoot;
    std::function<uint32_t()> Clock;
    Controller Controllers[ControllerCount];
};

} // namespace Vantorium::Wqo
