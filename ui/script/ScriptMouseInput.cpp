#include "ui/script/ScriptMouseInput.h"

#include "ui/kernel/Timer.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/InteractiveObject.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/ScriptInteractiveObject.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptMovieVM.h"

#include <cmath>

namespace Vantorium::Wqo {

ScriptMouseInput::Weak& ScriptMouseInput::Weak::operator=(Weak&& o) noexcept
{
    if (this != &o) {
        if (pProxy) pProxy->Release();
        pProxy = o.pProxy;
        o.pProxy = nullptr;
    }
    return *this;
}

void ScriptMouseInput::Weak::Set(DisplayObjectBase* object)
{
    WeakPtrProxy* next = object ? object->CreateWeakProxy() : nullptr;
    if (pProxy) pProxy->Release();
    pProxy = next;
}

DisplayObjectBase* ScriptMouseInput::Weak::Get() const
{
    void* alive = pProxy ? pProxy->GetObject() : nullptr;
    return alive ? static_cast<DisplayObjectBase*>(static_cast<RefCountWeakSupportImpl*>(alive)) : nullptr;
}

ScriptMouseInput::ScriptMouseInput(ScriptMovieRoot* root) : pRoot(root), Clock([] { return Timer::GetTicksMs(); }) {}

ScriptMouseInput::~ScriptMouseInput() = default;

void ScriptMouseInput::Clear()
{
    for (Controller& c : Controllers) c = Controller();
}

unsigned ScriptMouseInput::ClickRecordOf(unsigned button)
{
    static constexpr unsigned first[5] = {0, 1, 2, 0, 3};
    if (button < 5) return first[button];
    return unsigned(std::log(double(button))); // 1 for 5 to 7, 2 for 8 to 15
}

bool ScriptMouseInput::DoubleClickEnabled(DisplayObjectBase* target) const
{
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(target);
    ScriptInteractiveObject* interactive = peer ? peer->AsInteractive() : nullptr;
    return interactive && (interactive->GetInteractiveFlags() & ScriptInteractiveObject::Interactive_DoubleClick);
}

void ScriptMouseInput::Send(DisplayObjectBase* target, uint32_t id, unsigned c, uint32_t button, int8_t wheel)
{
    if (!target) return;
    ActionEvent e;
    e.EventId = id;
    e.MouseIndex = uint8_t(c);
    e.Params[ActionEvent::Param_Button] = button;
    e.Params[ActionEvent::Param_Wheel] = uint32_t(int32_t(wheel));
    Ptr<DisplayObjectBase> keep(target);
    pRoot->DeliverEvent(target, e);
}

std::vector<DisplayObjectBase*> ScriptMouseInput::GetRollOverStack(unsigned c) const
{
    std::vector<DisplayObjectBase*> out;
    if (c >= ControllerCount) return out;
    for (const Weak& w : Controllers[c].RollOver)
        if (DisplayObjectBase* d = w.Get()) out.push_back(d);
    return out;
}

void ScriptMouseInput::HandleEvent(MovieImpl* movie, unsigned c, uint32_t buttons, int8_t wheel)
{
    if (!movie || c >= ControllerCount) return;
    Controller& s = Controllers[c];
    const MovieImpl::MouseState& mouse = movie->GetMouseState(c);
    const bool moved = !s.Known || mouse.X != s.X || mouse.Y != s.Y;
    s.Known = true;

    Ptr<DisplayObjectBase> under(s.Under.Get());
    Ptr<DisplayObjectBase> top(movie->GetTopMostEntity(mouse.X, mouse.Y));
    if (top && top->IsUnloading()) top = nullptr;
    if (under && under->HasStateFlag(DOState_PendingRemoval)) under = nullptr;
    if (top && top->HasStateFlag(DOState_PendingRemoval)) top = nullptr;

    ScriptMovieVM* vm = pRoot->GetMovieVM();
    const unsigned buttonCount = vm && vm->AreExtensionsEnabled() ? 16 : 1;
    const uint32_t previous = s.Buttons;
    const uint32_t changed = buttons ^ previous;
    DisplayObjectBase* stage = movie->GetStage();
    DisplayObjectBase* target = top ? top.Get() : stage;

    if (previous & 1) {
        if (s.PressedIsUnder && under.Get() != top.Get()) {
            Send(under.Get(), Event_DragOut, c);
            s.PressedIsUnder = false;
        } else if (!s.PressedIsUnder && under.Get() == top.Get()) {
            Send(under.Get(), Event_DragOver, c);
            s.PressedIsUnder = true;
        }
    }

    if (under.Get() != top.Get()) {
        // Roll out of what the pointer left, innermost first, down to T or an ancestor of T.
        while (!s.RollOver.empty()) {
            DisplayObjectBase* entry = s.RollOver.back().Get();
            if (entry) {
                const bool keeps = entry == top.Get() ||
                                   (top && entry->IsContainer() && static_cast<DisplayObjContainer*>(entry)->Contains(top.Get()));
                if (keeps) break;
            }
            Weak gone = std::move(s.RollOver.back());
            s.RollOver.pop_back();
            Send(entry, Event_RollOut, c);
        }
        if (under) {
            s.OutTarget.Set(under.Get());
            Send(under.Get(), Event_MouseOut, c);
            s.OutTarget.Set(nullptr);
        }
    }

    for (unsigned b = 0; b < buttonCount; ++b) {
        const uint32_t bit = 1u << b;
        if (!(changed & bit) || !(previous & bit)) continue;
        Ptr<DisplayObjectBase> pressed(s.Pressed[b].Get());
        if (pressed) Send(pressed.Get(), Event_Release, c, b);
        Send(target, Event_MouseUp, c, b);
        if (s.PressedIsUnder) {
            const uint32_t now = Clock();
            ClickRecord& r = s.Clicks[ClickRecordOf(b)];
            const bool samePixel = int32_t(mouse.X * 0.05f) == int32_t(r.X * 0.05f) &&
                                   int32_t(mouse.Y * 0.05f) == int32_t(r.Y * 0.05f);
            const bool inWindow = r.Time != 0 && now - r.Time <= DoubleClickMs && samePixel;
            if (inWindow && DoubleClickEnabled(target)) Send(target, Event_DoubleClick, c, b);
            else if (target == pressed.Get()) Send(target, Event_Click, c, b);
            r.Time = inWindow ? 0 : now;
            r.X = mouse.X;
            r.Y = mouse.Y;
        }
        s.Pressed[b].Set(nullptr);
    }

    if (wheel != 0) Send(target, Event_MouseWheel, c, 0, wheel);
    if (moved) {
        Send(target, Event_MouseMove, c);
        // A text selection follows the pointer out of its field.
        DisplayObjectBase* pressed = s.Pressed[0].Get();
        if (pressed && pressed != target && pressed->GetObjectType() == DisplayObjectBase::Type_TextField)
            Send(pressed, Event_MouseMove, c);
    }

    if (top.Get() != under.Get()) {
        if (top) {
            bool listed = false;
            for (const Weak& w : s.RollOver) listed |= w.Get() == top.Get();
            if (!listed) {
                DisplayObjectBase* innermost = s.RollOver.empty() ? nullptr : s.RollOver.back().Get();
                const size_t at = s.RollOver.size();
                for (DisplayObjectBase* d = top.Get(); d && d != stage && d != innermost; d = d->GetParent()) {
                    Weak w;
                    w.Set(d);
                    s.RollOver.insert(s.RollOver.begin() + std::ptrdiff_t(at), std::move(w));
                    Send(d, Event_RollOver, c);
                }
            }
            Send(top.Get(), Event_MouseOver, c);
        }
        s.PressedIsUnder = true;
        under = top;
    }
    if (!top && !under) s.RollOver.clear();

    for (unsigned b = 0; b < buttonCount; ++b) {
        const uint32_t bit = 1u << b;
        if (!(changed & bit) || (previous & bit)) continue;
        DisplayObjectBase* pressTarget = under ? under.Get() : stage;
        Send(pressTarget, Event_MouseDown, c, b);
        s.Pressed[b].Set(pressTarget);
        s.PressedIsUnder = true;
    }

    s.Under.Set(under.Get());
    s.Buttons = buttons;
    s.X = mouse.X;
    s.Y = mouse.Y;
}

} // namespace Vantorium::Wqo
