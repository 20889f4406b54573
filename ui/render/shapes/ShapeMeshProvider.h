// ShapeMeshProvider: splits a shape once into the layers the tree cache draws (per sub-shape one
// fill layer holding all its fills, then one layer per stroke style in order of first use),
// answers questions about them (counts, bounds, hit tests) and turns a layer into its packed
// triangle mesh for a view matrix. A layer's mesh is limited to 65535 vertices: fill layers try
// again without anti-aliasing and with coarser curves, and past that draw as the empty mesh.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/render/shapes/MeshKeyManager.h"
#include "ui/render/shapes/MorphShape.h"
#include "ui/render/shapes/ShapeData.h"

namespace Vantorium::Render {

class TessBase;
class TessellationWorkspace;
class TextureManager;
class Scale9GridInfo;
class Scale9GridData;
class TransformerBase;
class VertexOutput;

struct ShapeLayer {
    uint32_t Start;       // read position of the sub-shape's first path
    uint32_t StyleStart;  // first entry of the layer's fills in the style list
    uint32_t StyleCount;  // fills (stroke layers: 1)
    uint32_t StrokeStyle; // 1-based; 0 for a fill layer
    uint32_t Kind;        // 0 plain, 1 single image rectangle, 2 nine-image grid
    uint32_t Part = 0;    // fill layers of a split sub-shape: the part whose fills it draws
};

// How a stroke layer is drawn at one view: the generator, the widths in view units (u the
// stroke, v the anti-aliasing offset, t the core width) and the snap offset w of its points.
struct StrokeLayerPlan {
    enum Generator { Gen_Hairliner, Gen_StrokerAA, Gen_Stroker };
    Generator Gen = Gen_Stroker;
    Matrix2x4 View; // translation snapped to whole units for hinted strokes
    float U = 0, V = 0, W = 0, T = 0;
    float HairWidth = 0;
    bool Solid = false;
};

class ShapeMeshProvider : public MeshProvider_KeySupport {
public:
    enum : uint32_t { MeshGen_EdgeAA = 1, MeshGen_Mask = 2, MeshGen_TexturedImages = 8 };
    static constexpr uint32_t kMaxLayerVertices = 65535;
    // A sub-shape whose fill paths weigh more (a line 1, a quadratic curve 2, a cubic 4) is cut
    // into fill layers by fill style, each of about this weight, so that each stays inside the
    // vertex limit and the tessellator's work budget.
    static constexpr uint64_t kFillPartWeight = 12000;

    // With an end shape the provider draws the morph between the two.
    explicit ShapeMeshProvider(ShapeDataInterface* shape, ShapeDataInterface* endShape = nullptr);
    ~ShapeMeshProvider() override;
    // Takes a new shape (a float shape its owner rewrote) and splits it again.
    void Reinitialize(ShapeDataInterface* shape, ShapeDataInterface* endShape = nullptr);

    bool BuildLayerMesh(MeshBase* mesh, VertexOutput* output, uint32_t meshGenFlags) override;
    void GetShapeBounds(RectF* out) override { *out = Bounds; }
    void GetMatrixBounds(RectF* out, const Matrix2x4& m) override;
    // At the ratio: one-sided fill paths and the stroked paths widened by their stroke extents.
    void GetPreciseBounds(RectF* out, const Matrix2x4& m, float morphRatio, PathKit* kit,
                          const ToleranceParams& tol) override;
    bool HitTestPoint(const Matrix2x4& m, float x, float y, float morphRatio, PathKit* kit,
                      const ToleranceParams& tol) override;
    uint32_t LayerCount() override { return uint32_t(Layers.GetSize()); }
    uint32_t LayerFillCount(uint32_t layer, uint32_t meshGenFlags) override;
    // Mask, vertex-colour, gradient or image fill of the layer's fill i; image layers drawn through
    // a grid (kind 1 or 2 with MeshGen_TexturedImages) take the textured vertex format.
    void LayerFillData(FillData* out, uint32_t layer, uint32_t fill, uint32_t meshGenFlags) override;
    void LayerFillMatrix(MeshBase* mesh, Matrix2x4* out, uint32_t layer, uint32_t fill, uint32_t meshGenFlags) override;
    uint32_t LayerKeyFlags(uint32_t layer) override;

    // The texture matrix of the layer's fill i: its fill matrix (for a morph, the inverses of the
    // two ends blended at the ratio and inverted back), composed with the inverse of its Scale9
    // fill matrix under a grid, then for images the image's texture-coordinate matrix.
    void ComputeLayerFillMatrix(Matrix2x4* out, uint32_t layer, uint32_t fill, float morphRatio,
                                const Scale9GridData* grid, TextureManager* textures) const;
    // The complex fill of the layer's fill i (a stroke layer: its stroke style's), or null; the
    // 1-based style index goes to styleIndex.
    Ptr<ComplexFill> LayerComplexFill(uint32_t layer, uint32_t fill, uint32_t* styleIndex = nullptr) const;
    // Bounds in shape coordinates of the layer's paths that use the fill style on either side
    // (style 0: that have a fill on either side); an open rectangle when there are none.
    RectF LayerPathBounds(uint32_t layer, uint32_t style) const;

    const ShapeLayer& GetLayer(uint32_t i) const { return Layers.GetData()[i]; }
    // A cursor standing before the layer's first path.
    const ShapeReadState& LayerReadState(uint32_t i) const { return LayerStarts.GetData()[i]; }
    size_t GetLayerTableSize() const { return Layers.GetSize(); }
    const RectF& GetBoundsRect() const { return Bounds; }
    // Set when a start gradient was linked to a differing end gradient: fills change with the ratio.
    bool HasMorphGradients() const { return MorphGradients; }
    const ArrayData<uint32_t>& GetStyleList() const { return StyleList; }
    // The provider with its layer tables.
    uint64_t GetTableBytes() const
    {
        return sizeof(*this) + Layers.GetCapacity() * sizeof(ShapeLayer) +
               LayerStarts.GetCapacity() * sizeof(ShapeReadState) + (StyleList.GetCapacity() + FillParts.GetCapacity()) * 4;
    }
    bool HasStrokes() const { return HasStrokeLayers; }
    ShapeDataInterface* GetShape() const { return pShape.Get(); }
    MorphShapeData* GetMorphData() const { return pMorph.Get(); }

    // The fill layer `layer` under the view matrix into the output, with the given generators and
    // tolerances; true when the output accepted a mesh (the empty mesh included).
    // With a grid the points go through it (and are drawn with the view as vertex matrix) instead
    // of through the view alone; strokes then keep the width factor of their style.
    bool BuildFillLayer(TessellationWorkspace& ws, const ToleranceParams& tol, uint32_t layer, const Matrix2x4& view,
                        VertexOutput* output, uint32_t meshGenFlags, float morphRatio = 0,
                        const Scale9GridInfo* grid = nullptr);
    bool BuildStrokeLayer(TessellationWorkspace& ws, const ToleranceParams& tol, uint32_t layer,
                          const Matrix2x4& view, VertexOutput* output, uint32_t meshGenFlags, float morphRatio = 0,
                          const Scale9GridInfo* grid = nullptr);
    // Either of the two above, by the layer's kind; with grid data an image layer (kind 1 or 2) is
    // cut along the grid into a textured mesh, its texture matrix made for textures.
    bool BuildLayer(TessellationWorkspace& ws, const ToleranceParams& tol, uint32_t layer, const Matrix2x4& view,
                    VertexOutput* output, uint32_t meshGenFlags, float morphRatio = 0,
                    const Scale9GridData* grid = nullptr, TextureManager* textures = nullptr);
    static StrokeLayerPlan PlanStrokeLayer(const StrokeStyle& style, const Matrix2x4& view, uint32_t meshGenFlags,
                                           bool underGrid = false);
    // Converts the generator's meshes into packed vertices and hands them to the output; styles
    // are read through `reader` (the morph at its ratio) when given.
    bool RenderMeshes(TessBase& generator, const Matrix2x4& matrix, VertexOutput* output, uint32_t layer,
                      const ShapeDataInterface* reader = nullptr);
    static bool WriteEmptyMesh(VertexOutput* output);

private:
    struct PathRecord {
        uint32_t SubShape, Start, Fill0, Fill1, Stroke, EdgeCount, Weight;
    };

    void SplitIntoLayers();
    void AddSubShapeLayers(const PathRecord* first, const PathRecord* end, const ShapeReadState& start);
    bool PushLayer(const ShapeLayer& layer, const ShapeReadState& start);
    // One fill layer for the run's fills; false when it could not be made.
    void AddFillLayer(const PathRecord* first, const PathRecord* end, const ShapeReadState& start);
    // Fill layers for parts of the run's fill styles (in order of first use); false, leaving
    // no layer, when the run cannot be split.
    bool AddFillParts(const PathRecord* first, const PathRecord* end, const ShapeReadState& start);
    // Feeds the layer's fill paths through the transformer; returns the points fed.
    uint64_t AddLayerFillPaths(const ShapeDataInterface& reader, TessBase& sink, const ToleranceParams& tol,
                               uint32_t layer, const TransformerBase& transformer);
    bool StyleIsComplex(uint32_t fillStyle) const;
    bool IsNineImageGrid() const;
    bool IsImageRectLayer(uint32_t layer) const;
    void LinkMorphGradients(const ShapeDataInterface& start, const ShapeDataInterface& end);
    // The shape whose paths the split reads: the morph's start stream, or the shape.
    const ShapeDataInterface& PathSource() const;

    ArrayData<ShapeLayer> Layers;
    // Where each layer's reading begins: a position alone does not resume shapes whose cursor
    // carries more (bit offsets, style groups of the movie's own records).
    ArrayData<ShapeReadState> LayerStarts;
    ArrayData<uint32_t> StyleList;
    // Fill style index to the part that draws it (0: none; empty while no sub-shape is split).
    ArrayData<uint32_t> FillParts;
    uint32_t PartCount = 0;
    Ptr<ShapeDataInterface> pShape;
    Ptr<MorphShapeData> pMorph;
    RectF Bounds;
    bool HasStrokeLayers = false;
    bool MorphGradients = false;
};

// A provider over a float shape of its own, which its owner writes (image rectangles, shapes drawn
// at run time) and then hands over with Finish.
class ShapeDataFloatMP : public ShapeMeshProvider {
public:
    ShapeDataFloatMP();
    ShapeDataFloat* GetShapeData() const { return pOwned.Get(); }
    // Ends the float shape and splits it into layers again.
    void Finish();

private:
    Ptr<ShapeDataFloat> pOwned;
};

} // namespace Vantorium::Render
