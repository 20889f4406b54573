#include "ui/player/StaticTextCharacter.h"

#include "ui/kernel/Log.h"
#include "ui/player/FontResource.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/image/FilterSet.h"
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
        // A font from another file may be missing when that file is not there at run time.
        if (!(pDef->Flags & StaticTextDef::Flag_ImportCheckDone) && rec.FontRef.IsIndex() && pDefImpl &&
            pDefImpl->GetDataDef()) {
            const MovieDataDef::LoadTaskData& data = pDefImpl->GetDataDef()->GetLoadData();
            for (size_t k = 0; k < data.GetImportCount(); ++k)
                if (data.GetImport(k).BindIndex == rec.FontRef.GetBindIndex())
                    if (Log* log = DefLog())
                        log->LogWarning("Static text uses imported font! FontId = %d, import name = %s",
                                        int(rec.FontId), data.GetImport(k).SymbolName.ToCStr());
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
    Render::Text::LoadRasterParams(&writer->Params, Filter);
    if (!Selected.empty()) {
        // Selection boxes go first so the glyphs draw over them.
        uint64_t index = 0;
        for (size_t i = 0; i < pDef->GetRecordCount(); ++i) {
            const StaticTextDef::TextRecord& rec = *pDef->GetRecord(i);
            Render::Font* font = ResolveFont(rec);
            if (!font) break;
            const float scale = rec.TextHeight / 1024.0f;
            const float top = rec.YOffset - (font->Ascent > 0 ? font->Ascent * scale : rec.TextHeight);
            const float bottom = rec.YOffset + (font->Descent > 0 ? font->Descent * scale : rec.TextHeight * 0.25f);
            float x = std::round(rec.XOffset);
            for (size_t g = 0; g < rec.Glyphs.GetSize(); ++g) {
                const StaticTextDef::GlyphEntry& e = rec.Glyphs[g];
                const float advance = std::trunc(e.Advance);
                const bool counted = e.Index >= 0 && e.Index != 0xFFFF && font->GetCharValue(unsigned(e.Index)) >= 0;
                if (counted && IsCharSelected(index++)) writer->AddMarkBox({x, top, x + advance, bottom}, SelectColor);
                x += advance;
            }
        }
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

void StaticTextCharacter::SetFilters(Render::FilterSet* filters)
{
    Render::Text::TextFilter filter;
    for (size_t i = 0; filters && i < filters->GetFilterCount(); ++i)
        if (const Render::Filter* f = filters->GetFilter(i)) Render::Text::ApplyFilterDesc(&filter, *f);
    SetTextFilter(filter);
}

void StaticTextCharacter::SetTextFilter(const Render::Text::TextFilter& filter)
{
    Filter.BlurX = filter.BlurX;
    Filter.BlurY = filter.BlurY;
    Filter.Strength = filter.Strength;
    Filter.ShadowMode = filter.ShadowMode;
    Filter.ShadowPass = filter.ShadowPass;
    Filter.ShadowBlurX = filter.ShadowBlurX;
    Filter.ShadowBlurY = filter.ShadowBlurY;
    Filter.ShadowOffsetX = filter.ShadowOffsetX;
    Filter.ShadowOffsetY = filter.ShadowOffsetY;
    Filter.ShadowStrength = filter.ShadowStrength;
    Filter.ShadowColor = filter.ShadowColor;
    Filter.ShadowColor2 = filter.ShadowColor2;
    Filter.ShadowFlags = filter.ShadowFlags;
    Filter.ShadowAngle = filter.ShadowAngle;
    Filter.ShadowDistance = filter.ShadowDistance;
    Filter.ShadowAlpha = filter.ShadowAlpha;
    RebuildLayout();
}

void StaticTextCharacter::SetCharsSelected(uint64_t start, uint64_t count, bool select, uint64_t total)
{
    if (Selected.size() != total) Selected.resize(size_t(total), 0);
    for (uint64_t i = start; i < start + count && i < total; ++i) Selected[size_t(i)] = select ? 1 : 0;
    RebuildLayout();
}

void StaticTextCharacter::SetSelectColor(uint32_t color)
{
    SelectColor = color;
    if (!Selected.empty()) RebuildLayout();
}

std::vector<uint64_t> StaticTextCharacter::CharsPerRecord() const
{
    std::vector<uint64_t> out;
    if (!LayoutOk) return out;
    for (size_t r = 0; r < pDef->GetRecordCount(); ++r) {
        const StaticTextDef::TextRecord& rec = *pDef->GetRecord(r);
        Render::Font* font = ResolveFont(rec);
        uint64_t n = 0;
        for (size_t g = 0; font && g < rec.Glyphs.GetSize(); ++g) {
            const int32_t index = rec.Glyphs[g].Index;
            if (index >= 0 && index != 0xFFFF && font->GetCharValue(unsigned(index)) >= 0) ++n;
        }
        out.push_back(n);
    }
    return out;
}

int64_t StaticTextCharacter::CharAtPoint(float x, float y) const
{
    if (!LayoutOk) return -1;
    uint64_t first = 0;
    for (size_t r = 0; r < pDef->GetRecordCount(); ++r) {
        const StaticTextDef::TextRecord& rec = *pDef->GetRecord(r);
        Render::Font* font = ResolveFont(rec);
        if (!font) return -1;
        const float scale = rec.TextHeight / 1024.0f;
        const float top = rec.YOffset - (font->Ascent > 0 ? font->Ascent * scale : rec.TextHeight);
        const float bottom = rec.YOffset + (font->Descent > 0 ? font->Descent * scale : rec.TextHeight * 0.25f);
        float width = 0;
        for (size_t g = 0; g < rec.Glyphs.GetSize(); ++g) width += std::trunc(rec.Glyphs[g].Advance);
        const float left = std::round(rec.XOffset);
        uint64_t counted = 0;
        const bool inside = y >= top && y < bottom && x >= left && x <= left + std::max(width, 0.0f);
        float sum = 0;
        for (size_t g = 0; g < rec.Glyphs.GetSize(); ++g) {
            const int32_t index = rec.Glyphs[g].Index;
            sum += std::trunc(rec.Glyphs[g].Advance);
            if (inside && sum > x - left) return int64_t(first + counted);
            if (index >= 0 && index != 0xFFFF && font->GetCharValue(unsigned(index)) >= 0) ++counted;
        }
        if (inside) return -1;
        first += counted;
    }
    return -1;
}

void StaticTextCharacter::RebuildLayout()
{
    Render::TreeNode* node = PeekRenderNode();
    if (!node) return;
    auto* container = static_cast<Render::TreeContainer*>(node);
    if (container->GetChildCount() == 0) return;
    auto* text = static_cast<Render::TreeText*>(container->GetChild(0));
    Render::Text::TextLayoutWriter writer;
    if (BuildLayout(&writer)) text->SetLayout(writer);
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
