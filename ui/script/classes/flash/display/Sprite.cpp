#include "ui/script/classes/flash/display/Sprite.h"

#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/BudgetWatch.h"
#include "ui/script/ScriptSprite.h"
#include "ui/script/classes/flash/display/Graphics.h"
#include "ui/script/classes/flash/geom/Rectangle.h"

#include <iterator>

namespace Vantorium::Wqo {

void PrepareSprite(Wqo::Sprite& sprite)
{
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(&sprite);
    if (ScriptSprite* spritePeer = peer ? peer->AsSprite() : nullptr) {
        spritePeer->PrepareScriptSprite();
        return;
    }
    // The first frame's scripts and display list, once: a placed sprite has run them already.
    sprite.OnPlaced();
}

namespace instance {

void Sprite::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    DisplayObjectContainer::ForEachChild(collector, visitor);
    if (Graphics) visitor(collector, reinterpret_cast<ScriptCollectable**>(Graphics.GetWordAddress()));
}

DisplayObjectBase* Sprite::CreateStageObject()
{
    if (!pDispObj) MakePlayerObject(MovieDataDef::kEmptySpriteId);
    return pDispObj.Get();
}

void Sprite::OnBound(bool player)
{
    Wqo::Sprite* sprite = GetSprite();
    if (!sprite) return;
    // Made by script outside any display list, it still plays its frames.
    if (!player && !sprite->GetParent())
        if (MovieImpl* movie = sprite->GetMovieImpl()) movie->AddToAdvanceList(sprite);
    PrepareSprite(*sprite);
}

Wqo::Sprite* Sprite::GetSprite() const
{
    DisplayObjectBase* d = GetDisplayObject();
    return d && d->IsSprite() ? static_cast<Wqo::Sprite*>(d) : nullptr;
}

ScriptSprite* Sprite::GetSpritePeer() const
{
    ScriptDisplayObject* peer = GetPeer();
    return peer ? peer->AsSprite() : nullptr;
}

} // namespace instance

namespace SpriteMembers {

using instance::Sprite;

#define ORV_SPRITE_THIS                                                                                                \
    Sprite* self = NativeThis<Sprite>(vm, thisValue);                                                                  \
    if (!self) return;                                                                                                 \
    Wqo::Sprite* sprite = self->GetSprite();                                                                           \
    if (!sprite) return

void ButtonModeGet(ORV_EVENT_THUNK_ARGS)
{
    Sprite* self = NativeThis<Sprite>(vm, thisValue);
    if (!self) return;
    ScriptSprite* peer = self->GetSpritePeer();
    result.SetBool(peer && (peer->GetSpriteFlags() & ScriptSprite::Sprite_ButtonMode));
}
void ButtonModeSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argv[0].ToBoolean();
    Sprite* self = NativeThis<Sprite>(vm, thisValue);
    if (!self) return;
    self->CreateStageObject();
    if (ScriptSprite* peer = self->GetSpritePeer()) peer->SetSpriteFlag(ScriptSprite::Sprite_ButtonMode, value);
}

void DropTargetGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_SPRITE_THIS;
    result.SetNull();
    MovieImpl* movie = sprite->GetMovieImpl();
    if (!movie) return;
    const MovieImpl::MouseState& mouse = movie->GetMouseState(0);
    InteractiveObject* found = movie->GetTopMostEntity(mouse.X, mouse.Y, sprite);
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(found);
    if (!peer) return;
    peer->CreateAndConstruct(true);
    if (ScriptObject* object = peer->GetScriptObject()) result = ScriptValue(object);
}

// One Graphics per sprite, drawing into the sprite's drawing context; a failed construction is
// tried again on the next read, and a drawing the memory budget has no room for is a MemoryError.
void GraphicsGet(ORV_EVENT_THUNK_ARGS)
{
    Sprite* self = NativeThis<Sprite>(vm, thisValue);
    if (!self) return;
    self->CreateStageObject();
    Wqo::Sprite* sprite = self->GetSprite();
    if (!sprite) return result.SetNull();
    if (!self->Graphics) {
        const BudgetWatch watch(vm);
        DrawingContext* drawing = sprite->GetDrawingContext();
        if (!drawing) {
            watch.ThrowIfRefused();
            return result.SetNull();
        }
        ScriptPtr<ScriptObject> made;
        auto* graphics = vm.ConstructBuiltinObject(made, GraphicsClass::QualifiedName, 0, nullptr)
                             ? dynamic_cast<instance::Graphics*>(made.Get())
                             : nullptr;
        if (!graphics || !graphics->Bind(sprite, drawing)) return result.SetNull();
        self->Graphics.SetPtr(graphics);
    }
    result = ScriptValue(self->Graphics.Get());
}

void HitAreaGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_SPRITE_THIS;
    result.SetNull();
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(sprite->GetHitArea());
    auto* area = peer ? dynamic_cast<instance::DisplayObject*>(peer->GetScriptObject()) : nullptr;
    const uint32_t type = area ? area->GetTypeNumber() : 0;
    if (type == instance::DisplayObject::Type_Sprite || type == instance::DisplayObject::Type_MovieClip)
        result = ScriptValue(area);
}
void HitAreaSet(ORV_EVENT_THUNK_ARGS)
{
    Sprite* area = nullptr;
    if (!argv[0].IsNull() && !argv[0].IsUndefined()) {
        auto* object = argv[0].IsObjectKind() ? static_cast<ScriptObject*>(argv[0].GetObject()) : nullptr;
        area = dynamic_cast<Sprite*>(object);
        if (!area) {
            vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
            return;
        }
    }
    ORV_SPRITE_THIS;
    // The area is bound first when it has no player object yet.
    if (area) area->CreateStageObject();
    sprite->SetHitArea(area ? area->GetSprite() : nullptr);
}

void SoundTransformGet(ORV_EVENT_THUNK_ARGS)
{
    ReportNotImplemented(vm, "Sprite::soundTransformGet");
    result.SetNull();
}
void SoundTransformSet(ORV_EVENT_THUNK_ARGS) { ReportNotImplemented(vm, "Sprite::soundTransformSet"); }

void UseHandCursorGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_SPRITE_THIS;
    // Never set, the hand shows (for a sprite, in button mode), as the player's cursor does.
    result.SetBool(ReadTriState(*sprite, IOFlag_HandCursor, IOFlag_HandCursorSet, true));
}
void UseHandCursorSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argv[0].ToBoolean();
    ORV_SPRITE_THIS;
    WriteTriState(*sprite, IOFlag_HandCursor, IOFlag_HandCursorSet, value);
}

void StartDrag(ORV_EVENT_THUNK_ARGS)
{
    const bool lockCenter = argc > 0 && argv[0].ToBoolean();
    instance::Rectangle* bounds = nullptr;
    if (argc > 1 && !argv[1].IsNull() && !argv[1].IsUndefined()) {
        bounds = GeomArgument<instance::Rectangle>(vm, argc, argv, 1);
        if (!bounds) return;
    }
    ORV_SPRITE_THIS;
    MovieImpl* movie = sprite->GetMovieImpl();
    if (!movie || movie->IsDragging(0)) return;
    MovieImpl::DragState drag;
    drag.pSprite = sprite;
    drag.LockCenter = lockCenter ? 1 : 0;
    drag.Bounded = bounds ? 1 : 0;
    if (bounds) {
        drag.Left = float(bounds->X) * 20.0f;
        drag.Top = float(bounds->Y) * 20.0f;
        drag.Right = float(bounds->X + bounds->Width) * 20.0f;
        drag.Bottom = float(bounds->Y + bounds->Height) * 20.0f;
    }
    drag.MouseIndex = 0;
    if (!lockCenter) {
        const MovieImpl::MouseState& mouse = movie->GetMouseState(0);
        float x = mouse.X, y = mouse.Y;
        if (DisplayObjContainer* parent = sprite->GetParent()) parent->GlobalToLocal(mouse.X, mouse.Y, &x, &y);
        drag.OffsetX = sprite->GetMatrix().Tx() - x;
        drag.OffsetY = sprite->GetMatrix().Ty() - y;
    }
    movie->SetDragState(drag);
}
void StopDrag(ORV_EVENT_THUNK_ARGS)
{
    ORV_SPRITE_THIS;
    if (MovieImpl* movie = sprite->GetMovieImpl()) movie->StopDrag(0);
}
void StartTouchDrag(ORV_EVENT_THUNK_ARGS)
{
    ReportNotImplemented(vm, "Sprite::startTouchDrag() - multitouch support is OFF");
}
void StopTouchDrag(ORV_EVENT_THUNK_ARGS)
{
    ReportNotImplemented(vm, "Sprite::stopTouchDrag() - multitouch support is OFF");
}

constexpr MethodThunkEntry Methods[] = {
    {ButtonModeGet, nullptr, "buttonMode", nullptr, RowGetter},
    {ButtonModeSet, nullptr, "buttonMode", nullptr, RowSetter},
    {DropTargetGet, nullptr, "dropTarget", nullptr, RowGetter},
    {GraphicsGet, nullptr, "graphics", nullptr, RowGetter},
    {HitAreaGet, nullptr, "hitArea", nullptr, RowGetter},
    {HitAreaSet, nullptr, "hitArea", nullptr, RowSetter},
    {SoundTransformGet, nullptr, "soundTransform", nullptr, RowGetter},
    {SoundTransformSet, nullptr, "soundTransform", nullptr, RowSetter},
    {UseHandCursorGet, nullptr, "useHandCursor", nullptr, RowGetter},
    {UseHandCursorSet, nullptr, "useHandCursor", nullptr, RowSetter},
    {StartDrag, nullptr, "startDrag", nullptr, RowMethod(0, 2)},
    {StartTouchDrag, nullptr, "startTouchDrag", nullptr, RowMethod(1, 3)},
    {StopDrag, nullptr, "stopDrag", nullptr, RowMethod(0, 0)},
    {StopTouchDrag, nullptr, "stopTouchDrag", nullptr, RowMethod(1, 1)},
};

} // namespace SpriteMembers

const ClassTypeDesc SpriteClass::TypeDesc{SealedClass, "Sprite", "flash.display", &DisplayObjectContainerClass::TypeDesc,
                                          ClassTypeDesc::NoInterfaces};
ORV_DISPLAY_REGISTRATION(SpriteClass, instance::Sprite, instance::DisplayObject::Type_Sprite, SpriteMembers::Methods);

} // namespace Vantorium::Wqo
