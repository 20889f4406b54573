#include "ui/render/core/TreeCacheEffect.h"

#include "ui/render/core/Bundle.h"
#include "ui/render/core/MatrixPool.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/StateObjects.h"
#include "ui/render/core/TreeNodeData.h"
#include "ui/render/image/FilterSet.h"

#include <cmath>
#include <cstring>

namespace Vantorium::Render {

using namespace StateData;

namespace {

void ClearPattern(BundleEntry& e)
{
    e.pNextPattern = nullptr;
    e.PatternDepth = 0;
}

// A start and end around the range: (start, end, length + 2).
void Wrap(BundleEntry& start, BundleEntry& end, BundleEntryRange* range)
{
    const uint32_t length = range->Length & BundleEntryRange::LengthMask;
    if (range->pFirst) {
        start.pNext = range->pFirst;
        range->pLast->pNext = &end;
    } else {
        start.pNext = &end;
    }
    ClearPattern(start);
    ClearPattern(end);
    range->pFirst = &start;
    range->pLast = &end;
    range->Length = length + 2;
    range->TailCount = 0;
}

CacheEffect* CreateBlend(TreeCacheNode* node, void* state, CacheEffect* next)
{
    return new (node->GetRenderer()->GetHeap())
        BracketEffect(CacheEffect::Type_Blend, node, SortKeys::BlendStart(uint32_t(reinterpret_cast<uintptr_t>(state))),
                      SortKeys::BlendEnd(), next);
}

CacheEffect* CreateView(TreeCacheNode* node, void* state, CacheEffect* next)
{
    return new (node->GetRenderer()->GetHeap()) BracketEffect(
        CacheEffect::Type_View, node, SortKeys::ViewStart(static_cast<Matrix3x4Ref*>(state)), SortKeys::ViewEnd(), next);
}

CacheEffect* CreateProjection(TreeCacheNode* node, void* state, CacheEffect* next)
{
    return new (node->GetRenderer()->GetHeap())
        BracketEffect(CacheEffect::Type_Projection, node, SortKeys::ProjectionStart(static_cast<Matrix4x4Ref*>(state)),
                      SortKeys::ProjectionEnd(), next);
}

CacheEffect* CreateUserData(TreeCacheNode* node, void* state, CacheEffect* next)
{
    return new (node->GetRenderer()->GetHeap())
        BracketEffect(CacheEffect::Type_UserData, node, SortKeys::UserDataStart(static_cast<UserDataState::Data*>(state)),
                      SortKeys::UserDataEnd(), next);
}

CacheEffect* CreateFilter(TreeCacheNode* node, void* state, CacheEffect* next)
{
    Matrix2x4 screen;
    const uint32_t visible = node->CalcFilterScreenRect(&screen);
    if (visible == 0) screen.SetIdentity();
    HMatrix m = node->GetRenderer()->GetMatrixPool()->CreateMatrix(screen, 0);
    Cxform cx;
    node->GetCombinedCxform(&cx);
    m.SetCxform(cx);
    auto* effect = new (node->GetRenderer()->GetHeap()) FilterEffect(node, static_cast<FilterSet*>(state), m, next);
    if (effect && visible) effect->SetCacheBase();
    return effect;
}

CacheEffect* CreateMask(TreeCacheNode* node, void*, CacheEffect* next)
{
    Matrix2x4 area;
    RectF rect;
    const uint32_t state = node->CalcMaskScreenRect(&rect, &area);
    HMatrix m = node->GetRenderer()->GetMatrixPool()->CreateMatrix(area, 0);
    return new (node->GetRenderer()->GetHeap()) MaskEffect(node, state, m, next);
}

struct EffectRow {
    uint32_t Type;
    uint32_t UpdateBit;
    uint32_t State;
    CacheEffect* (*Create)(TreeCacheNode*, void*, CacheEffect*);
};

// The blend bracket is outermost: a filtered block (or a layer) is drawn into its own image with
// the plain blend, and the image is mixed with what lies below by the node's mode.
constexpr EffectRow kEffectRows[] = {
    {CacheEffect::Type_Blend, 0x20000, State_Blend, CreateBlend},
    {CacheEffect::Type_Filter, 0x200000, State_Filter, CreateFilter},
    {CacheEffect::Type_Mask, 0x40000, State_MaskNode, CreateMask},
    {CacheEffect::Type_View, 0x80000, State_ViewMatrix, CreateView},
    {CacheEffect::Type_Projection, 0x100000, State_ProjectionMatrix, CreateProjection},
    {CacheEffect::Type_UserData, 0x400000, State_UserData, CreateUserData},
};

} // namespace

void* CacheEffect::operator new(size_t size, MemoryHeap* heap) noexcept
{
    return RefCountDetail::AllocInHeap(size, heap ? heap : GlobalHeap, 71);
}
void CacheEffect::operator delete(void* block) noexcept { RefCountDetail::FreeToOwner(block); }
void CacheEffect::operator delete(void* block, MemoryHeap*) noexcept { RefCountDetail::FreeToOwner(block); }

void CacheEffect::UpdateEffects(CacheEffect** head, TreeCacheNode* node, uint32_t bits)
{
    TreeNode* entry = node->pEntry;
    if (!entry) return;
    const TreeNode::NodeData* data = entry->GetRenderNodeData();
    if (!data || (!*head && data->States.IsEmpty())) return;
    CacheEffect** at = head;
    for (const EffectRow& row : kEffectRows) {
        CacheEffect* r = *at;
        StateBag::Pair pair;
        const bool has = data->States.Find(row.State, &pair);
        if (r && r->GetType() == row.Type) {
            if (bits & row.UpdateBit) {
                if (has) {
                    r->Update(pair.pData);
                } else {
                    *at = r->pNext;
                    delete r;
                    continue;
                }
            }
            at = &r->pNext;
        } else if ((bits & row.UpdateBit) && has) {
            if (CacheEffect* made = row.Create(node, pair.pData, r)) {
                *at = made;
                at = &made->pNext;
            }
        }
    }
}

void CacheEffect::ApplyEffects(CacheEffect* first, BundleEntryRange* range, const BundleEntryRange& maskRange)
{
    if (!first) return;
    ApplyEffects(first->pNext, range, maskRange);
    first->UpdateChain(range, maskRange);
}

void CacheEffect::DestroyList(CacheEffect** head)
{
    while (CacheEffect* e = *head) {
        *head = e->pNext;
        delete e;
    }
}

CacheEffect* CacheEffect::Find(CacheEffect* first, uint32_t type)
{
    for (; first; first = first->pNext)
        if (first->GetType() == type) return first;
    return nullptr;
}

// Brackets.

BracketEffect::BracketEffect(uint32_t type, TreeCacheNode* node, const SortKey& start, const SortKey& end,
                             CacheEffect* next)
    : CacheEffect(next), Start(start, node), End(end, node), EffectType(type)
{
}

bool BracketEffect::Update(void* state)
{
    if (EffectType == Type_Blend) {
        if (Start.Key.GetData() == state) return false;
        Start.ClearBundle();
        Start.Key = SortKeys::BlendStart(uint32_t(reinterpret_cast<uintptr_t>(state)));
        return true;
    }
    Start.ClearBundle();
    if (EffectType == Type_View) Start.Key = SortKeys::ViewStart(static_cast<Matrix3x4Ref*>(state));
    else if (EffectType == Type_Projection) Start.Key = SortKeys::ProjectionStart(static_cast<Matrix4x4Ref*>(state));
    else Start.Key = SortKeys::UserDataStart(static_cast<UserDataState::Data*>(state));
    return true;
}

void BracketEffect::UpdateChain(BundleEntryRange* range, const BundleEntryRange&)
{
    Wrap(Start, End, range);
    Length = range->Length;
}

void BracketEffect::GetRange(BundleEntryRange* out) const
{
    *out = BundleEntryRange();
    out->pFirst = const_cast<BundleEntry*>(&Start);
    out->pLast = const_cast<BundleEntry*>(&End);
    out->Length = Length;
}

// Filters.

FilterEffect::FilterEffect(TreeCacheNode* node, FilterSet* filters, HMatrix matrix, CacheEffect* next)
    : CacheEffect(next), Start(SortKeys::FilterStart(filters), node), End(SortKeys::FilterEnd(), node),
      Matrix(std::move(matrix))
{
    Matrix.SetTextureMatrix(Matrix2x4{{{0, 0, 0, 0}, {0, 0, 0, 0}}}, 1);
    const Matrix2x4 m = Matrix.GetMatrix2D();
    Matrix.SetUserData(&m, sizeof m);
}

bool FilterEffect::Update(void* state)
{
    Start.ClearBundle();
    End.ClearBundle();
    Start.Key = SortKeys::FilterStart(static_cast<FilterSet*>(state));
    End.Key = SortKeys::FilterEnd();
    return true;
}

void FilterEffect::UpdateChain(BundleEntryRange* range, const BundleEntryRange&)
{
    auto* filters = static_cast<FilterSet*>(Start.Key.GetData());
    Active = filters && filters->HasVisibleEffect();
    Start.pNext = range->pFirst;
    if (Active) {
        Wrap(Start, End, range);
    } else {
        // No visible filter: no queue items; the range passes through.
        End.pNext = range->pLast;
    }
    Length = range->Length & BundleEntryRange::LengthMask;
}

void FilterEffect::GetRange(BundleEntryRange* out) const
{
    *out = BundleEntryRange();
    out->pFirst = Active ? const_cast<BundleEntry*>(&Start) : Start.pNext;
    out->pLast = Active ? const_cast<BundleEntry*>(&End) : End.pNext;
    out->Length = Length;
}

bool FilterEffect::UpdateMatrix(const Matrix2x4& s, const Matrix2x4& a, bool force)
{
    const Matrix2x4 t1 = Matrix.GetTextureMatrix(1);
    const Matrix2x4 h = Matrix.GetMatrix2D();
    const bool cached = !(t1 == Matrix2x4{{{0, 0, 0, 0}, {0, 0, 0, 0}}});
    if (!force && cached) {
        const auto far = [](float x, float y) { return std::fabs(x - y) > 1e-4f; };
        const auto column = [](const Matrix2x4& m, int c) { return std::sqrt(m.M[0][c] * m.M[0][c] + m.M[1][c] * m.M[1][c]); };
        const auto angle = [](const Matrix2x4& m) { return std::atan2(m.M[1][0], m.M[0][0]); };
        const bool translated = far(t1.Tx(), a.Tx()) || far(t1.Ty(), a.Ty()) || far(h.Tx(), s.Tx()) || far(h.Ty(), s.Ty());
        const auto scaledPair = [&](const Matrix2x4& x, const Matrix2x4& y) {
            return far(column(x, 0), column(y, 0)) || far(column(x, 1), column(y, 1));
        };
        const bool scaled = scaledPair(t1, a) || scaledPair(h, s);
        const bool rotated = far(angle(t1), angle(a)) || far(angle(h), angle(s));
        auto* filters = static_cast<FilterSet*>(Start.Key.GetData());
        if (filters && filters->SurvivesTransformChange(translated, rotated, scaled)) {
            Matrix2x4 user;
            if (const uint8_t* u = Matrix.GetUserData()) std::memcpy(&user, u, sizeof user);
            Matrix2x4 inverse;
            inverse.SetInverse(t1);
            Matrix2x4 moved;
            moved.SetToProduct3(user, inverse, a);
            Matrix.SetMatrix2D(moved);
            Matrix.SetTextureMatrix(s, 0);
            return false;
        }
    }
    Matrix.SetTextureMatrix(a, 1);
    Matrix.SetUserData(&s, sizeof s);
    Matrix.SetMatrix2D(s);
    Matrix.SetTextureMatrix(s, 0);
    return true;
}

void FilterEffect::DropCachedResult()
{
    auto* bundle = static_cast<FilterBundle*>(Start.GetBundle());
    if (FilterPrimitive* p = bundle ? bundle->GetPrimitive() : nullptr; p && p->GetCacheState()) {
        const bool based = !(Matrix.GetTextureMatrix(1) == Matrix2x4{{{0, 0, 0, 0}, {0, 0, 0, 0}}});
        p->SetCacheResults(0, nullptr, 0);
        if (based) SetCacheBase();
    }
}

void FilterEffect::SetCacheBase()
{
    // The next result is made where the handle now draws, under the node's present matrix (in
    // pixels, as the screen matrices are); under a 3D matrix every change draws anew.
    auto* node = static_cast<TreeCacheNode*>(Start.pOwner);
    if (!node || node->IsIn3D() || Matrix.IsNull()) return;
    Matrix2x4 a;
    node->GetCombinedMatrix(&a);
    for (auto& row : a.M)
        for (float& v : row) v *= 0.05f;
    Matrix.SetTextureMatrix(a, 1);
    const Matrix2x4 s = Matrix.GetMatrix2D();
    Matrix.SetUserData(&s, sizeof s);
}

// Masks.

MaskEffect::MaskEffect(TreeCacheNode* node, uint32_t state, HMatrix matrix, CacheEffect* next)
    : CacheEffect(next), Start(SortKeys::Mask(0), node), End1(SortKeys::Mask(1), node), End2(SortKeys::Mask(2), node),
      MaskState(state), Matrix(std::move(matrix)), pNode(node)
{
}

bool MaskEffect::Update(void*)
{
    RectF rect;
    Matrix2x4 area;
    const uint32_t state = pNode->CalcMaskScreenRect(&rect, &area);
    bool changed = false;
    if (!(Start.Key == SortKeys::Mask(0))) {
        Start.ClearBundle();
        Start.Key = SortKeys::Mask(0);
        changed = true;
    }
    MaskState = state;
    Matrix.SetMatrix2D(area);
    return changed;
}

bool MaskEffect::UpdateMatrix(uint32_t state, const Matrix2x4& m)
{
    Matrix.SetMatrix2D(m);
    return state != MaskState;
}

void MaskEffect::UpdateChain(BundleEntryRange* range, const BundleEntryRange& mask)
{
    if (MaskState != 0 && mask.pFirst) {
        const uint32_t length = range->Length & BundleEntryRange::LengthMask;
        Start.pNext = mask.pFirst;
        mask.pLast->pNext = &End1;
        End1.pNext = range->pFirst ? range->pFirst : &End2;
        if (range->pFirst) range->pLast->pNext = &End2;
        ClearPattern(Start);
        ClearPattern(End1);
        ClearPattern(End2);
        range->pFirst = &Start;
        range->pLast = &End2;
        range->Length = (mask.Length & BundleEntryRange::LengthMask) + length + 3;
        range->TailCount = 0;
    } else {
        Start.pNext = nullptr;
        End1.pNext = range->pFirst;
        End2.pNext = range->pLast;
    }
    Length = range->Length & BundleEntryRange::LengthMask;
}

void MaskEffect::GetRange(BundleEntryRange* out) const
{
    *out = BundleEntryRange();
    const bool wrapped = Start.pNext != nullptr;
    out->pFirst = wrapped ? const_cast<BundleEntry*>(&Start) : End1.pNext;
    out->pLast = wrapped ? const_cast<BundleEntry*>(&End2) : End2.pNext;
    out->Length = Length;
}

} // namespace Vantorium::Render
