#include "ui/player/StaticTextCharacter.h"

#include "ui/kernel/Log.h"
#include "ui/player/FontData.h"
#include "ui/player/FontHandle.h"
#include "ui/player/FontResource.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/text/GlyphKey.h"
#include "ui/render/text/MarkSet.h"
#include "ui/render/text/TextLayoutWriter.h"
#include "ui/render/text/TextRounding.h"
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
    LayoutOk = BuildRuns();
    if (LayoutOk) pDef->Flags |= StaticTextDef::Flag_ImportCheckDone;
}

bool StaticTextCharacter::BuildRuns()
{
    using Render::Text::RoundHalfAway;
    using Render::Text::TruncToInt32;
    // Run boxes in record coordinates: runs of fonts with a layout widen the bounds, and origins are
    // taken relative to the bounds once they are final, so every glyph lands on its record's pen.
    struct Box {
        double Left, Top;
        int32_t Baseline;
        int64_t Width, Height;
    };
    std::vector<Box> boxes;
    boxes.reserve(pDef->GetRecordCount());
    for (size_t i = 0; i < pDef->GetRecordCount(); ++i) {
        const StaticTextDef::TextRecord& rec = *pDef->GetRecord(i);
        Render::Font* font = ResolveFont(rec);
        if (!font) {
            // Each instance says so: the author sees which placements come out blank.
            if (Log* log = DefLog()) log->LogError("Text style with undefined font; FontId = %d", int(rec.FontId));
            return false;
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
        int64_t sum = 0;
        for (size_t g = 0; g < rec.Glyphs.GetSize(); ++g) sum += TruncToInt32(double(rec.Glyphs[g].Advance));
        const double height = rec.TextHeight;
        Box b;
        b.Left = double(rec.XOffset);
        b.Width = sum > 0 ? sum : 0;
        if (font->Flags & FF_HasLayout) {
            b.Top = double(rec.YOffset) - height;
            b.Baseline = std::clamp<int32_t>(TruncToInt32(height), 0, 0xFFFF);
            b.Height = RoundHalfAway(double(font->Descent) * (height / 1024.0) + height);
            if (b.Height < 0) b.Height = 0;
            LayoutBounds.x1 = std::min(LayoutBounds.x1, float(b.Left));
            LayoutBounds.y1 = std::min(LayoutBounds.y1, float(b.Top));
            LayoutBounds.x2 = std::max(LayoutBounds.x2, float(b.Left + double(b.Width)));
            LayoutBounds.y2 = std::max(LayoutBounds.y2, float(b.Top + double(b.Height)));
        } else {
            // No metrics of the run's own: the font's ascent and descent give the box that
            // selections fill and hit tests look in; the bounds stay as the tag gave them.
            const double scale = height / 1024.0;
            const double ascent = font->Ascent > 0 ? font->Ascent * scale : height;
            const double descent = font->Descent > 0 ? font->Descent * scale : height * 0.25;
            b.Baseline = std::clamp<int32_t>(RoundHalfAway(ascent), 0, 0xFFFF);
            b.Top = double(rec.YOffset) - b.Baseline;
            b.Height = RoundHalfAway(ascent + descent);
        }
        boxes.push_back(b);
    }

    uint64_t firstChar = 0;
    for (size_t i = 0; i < pDef->GetRecordCount(); ++i) {
        const StaticTextDef::TextRecord& rec = *pDef->GetRecord(i);
        Render::Font* font = ResolveFont(rec);
        const Box& b = boxes[i];
        const size_t n = rec.Glyphs.GetSize();
        Ptr<FontHandle> handle = Ptr<FontHandle>::Adopt(new FontHandle(nullptr, font, nullptr, 0, nullptr));
        Render::Text::LineRecord* run =
            handle ? Runs.AddRun(firstChar, n, n > 255 || (font->Flags & FF_HasLayout), handle.Get(), rec.Color)
                   : nullptr;
        if (!run) {
            Runs.Clear();
            return false;
        }
        run->SetOffsetX(RoundHalfAway(b.Left - double(LayoutBounds.x1)));
        // The pen's y is the record's baseline whatever the box: the top is rounded with it.
        run->SetOffsetY(Render::Text::SaturateInt32(
            int64_t(RoundHalfAway(b.Top + double(b.Baseline) - double(LayoutBounds.y1))) - b.Baseline));
        run->SetBaseline(uint16_t(b.Baseline));
        run->SetWidth(uint32_t(std::min<int64_t>(b.Width, 0xFFFFFFFF)));
        run->SetHeight(uint32_t(std::min<int64_t>(b.Height, 0xFFFFFFFF)));
        Render::Text::LineGlyph* glyphs = run->Glyphs();
        uint32_t counted = 0;
        for (size_t g = 0; g < n; ++g) {
            const StaticTextDef::GlyphEntry& e = rec.Glyphs[g];
            Render::Text::LineGlyph& out = glyphs[g];
            // Runs hold 16-bit indices: wider ones (from a hostile bit width) are missing glyphs.
            out.Index = e.Index < 0 || e.Index > 0xFFFF ? uint16_t(0xFFFF) : uint16_t(e.Index);
            out.SetSignedAdvance(TruncToInt32(double(e.Advance)));
            out.SetPixelSize(rec.TextHeight * 0.05f);
            // Only glyphs whose character the font knows count, as in the snapshot's text, so
            // selections and hit tests share its indices.
            const bool known = out.Index != 0xFFFF && font->GetCharValue(out.Index) >= 0;
            out.SetCharCount(known ? 1 : 0);
            counted += known ? 1 : 0;
        }
        run->SetTextLength(counted);
        firstChar += counted;
    }
    return true;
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

bool StaticTextCharacter::BuildLayout(Render::Text::TextLayoutWriter* writer)
{
    writer->Bounds = LayoutBounds;
    if (!LayoutOk) return false;
    Render::RasterParams params = writer->Params;
    Render::Text::LoadRasterParams(&params, Filter);
    if (pDef->Flags & StaticTextDef::Flag_AAReadability) {
        constexpr uint16_t readable = Render::GlyphKey::QuarterPixelSizes | Render::GlyphKey::GridFitWanted;
        params.Glyph.Flags |= readable;
        params.Shadow.Flags |= readable;
    }
    Render::Text::MarkSet marks;
    for (size_t i = 0; i < Selected.size();) {
        if (!Selected[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < Selected.size() && Selected[end]) ++end;
        Render::Text::MarkRange range;
        range.Start = i;
        range.Length = end - i;
        range.Style.BackgroundColor = SelectColor;
        range.Style.Flags = Render::Text::MarkBackgroundSet;
        marks.AddRange(range);
        i = end;
    }
    Runs.EmitLayout(writer, marks.GetRangeCount() ? &marks : nullptr, params, LayoutBounds);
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

int64_t StaticTextCharacter::CharAtPoint(float x, float y) const
{
    const int64_t at = Runs.RunAtPoint(x - LayoutBounds.x1, y - LayoutBounds.y1);
    if (at < 0) return -1;
    const Render::Text::LineRecord* run = Runs.GetRun(size_t(at));
    const float dx = x - LayoutBounds.x1 - float(run->GetOffsetX());
    const Render::Text::LineGlyph* glyphs = run->Glyphs();
    int64_t sum = 0, counted = 0;
    for (uint32_t g = 0; g < run->GetGlyphCount(); ++g) {
        sum += glyphs[g].SignedAdvance();
        if (float(sum) > dx) return run->GetTextPos() + counted;
        counted += glyphs[g].CharCount();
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
