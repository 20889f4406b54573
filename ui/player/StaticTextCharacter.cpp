#include "ui/player/StaticTextCharacter.h"

#include "ui/kernel/Log.h"
#include "ui/player/FontResource.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/text/GlyphKey.h"
#include "ui/render/text/TextLayoutWriter.h"
#include "ui/render/text/TreeText.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Wqo {

StaticTextCharacter::StaticTextCharacter(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent,
                                         uint32_t id, StaticTextDef* def)
    : DisplayObject(movie, defImpl, parent, id), pDef(def)
{
    Render::Matrix2x4 inverse;
    inverse.SetInverse(pDef->TextMatrix);
    inverse.TransformBounds(&LayoutBounds, pDef->TextRect);
    LayoutBounds.x1 = std::min(LayoutBounds.x1, 0.0f);
    LayoutBounds.y1 = std::min(LayoutBounds.y1, 0.0f);
    LayoutBounds.x2 = std::max(LayoutBounds.x2, 0.0f);
    LayoutBounds.y2 = std::max(LayoutBounds.y2, 0.0f);
    for (size_t i = 0; i < pDef->GetRecordCount(); ++i) {
        const StaticTextDef::TextRecord& rec = *pDef->GetRecord(i);
        if (!ResolveFont(rec)) {
            // Each instance says so: the author sees which placements come out blank.
            if (Log* log = DefLog()) log->LogError("Text style with undefined font; FontId = %d", int(rec.FontId));
            LayoutOk = false;
            return;
        }
    }
    pDef->Flags |= StaticTextDef::Flag_ImportCheckDone;
}

Log* StaticTextCharacter::DefLog() const
{
    StateBag* bag = pDefImpl ? &pDefImpl->GetStateBag() : (pMovie ? &pMovie->GetStateBag() : nullptr);
    Ptr<LogState> state = bag ? Ptr<LogState>::Adopt(bag->GetLogState()) : Ptr<LogState>();
    return state ? state->GetLog() : Log::GetGlobalLog();
}

Render::Font* StaticTextCharacter::ResolveFont(const StaticTextDef::TextRecord& rec) const
{
    Resource* res = rec.FontRef.IsIndex() && pDefImpl ? pDefImpl->GetResourceAtBindIndex(rec.FontRef.GetBindIndex())
                                                       : rec.FontRef.GetResourcePtr();
    if (!res || res->GetResourceTypeCode() != Resource::RT_Font) return nullptr;
    return static_cast<FontResource*>(res)->GetFont();
}

bool StaticTextCharacter::BuildLayout(Render::Text::TextLayoutWriter* writer) const
{
    writer->Bounds = LayoutBounds;
    if (!LayoutOk) return false;
    if (pDef->Flags & StaticTextDef::Flag_AAReadability) {
        constexpr uint16_t readable = Render::GlyphKey::QuarterPixelSizes | Render::GlyphKey::GridFitWanted;
        writer->Params.Glyph.Flags |= readable;
        writer->Params.Shadow.Flags |= readable;
    }
    for (size_t i = 0; i < pDef->GetRecordCount(); ++i) {
        const StaticTextDef::TextRecord& rec = *pDef->GetRecord(i);
        Render::Font* font = ResolveFont(rec);
        if (!font) {
            writer->ClearWriter();
            return false;
        }
        writer->AddTextColor(rec.Color);
        writer->SetFont(font, rec.TextHeight);
        writer->AddPenMove(std::round(rec.XOffset), std::round(rec.YOffset));
        for (size_t g = 0; g < rec.Glyphs.GetSize(); ++g) {
            const StaticTextDef::GlyphEntry& e = rec.Glyphs[g];
            writer->AddGlyph(e.Index, std::trunc(e.Advance), false, false, false);
        }
    }
    return true;
}

Render::TreeNode* StaticTextCharacter::CreateRenderNode(Render::ContextImpl* context)
{
    Render::TreeContainer* node = Render::TreeContainer::Create(context);
    if (!node) return nullptr;
    Render::TreeText* text = Render::TreeText::Create(context);
    if (!text) return node;
    if (!pDef->TextMatrix.IsIdentity()) text->SetMatrix(pDef->TextMatrix);
    Render::Text::TextLayoutWriter writer;
    if (BuildLayout(&writer)) text->SetLayout(writer);
    node->Add(text);
    text->Release();
    return node;
}

Render::RectF StaticTextCharacter::GetBounds(const Render::Matrix2x4& m) const
{
    Render::RectF out;
    m.TransformBounds(&out, pDef->GetBoundsLocal());
    return out;
}

Render::RectF StaticTextCharacter::GetRectBounds(const Render::Matrix2x4& m) const
{
    Render::RectF out;
    m.TransformBounds(&out, pDef->GetRectBoundsLocal());
    return out;
}

bool StaticTextCharacter::PointTestLocal(float x, float y, bool testShape) const
{
    return pDef->DefPointTestLocal(x, y, testShape, this);
}

} // namespace Vantorium::Wqo
