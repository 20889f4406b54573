// Sprite: a container that plays a timeline: each frame's display-list tags (PlaceObject,
// RemoveObject) as the loader kept them. Going forward runs the frames between; going back
// rebuilds the target frame's list from the first frame, keeping the objects that are still
// there (same character, placed no later than the target) and making or dropping the rest.
#pragma once

#include "ui/kernel/String.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/SpriteDef.h"

namespace Vantorium::Wqo {

class Sprite : public DisplayObjContainer {
public:
    enum PlayState : uint8_t { State_Playing = 0, State_Stopped = 1 };

    Sprite(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id, SpriteDef* def);
    ~Sprite() override;

    ObjectType GetObjectType() const override { return Type_Sprite; }
    CharacterDef* GetCharacterDef() const override { return pDef.Get(); }
    SpriteDef* GetSpriteDef() const { return pDef.Get(); }

    uint32_t GetCurrentFrame() const { return CurrentFrame; }
    uint32_t GetFrameCount() const { return pDef->GetFrameCount(); }
    uint32_t GetFramesLoaded() const { return pDef->GetLoadedFrames(); }
    PlayState GetPlayState() const { return Play; }
    void SetPlayState(PlayState state) { Play = state; }
    bool GetLabeledFrame(const String& label, uint32_t* frame) const { return pDef->GetLabeledFrame(label, frame); }

    // Frame navigation for movie clips (the movie-clip mark set): limited to the frames loaded,
    // leaves the sprite stopped; nothing while it unloads.
    void GotoFrame(uint32_t frame);
    // One frame of play: the next frame, wrapping to the first after the last once all are
    // loaded.
    void AdvanceFrame();
    void OnPlaced() override;

    // The sprite whose content is hit in this one's place, held weakly (null for none), and the
    // sprite this one serves so. Setting one drops the previous area's link back.
    Sprite* GetHitArea() const;
    void SetHitArea(Sprite* area);
    Sprite* GetHitAreaOwner() const;
    // With a hit area, a shape test asks the area's own content (where the point lies on the
    // stage); without one, the sprite's.
    bool PointTestLocal(float x, float y, bool testShape) const override;

    // Set once the movie keeps the sprite on its list of parentless sprites, which it never
    // leaves while it lives: the movie need not search that list for it again.
    bool IsOnParentlessList() const { return OnParentlessList; }
    void SetOnParentlessList() { OnParentlessList = true; }

private:
    void ExecuteFrameTags(uint32_t frame);
    void MoveToFrame(uint32_t target);
    void RebuildToFrame(uint32_t target);

    static Sprite* SpriteOf(const WeakPtrProxy* proxy);
    static void Relink(WeakPtrProxy*& link, Sprite* to);

    Ptr<SpriteDef> pDef;
    WeakPtrProxy* pHitArea = nullptr;
    WeakPtrProxy* pHitAreaOwner = nullptr;
    uint32_t CurrentFrame = 0;
    PlayState Play = State_Playing;
    bool Started = false;
    bool OnParentlessList = false;
};

} // namespace Vantorium::Wqo
