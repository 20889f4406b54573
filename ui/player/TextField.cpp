#include "ui/player/TextField.h"

#include "ui/player/FontHandle.h"
#include "ui/player/FontManager.h"
#include "ui/player/FontResource.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/text/Allocator.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/ParagraphFormat.h"
#include "ui/render/text/TextFormat.h"
#include "ui/render/text/TreeText.h"

#include <cstring>

namespace Vantorium::Wqo {

namespace {

// A font standing in for one that could not be found: the document looks it up by name instead.
constexpr uint32_t kFontNotResolved = 0x40;

Log* LogOf(MovieDefImpl* defImpl)
{
    if (!defImpl) return Log::GetGlobalLog();
    Ptr<LogState> state = Ptr<LogState>::Adopt(defImpl->GetStateBag().GetLogState());
    return state && state->GetLog() ? state->GetLog() : Log::GetGlobalLog();
}

} // namespace

TextField::TextField(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id,
                     TextFieldDef* def)
    : InteractiveObject(movie, defImpl, parent, id), pDef(def)
{
    using Render::Text::DocView;
    Flags = (pDef->IsFlag(TextFieldDef::Password) ? Flag_Password : 0) |
            (pDef->IsFlag(TextFieldDef::Html) ? Flag_Html : 0) | Flag_WheelScrolls;
    pAllocator = new Render::Text::Allocator(nullptr, 0);
    pFonts = Ptr<FontManager>::Adopt(new FontManager(pDefImpl));
    pView = new DocView(pAllocator, pFonts.Get(), LogOf(pDefImpl));
    if (pDef->IsFlag(TextFieldDef::Border)) {
        pView->BackgroundColor = 0xFFFFFFFFu;
        pView->BorderColor = 0xFF000000u;
    }
    Render::Text::TextFormat text;
    Render::Text::ParagraphFormat para;
    SetDefaultFormats(&text, &para);
    pView->GetDocument()->SetDefaultTextFormat(text);
    pView->GetDocument()->SetDefaultParagraphFormat(para);
    if (pDef->MaxLength > 0) pView->LengthLimit = uint32_t(pDef->MaxLength);
    pView->SetFrame(pDef->TextRect, 0);

    uint8_t options = pView->TextFlags;
    if (pDef->IsFlag(TextFieldDef::UseDeviceFont)) options |= DocView::DeviceFonts | DocView::AdvancedRaster;
    if (pDef->IsFlag(TextFieldDef::Multiline)) options |= DocView::Multiline;
    else options &= uint8_t(~DocView::Multiline);
    if (Flags & Flag_Password) options |= DocView::Password;
    if (pDef->IsFlag(TextFieldDef::AAReadability)) options |= DocView::AdvancedRaster;
    pView->TextFlags = options;
    if (pDef->IsFlag(TextFieldDef::WordWrap)) pView->EnableWordWrap();
    if (pDef->IsFlag(TextFieldDef::AutoSize)) {
        if (!(pDef->IsFlag(TextFieldDef::WordWrap) && pDef->IsFlag(TextFieldDef::Multiline))) pView->EnableAutoWidth();
        pView->EnableAutoHeight();
    }
    Flags |= Flag_NeedsRefresh;
}

TextField::~TextField()
{
    if (pView) pView->Release();
    if (pAllocator) pAllocator->Release();
}

void TextField::SetDefaultFormats(Render::Text::TextFormat* text, Render::Text::ParagraphFormat* para)
{
    text->ResetToDefaults();
    para->ResetToDefaults();
    Resource* res = nullptr;
    if (pDef->FontId != 0) {
        res = pDef->FontRef.IsIndex() && pDefImpl ? pDefImpl->GetResourceAtBindIndex(pDef->FontRef.GetBindIndex())
                                                  : pDef->FontRef.GetResourcePtr();
    }
    const bool hasClass = pDef->FontClass.GetSize() != 0;
    if (res && Resource::IsFontType(res->GetResourceTypeCode())) {
        auto* font = static_cast<FontResource*>(res);
        if (const char* name = font->GetName()) text->SetFontName(name);
        const uint32_t fontFlags = font->GetFontFlags();
        if (!(pDef->IsFlag(TextFieldDef::Html) && !hasClass)) {
            text->SetBold((fontFlags & Render::Font::Bold) != 0);
            text->SetItalic((fontFlags & Render::Font::Italic) != 0);
        }
        if (!pDef->IsFlag(TextFieldDef::UseDeviceFont) && !(fontFlags & kFontNotResolved) && font->GetFont()) {
            // Not in the manager's cache, so no manager: a drawn layout may keep it past the field.
            auto* handle = new FontHandle(nullptr, font->GetFont(), font->GetName(), 0, pDefImpl);
            text->SetFontHandle(handle);
            handle->Release();
        }
    } else if (res) {
        LogOf(pDefImpl)->LogError("Font id = %d is referring to non-font resource in text field id = %d, def text = '%s'",
                                  int(pDef->FontId), int(GetId()), pDef->DefaultText.ToCStr());
    } else if (pDef->FontId != 0) {
        LogOf(pDefImpl)->LogError("Resource for font id = %d is not found in text field id = %d, def text = '%s'",
                                  int(pDef->FontId), int(GetId()), pDef->DefaultText.ToCStr());
    } else if (hasClass) {
        // A class no movie exports names a font the font manager may still find by name.
        text->SetFontName(pDef->FontClass);
    }
    text->SetFontSize(pDef->FontHeight / 20.0f);
    text->Color = pDef->Color;
    text->PresentMask |= Render::Text::ColorSet | Render::Text::AlphaSet;
    using Render::Text::ParagraphAlignment;
    static constexpr ParagraphAlignment kAlign[4] = {Render::Text::AlignLeft, Render::Text::AlignRight,
                                                     Render::Text::AlignCenter, Render::Text::AlignJustify};
    if (pDef->Alignment >= 0 && pDef->Alignment < 4) para->SetAlignment(kAlign[pDef->Alignment]);
    if (pDef->IsFlag(TextFieldDef::HasLayout)) {
        para->SetLeftMargin(uint16_t(pDef->LeftMargin * 0.05f));
        para->SetRightMargin(uint16_t(pDef->RightMargin * 0.05f));
        para->SetIndent(int16_t(pDef->Indent * 0.05f));
        para->SetLeading(int16_t(pDef->Leading * 0.05f));
    }
}

bool TextField::SetTextValue(const char* utf8, bool html)
{
    const size_t length = std::strlen(utf8);
    if (!(Flags & Flag_NeedsRefresh) && Text.GetSize() == length && std::memcmp(Text.ToCStr(), utf8, length) == 0)
        return false;
    Flags &= ~Flag_NeedsRefresh;
    Text = String(utf8, length);
    Flags = html ? (Flags | Flag_StoredHtml) : (Flags & ~Flag_StoredHtml);
    if (html) {
        Render::Text::TextFormat text;
        Render::Text::ParagraphFormat para;
        SetDefaultFormats(&text, &para);
        pView->SetHtml(utf8, intptr_t(length), 0, nullptr, false, &text, &para);
    } else {
        pView->SetPlainText(utf8, intptr_t(length));
    }
    Refresh();
    return true;
}

void TextField::OnPlaced()
{
    SetTextValue(pDef->DefaultText.ToCStr(), (Flags & Flag_Html) != 0);
    pView->Reflow();
}

void TextField::Refresh()
{
    if (auto* node = static_cast<Render::TreeText*>(PeekRenderNode())) node->InvalidateLayout();
}

Render::TreeNode* TextField::CreateRenderNode(Render::ContextImpl* context)
{
    Render::TreeText* node = Render::TreeText::Create(context);
    if (!node) return nullptr;
    node->SetDocView(pView);
    node->InvalidateLayout();
    return node;
}

Render::RectF TextField::GetBounds(const Render::Matrix2x4& m) const
{
    Render::RectF out;
    m.TransformBounds(&out, pView->GetFrame());
    return out;
}

bool TextField::PointTestLocal(float x, float y, bool) const
{
    if (!GetVisible()) return false;
    const Render::RectF& r = pView->GetFrame();
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

} // namespace Vantorium::Wqo
