// DisplayObjectBase: what every object on a movie's display list has: its parent, its place on
// the timeline (depth, character id, the frame that created it), its transform and colour
// transform, the flag words, and the render-tree node it draws through (made on first use). The
// geometry setters scripts use work in pixels, percent and degrees on a geometry record made from
// the matrix on first need.
#pragma once

#include "ui/kernel/HeldBytes.h"
#include "ui/kernel/RefCount.h"
#include "ui/player/DisplayObjectFlags.h"
#include "ui/render/core/Cxform.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/Matrix3x4.h"
#include "ui/render/core/Matrix4x4.h"
#include "ui/render/core/RectF.h"

#include <cstdint>
#include <memory>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Render {
class ContextImpl;
class FilterSet;
class TreeNode;
} // namespace Vantorium::Render

namespace Vantorium::Wqo {

class CharacterDef;
class DisplayObjContainer;
class DisplayObjectPeer;
class DrawingContext;
class MovieDefImpl;
class MovieImpl;

// Weakly referable: the script side's broadcast lists must not keep objects alive.
class DisplayObjectBase : public RefCountBaseWeakSupport<DisplayObjectBase, 2> {
public:
    enum ObjectType : uint8_t {
        Type_Shape = 1,
        Type_MorphShape = 2,
        Type_Sprite = 3,
        Type_TextField = 4,
        Type_StaticText = 5,
        Type_Button = 6,
        Type_Bitmap = 8,
    };
    // Geometry as scripts see it: x and y in whole twips, scales in percent, angles in degrees.
    struct GeomData {
        int32_t X = 0, Y = 0;
        // Skew: how far the y axis turns past the x axis's right angle (degrees), as a matrix
        // with a skew or a mirror gave it; the setters keep it when they rebuild the matrix.
        double XScale = 100, YScale = 100, Rotation = 0, Skew = 0;
        double Z = 0, ZScale = 100, XRotation = 0, YRotation = 0;
    };
    static constexpr int32_t kNoDepth = -1;
    // Twips cut toward zero into the record's range (NaN gives 0).
    static int32_t WholeTwips(double twips);

    DisplayObjectBase(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id);
    ~DisplayObjectBase() override;
    DisplayObjectBase(const DisplayObjectBase&) = delete;
    DisplayObjectBase& operator=(const DisplayObjectBase&) = delete;

    virtual ObjectType GetObjectType() const = 0;
    virtual CharacterDef* GetCharacterDef() const { return nullptr; }
    bool IsContainer() const { return GetObjectType() == Type_Sprite || GetObjectType() == Type_Button; }
    bool IsSprite() const { return GetObjectType() == Type_Sprite; }
    // Sprites, buttons and text fields take input; shapes and static text do not.
    bool IsInteractive() const { return IsContainer() || GetObjectType() == Type_TextField; }

    MovieImpl* GetMovieImpl() const { return pMovie; }
    MovieDefImpl* GetResourceMovieDef() const { return pDefImpl; }
    DisplayObjContainer* GetParent() const { return pParent; }
    void SetParent(DisplayObjContainer* parent) { pParent = parent; }
    uint32_t GetId() const { return Id; }
    int32_t GetDepth() const { return Depth; }
    // A listed child's new depth may break its list's depth order.
    void SetDepth(int32_t depth);
    uint32_t GetCreateFrame() const { return CreateFrame; }
    void SetCreateFrame(uint32_t frame) { CreateFrame = frame; }
    uint32_t GetClipDepth() const { return ClipDepth; }
    void SetClipDepth(uint32_t depth) { ClipDepth = depth; }
    uint32_t GetRatio() const { return Ratio; }
    void SetRatio(uint32_t ratio)
    {
        Ratio = ratio;
        OnRatioChanged();
    }

    uint16_t GetStateFlags() const { return StateFlags; }
    bool HasStateFlag(uint16_t f) const { return (StateFlags & f) != 0; }
    void SetStateFlag(uint16_t f, bool on = true) { StateFlags = on ? uint16_t(StateFlags | f) : uint16_t(StateFlags & ~f); }
    void ResetStateBits() { SetStateFlag(DOState_Changed4 | DOState_Changed8, false); }
    bool IsUnloading() const { return HasStateFlag(DOState_PendingRemoval | DOState_Unloaded); }

    // The render node, made on first use with the object's transform, colour and visibility;
    // null when the movie has no render context or the node cannot be made.
    Render::TreeNode* GetRenderNode();
    Render::TreeNode* PeekRenderNode() const { return pRenderNode; }

    const Render::Matrix2x4& GetMatrix() const { return Matrix; }
    void SetMatrix(const Render::Matrix2x4& m);
    // Hands the transform to the render node: the own matrix, or the world matrix on the movie's
    // top-most layer.
    void UpdateNodeMatrix();
    const Render::Cxform& GetCxform() const { return ColorTransform; }
    void SetCxform(const Render::Cxform& cx);
    bool GetVisible() const { return Visible; }
    void SetVisible(bool visible);
    uint8_t GetBlendMode() const { return BlendMode; }
    void SetBlendMode(uint8_t code);

    // The scale-9 grid (twips), all zero without one; an empty rectangle removes it.
    Render::RectF GetScale9Grid() const { return Scale9; }
    void SetScale9Grid(const Render::RectF& grid);
    // Filters: a set without filters removes them (a cache-as-bitmap marker set stays).
    Render::FilterSet* GetFilters() const { return pFilters.Get(); }
    void SetFilters(Render::FilterSet* filters);
    bool GetCacheAsBitmap() const;
    // Gives the render node the filters it draws with: the own ones, else the blend mode's layer.
    void ApplyNodeFilters();
    void SetCacheAsBitmap(bool on);

    // The scroll rectangle (twips): the content is shifted by its top-left corner and clipped to
    // it. Null removes it; an empty rectangle is kept as given; non-finite corners are refused.
    const Render::RectF* GetScrollRect() const { return pScrollRect.get(); }
    bool SetScrollRect(const Render::RectF* rect);
    // The matrix the content is drawn with: the own matrix with the scroll offset prepended.
    Render::Matrix2x4 GetContentMatrix() const;
    // Whether a point of the content's space lies inside the scroll rectangle (true without one).
    bool ScrollRectContains(float x, float y) const;

    // The 3D matrix (twips in the last column); identity when the object has none of its own.
    Render::Matrix3x4 GetMatrix3D() const { return pMatrix3D ? *pMatrix3D : Render::Matrix3x4(); }
    virtual void SetMatrix3D(const Render::Matrix3x4& m);
    bool Has3DMatrix() const { return pMatrix3D != nullptr; }
    // Back to 2D drawing with the 2D matrix.
    void Clear3DMatrix();
    // The object's or an ancestor's own 3D matrix.
    bool Is3D() const;
    // The 3D matrices from here up to the top of the display list (2D ones taken as flat).
    void GetWorldMatrix3D(Render::Matrix3x4* out) const;

    // The perspective record, made by the first setter: field of view (degrees), focal length
    // (twips) and projection centre (stage twips); zeros without one. NaN never changes anything
    // and infinities are stored as 0.
    bool HasPerspective() const { return pPerspective != nullptr; }
    double GetFieldOfView() const { return pPerspective ? pPerspective->FieldOfView : 0; }
    void SetFieldOfView(double degrees);
    double GetFocalLength() const { return pPerspective ? pPerspective->FocalLength : 0; }
    void SetFocalLength(double twips);
    void GetProjectionCenter(float* x, float* y) const;
    void SetProjectionCenter(float x, float y);
    // Drop the projection and view matrices the render node was given.
    void ClearProjectionMatrix();
    void ClearViewMatrix();
    // The perspective this object is seen through: its own record, else the nearest ancestor's
    // (a record whose field of view and focal length are both 0 counts as none), else a field of
    // view of 55 degrees. focal is in stage twips; a zero centre is the visible rectangle's centre.
    void GetEffectivePerspective(double* focal, float* centerX, float* centerY) const;
    // The projection of stage-space points (twips) to stage twips: w = 1 + z / focal.
    Render::Matrix4x4 GetStageProjection() const;
    // The stage projection followed by the root's map onto the viewport and clip space: where a
    // 3D object's stage-space points are drawn, and what its pick record holds.
    Render::Matrix4x4 GetClipProjection() const;
    // Hands a 3D object's node its view and projection: the stage projection placed into the
    // viewport the movie's root maps the stage onto. Walks what a container holds.
    void UpdateNodeProjections();
    // Makes sure the geometry record exists; false marks the object as moved by script, so the
    // timeline leaves its transform alone from now on.
    void SetDirty(bool timelineMayMove);

    // The object masking this one, or null. A mask masks one object at a time: taking it for
    // another frees the first; null removes the mask.
    DisplayObjectBase* GetMask() const { return pMask.Get(); }
    void SetMask(DisplayObjectBase* mask);
    // The object this one masks, or null.
    DisplayObjectBase* GetMaskOwner() const { return pMaskOwner; }

    // The matrix to the stage (twips): the parent's world matrix with this one's prepended.
    void GetWorldMatrix(Render::Matrix2x4* out) const;
    // For objects in 3D these go through the world 3D matrix and the perspective: a stage point
    // maps to the point of the object's z = 0 plane seen there (NaN where the plane is seen
    // edge-on or the point lies behind the eye).
    void GlobalToLocal(float x, float y, float* outX, float* outY) const;
    bool GlobalToLocal3D(float x, float y, float* outX, float* outY, float* outZ) const;
    void LocalToGlobal(float x, float y, float* outX, float* outY) const;
    // A local point with a z (which moves nothing in 2D); false (and NaN) when it lies behind the
    // eye.
    bool LocalToGlobal(float x, float y, float z, float* outX, float* outY) const;

    // A point of the parent's space in this object's content space: through the projection when
    // the object has its own 3D matrix (NaN where its plane shows nothing there).
    void ParentToLocal(float x, float y, float* lx, float* ly) const;
    // The content's bounds on the stage (twips): projected corners for objects in 3D.
    Render::RectF GetStageBounds() const;
    // Bounds of the content under a matrix (twips); all zero without content.
    virtual Render::RectF GetBounds(const Render::Matrix2x4& m) const;
    // What the object shows under a matrix from its content's space: the scroll rectangle when it
    // has one, whatever the content covers; else the content's bounds, strokes included or not.
    Render::RectF GetShownBounds(const Render::Matrix2x4& m, bool strokes = true) const;
    virtual Render::RectF GetRectBounds(const Render::Matrix2x4& m) const { return GetBounds(m); }
    // Bounds as scripts read them: each edge at the nearest whole twip, so a rotation's rounding
    // noise never shows in a size.
    static Render::RectF WholeTwips(const Render::RectF& b);
    // Whether the content holds a local point; testShape asks for the shape, not its bounds.
    virtual bool PointTestLocal(float x, float y, bool testShape) const;
    // A stage point against this visible object and what it holds.
    bool HitTest(float stageX, float stageY, bool testShape);

    GeomData& GetGeomData();
    // Stores the record; the matrices stay as the caller set them.
    void SetGeomData(const GeomData& g);
    // Script geometry, pixels, percent and degrees; NaN never changes anything.
    // Whole twips: a matrix set by script may carry a fraction, which the record drops. A text
    // field places its own frame, so the position is its to answer.
    virtual double GetX() const { return (pGeom ? double(pGeom->X) : double(Matrix.Tx())) / 20.0; }
    virtual double GetY() const { return (pGeom ? double(pGeom->Y) : double(Matrix.Ty())) / 20.0; }
    virtual void SetX(double pixels);
    virtual void SetY(double pixels);
    double GetRotation() { return GetGeomData().Rotation; }
    void SetRotation(double degrees);
    double GetXScale() { return GetGeomData().XScale; }
    double GetYScale() { return GetGeomData().YScale; }
    void SetXScale(double percent);
    void SetYScale(double percent);
    // 3D geometry: z in twips, scale in percent, rotations about x and y in degrees. Setting one
    // gives the object a 3D matrix built from its geometry; NaN never changes anything.
    double GetZ() { return GetGeomData().Z; }
    void SetZ(double twips);
    double GetZScale() { return GetGeomData().ZScale; }
    void SetZScale(double percent);
    double GetXRotation() { return GetGeomData().XRotation; }
    void SetXRotation(double degrees);
    double GetYRotation() { return GetGeomData().YRotation; }
    void SetYRotation(double degrees);
    double GetAlpha() const { return double(float(ColorTransform.Mul[3] * 100.0f)); }
    void SetAlpha(double percent);
    double GetWidth() const;
    double GetHeight() const;
    // A text field resizes its view rectangle rather than scaling.
    virtual void SetWidth(double pixels);
    virtual void SetHeight(double pixels);

    // The script peer (owned; null outside script movies). Setting one destroys the earlier one.
    DisplayObjectPeer* GetScriptPeer() const { return pScriptPeer; }
    void SetScriptPeer(DisplayObjectPeer* peer);

    // What the object keeps on the global heap (itself, its peer, its render node) counts against
    // its movie's memory budget until the object goes; false when the bytes do not fit.
    bool ChargeNative(uint64_t bytes);
    // The bytes of the render node the object will make.
    uint64_t GetRenderNodeBytes() const { return RenderNodeBytes(); }
    // The render-tree nodes of a container and of a shape (with the render thread's cache node
    // and, for a shape, its mesh provider).
    static uint64_t ContainerNodeBytes();
    static uint64_t ShapeNodeBytes();
    // A drawing of this object in the context (null: none), its styles and commands in heap; it
    // and what it builds for the render side count on the object's share of the budget. Null
    // when the budget has no room for it.
    Ptr<DrawingContext> MakeDrawing(Render::ContextImpl* context, MemoryHeap* heap = nullptr);

    // Called once the object joined its parent's display list (a timeline shows its first frame).
    virtual void OnPlaced() {}
    // Called when the object leaves the display list for good.
    virtual void OnEventUnload();
    // Called when an unloaded object joins a display list again: what the unload marked comes
    // back, containers bringing back what they hold.
    virtual void OnEventReload();

protected:
    virtual Render::TreeNode* CreateRenderNode(Render::ContextImpl* context) = 0;
    // The bytes of what CreateRenderNode makes.
    virtual uint64_t RenderNodeBytes() const { return ContainerNodeBytes(); }
    // Morph shapes follow the ratio their placement gives.
    virtual void OnRatioChanged() {}
    void UpdateMatrixFromGeom();
    // The flat matrix of the geometry record; false when an element would not be finite.
    bool BuildMatrixFromGeom(const GeomData& g, Render::Matrix2x4* out) const;
    // A stage-space point of a world matrix through the perspective; false behind the eye.
    bool ProjectToStage(const Render::Matrix3x4& world, float x, float y, float z, float* outX, float* outY) const;
    // The bounds of the content with the given own matrix, projected to the stage or, with
    // intoParent, back into the parent's space (twips).
    Render::RectF GetProjectedBounds(const Render::Matrix3x4& own, bool intoParent) const;
    // The x or y scale (percent) at which the projected extent is the given twips.
    double ProjectedScaleFor(double twips, bool width);
    // Re-places the movie's mask nodes after this object moved.
    void PlaceMaskNodes() const;
    // Gives the object the 3D matrix of its geometry record.
    void UpdateMatrix3DFromGeom();
    // The root's map of the visible rectangle onto the viewport (twips of viewport pixels), and
    // the map of those twips to clip space.
    Render::Matrix2x4 GetRootMap(Render::Matrix4x4* clip) const;
    // Gives this object's node (when it has a 3D matrix) its view and projection.
    void SetNodeProjection();
    // The bounds of the content as projected into the parent's space (twips).
    Render::RectF GetProjectedBounds() const;
    // Hands the mask, else the scroll rectangle's clip, to the render node.
    void ApplyNodeMask();
    // A mask's node leaves wherever its parent's layout put it while it masks, and comes back
    // after.
    void TakeNodeFromParent();
    void ReturnNodeToParent();
    void SetDimension(double pixels, bool width);

    MovieImpl* pMovie;
    MovieDefImpl* pDefImpl; // kept alive by the movie
    DisplayObjContainer* pParent;
    Render::TreeNode* pRenderNode = nullptr; // counted
    DisplayObjectPeer* pScriptPeer = nullptr; // owned
    HeldCharge NativeCharge;
    std::unique_ptr<GeomData> pGeom;
    std::unique_ptr<Render::RectF> pScrollRect;
    std::unique_ptr<Render::Matrix3x4> pMatrix3D;
    struct Perspective {
        double FieldOfView = 0, FocalLength = 0;
        float CenterX = 0, CenterY = 0;
    };
    std::unique_ptr<Perspective> pPerspective;
    Ptr<DisplayObjectBase> pMask;
    DisplayObjectBase* pMaskOwner = nullptr; // the owner keeps the mask alive
    Ptr<DrawingContext> pScrollClip;         // the scroll rectangle's clip shape
    Ptr<Render::FilterSet> pFilters;
    // A blend mode that mixes with what lies below is applied to the object drawn as one picture:
    // without filters of its own, the node draws through this layer (a cache-as-bitmap set).
    Ptr<Render::FilterSet> pBlendLayer;
    Render::RectF Scale9;
    Render::Matrix2x4 Matrix;
    Render::Cxform ColorTransform;
    uint32_t Id;
    // The slot of this object's entry in its parent's display list, kept by that list so a child
    // is found without a walk; a stale value is never trusted (the list checks the slot).
    size_t ListSlot = 0;
    friend class DisplayList;
    int32_t Depth = kNoDepth;
    uint32_t CreateFrame = 0;
    uint32_t ClipDepth = 0;
    uint32_t Ratio = 0;
    uint16_t StateFlags = 0;
    uint8_t BlendMode = 0;
    bool Visible = true;
};

} // namespace Vantorium::Wqo
