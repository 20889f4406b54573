// The vertex formats of the viewer's meshes and line figures. A layout is an ordered list of
// elements {semantic, semantic index, format} plus a lookup from (semantic, index) to the format
// and the offset of the first element so named; offsets and strides count 32-bit units. The five
// process-wide layouts (LineLayout ... SkinnedTangentMeshLayout) are built by the viewport and are
// matched element by element against the renderer's input layouts.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"

#include <cstdint>

namespace Tessarin {

// Semantic codes; the names are the shader input names of the same elements.
enum VertexSemantic : int {
    kSemanticPosition = 1,
    kSemanticColor = 2,
    kSemanticNormal = 3,
    kSemanticTexCoord = 4,
    kSemanticTangent = 5,
    kSemanticBinormal = 6,
    kSemanticBlendIndices = 7,
    kSemanticBlendWeight = 8,
};

// Format codes in use: 2 two floats, 3 three floats, 7 four bytes packed in one 32-bit unit.
enum VertexFormat : int {
    kFormatFloat2 = 2,
    kFormatFloat3 = 3,
    kFormatByte4 = 7,
};

struct VertexElement {
    int semantic = 0;
    int semanticIndex = 0;
    int format = 0;
    bool operator==(const VertexElement& other) const
    {
        return semantic == other.semantic && semanticIndex == other.semanticIndex && format == other.format;
    }
};

class VertexLayout {
public:
    VertexLayout() = default;
    VertexLayout(const VertexLayout& other);
    VertexLayout& operator=(const VertexLayout& other);
    ~VertexLayout() = default;

    // Size of a format in 32-bit units: 1 for 1, 4, 7; 2 for 2, 5, 8; 3 for 3, 6, 9; else 0.
    static int GetComponentCount(int format);

    // Appends the element (the array grows by one slot); the first element of a (semantic, index)
    // pair is the one the lookup finds. False when memory runs out.
    bool AddElement(const VertexElement& element);
    // Sum of the element sizes, in 32-bit units.
    int GetStride() const;
    int GetElementCount() const { return mElements.GetCount(); }
    VertexElement GetElement(int index) const { return mElements.GetAt(index); }
    const QelArray<VertexElement>& GetElements() const { return mElements; }
    // Offset (32-bit units) and format of the named element; false when the layout lacks it.
    bool FindElement(int semantic, int semanticIndex, int* offset, int* format = nullptr) const;
    bool HasElement(int semantic, int semanticIndex = 0) const { return FindElement(semantic, semanticIndex, nullptr); }
    // Same elements in the same order.
    bool IsSameAs(const VertexLayout& other) const;

private:
    struct Slot {
        int format;
        int offset;
    };
    static int64_t KeyOf(int semantic, int semanticIndex)
    {
        return (int64_t(semantic) << 32) | uint32_t(semanticIndex);
    }

    QelArray<VertexElement> mElements;
    QelRedBlackTree<int64_t, Slot> mLookup;
};

// The five layouts, in the order of the renderer's input layouts 0 to 4.
enum VertexLayoutIndex : int {
    kLineLayout = 0,
    kMeshLayout = 1,
    kSkinnedMeshLayout = 2,
    kTangentMeshLayout = 3,
    kSkinnedTangentMeshLayout = 4,
    kVertexLayoutCount = 5,
};

extern VertexLayout LineLayout;
extern VertexLayout MeshLayout;
extern VertexLayout SkinnedMeshLayout;
extern VertexLayout TangentMeshLayout;
extern VertexLayout SkinnedTangentMeshLayout;

// Builds the five layouts from their element lists, replacing what was there.
void BuildVertexLayouts();
// The layout of an index 0-4; null otherwise.
const VertexLayout* GetVertexLayout(int index);

} // namespace Tessarin
