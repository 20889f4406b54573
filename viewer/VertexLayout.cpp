#include "viewer/VertexLayout.h"

namespace Tessarin {

VertexLayout LineLayout;
VertexLayout MeshLayout;
VertexLayout SkinnedMeshLayout;
VertexLayout TangentMeshLayout;
VertexLayout SkinnedTangentMeshLayout;

VertexLayout::VertexLayout(const VertexLayout& other)
{
    for (int i = 0; i < other.mElements.GetCount(); ++i) AddElement(other.mElements[i]);
}

VertexLayout& VertexLayout::operator=(const VertexLayout& other)
{
    if (this == &other) return *this;
    mElements.Clear();
    mLookup.Clear();
    for (int i = 0; i < other.mElements.GetCount(); ++i) AddElement(other.mElements[i]);
    return *this;
}

int VertexLayout::GetComponentCount(int format)
{
    switch (format) {
    case 1: case 4: case 7: return 1;
    case 2: case 5: case 8: return 2;
    case 3: case 6: case 9: return 3;
    default: return 0;
    }
}

bool VertexLayout::AddElement(const VertexElement& element)
{
    const int offset = GetStride();
    if (mElements.InsertAt(mElements.GetCount(), element, true) < 0) return false;
    // A name already present keeps its first element; the tree leaves existing keys alone.
    const auto result = mLookup.Insert(KeyOf(element.semantic, element.semanticIndex), Slot{element.format, offset});
    return result.node != nullptr;
}

int VertexLayout::GetStride() const
{
    int stride = 0;
    for (int i = 0; i < mElements.GetCount(); ++i) stride += GetComponentCount(mElements[i].format);
    return stride;
}

bool VertexLayout::FindElement(int semantic, int semanticIndex, int* offset, int* format) const
{
    const auto* node = mLookup.Find(KeyOf(semantic, semanticIndex));
    if (!node) return false;
    if (offset) *offset = node->value.offset;
    if (format) *format = node->value.format;
    return true;
}

bool VertexLayout::IsSameAs(const VertexLayout& other) const
{
    if (mElements.GetCount() != other.mElements.GetCount()) return false;
    for (int i = 0; i < mElements.GetCount(); ++i)
        if (!(mElements[i] == other.mElements[i])) return false;
    return true;
}

namespace {

constexpr VertexElement P{kSemanticPosition, 0, kFormatFloat3};
constexpr VertexElement COL{kSemanticColor, 0, kFormatFloat3};
constexpr VertexElement N{kSemanticNormal, 0, kFormatFloat3};
constexpr VertexElement T0{kSemanticTexCoord, 0, kFormatFloat2};
constexpr VertexElement T1{kSemanticTexCoord, 1, kFormatFloat2};
constexpr VertexElement T2{kSemanticTexCoord, 2, kFormatFloat2};
constexpr VertexElement TAN{kSemanticTangent, 0, kFormatFloat3};
constexpr VertexElement BIN{kSemanticBinormal, 0, kFormatFloat3};
constexpr VertexElement BI{kSemanticBlendIndices, 0, kFormatByte4};
constexpr VertexElement BW{kSemanticBlendWeight, 0, kFormatByte4};

struct LayoutRecipe {
    VertexLayout* layout;
    VertexElement elements[9];
    int count;
};

const LayoutRecipe kLayouts[kVertexLayoutCount] = {
    {&LineLayout, {P, COL}, 2},
    {&MeshLayout, {P, N, T0, T1, T2}, 5},
    {&SkinnedMeshLayout, {P, N, T0, T1, T2, BI, BW}, 7},
    {&TangentMeshLayout, {P, N, T0, T1, T2, TAN, BIN}, 7},
    {&SkinnedTangentMeshLayout, {P, N, T0, T1, T2, TAN, BIN, BI, BW}, 9},
};

} // namespace

void BuildVertexLayouts()
{
    for (const LayoutRecipe& recipe : kLayouts) {
        VertexLayout built;
        for (int i = 0; i < recipe.count; ++i) built.AddElement(recipe.elements[i]);
        *recipe.layout = built;
    }
}

const VertexLayout* GetVertexLayout(int index)
{
    return index >= 0 && index < kVertexLayoutCount ? kLayouts[index].layout : nullptr;
}

} // namespace Tessarin
