#include "ui/player/TextField.h"

#include "ui/kernel/UTF8Util.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/DisplayObjectPeer.h"
#include "ui/player/EditorKit.h"
#include "ui/player/FontHandle.h"
#include "ui/player/FontManager.h"
#include "ui/player/FontResource.h"
#include "ui/player/FileOpener.h"
#include "ui/player/ImageCreator.h"
#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/player/ImageResource.h"
#include "ui/player/Loader.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/RestrictSet.h"
#include "ui/player/TextClipboard.h"
#include "ui/player/TextFieldPeer.h"
#include "ui/player/TextInputHandler.h"
#include "ui/player/TextKeyMap.h"
#include "ui/player/Translator.h"
#include "ui/render/core/ContextEntry.h"
#include "ui/render/text/Allocator.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/HTMLImageTagInfo.h"
#include "ui/render/text/LineBreakQuery.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/image/GlowFilter.h"
#include "ui/render/image/ShadowFilter.h"
#include "ui/render/image/Image.h"
#include "ui/render/text/ParagraphFormat.h"
#include "ui/render/text/TextFormat.h"
#include "ui/render/text/TreeCacheText.h"
#include "ui/render/text/TreeText.h"

#include <cmath>
#include <numbers>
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
    // The movie shares one allocator among its fields, and the font manager of the bound
    // definition (which sees the movie's registered fonts and font states).
    if (pMovie) {
        pAllocator = pMovie->GetTextAllocator();
        if (pAllocator) pAllocator->AddRef();
        if (pMovie->BindMovieDef(pDefImpl)) pFonts = pMovie->GetFontManager(pDefImpl);
    }
    if (!pAllocator) pAllocator = new Render::Text::Allocator(nullptr, 0);
    if (!pFonts) pFonts = Ptr<FontManager>::Adopt(new FontManager(pDefImpl));
    // The view, its lines and the text kept here live in the heap of the field's text, the
    // movie's own: they count against the movie's memory budget as the text does.
    MemoryHeap* heap = pAllocator ? pAllocator->GetHeap() : GlobalHeap;
    Text.InitEmptyOnHeap(heap);
    pView = new (heap) DocView(pAllocator, pFonts.Get(), LogOf(pDefImpl));
    if (pView && !pView->GetDocument()) {
        pView->Release();
        pView = nullptr;
    }
    // The maker drops a field that has no room for its view.
    if (!pView) return;
    pListener = Ptr<TextDocumentListener>::Adopt(new TextDocumentListener(this));
    UpdateWordWrappingHook();
    pView->SetListener(pListener.Get());
    // Text fields keep carriage returns as their line breaks.
    pView->GetDocument()->Flags |= Render::Text::StyledText::CrNewLine;
    // The background is white and the border black, shown or not: a script that only switches
    // the background on gets a white box, as authors expect.
    pView->BackgroundColor = 0x00FFFFFFu;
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
    if (!pDef->IsFlag(TextFieldDef::ReadOnly) || pDef->IsFlag(TextFieldDef::Selectable)) GetOrCreateEditorKit();
    Flags |= Flag_NeedsRefresh;
}

TextField::~TextField()
{
    if (pView) {
        if (Text::EditorKit* kit = GetEditorKit()) kit->Detach();
        pView->SetListener(nullptr);
        pView->Release();
    }
    // The text lives in the allocator's heap, which may go with it.
    Text.Clear();
    if (pAllocator) pAllocator->Release();
}

void TextField::SetDefaultFormats(Render::Text::TextFormat* text, Render::Text::ParagraphFormat* para)
{
    text->ResetToDefaults();
    para->ResetToDefaults();
    // A script-made field takes the plain defaults: its definition's colour carries no alpha of
    // its own, so none is marked set (nor written back as ALPHA).
    if (pDef->IsFlag(TextFieldDef::EmptyTextDef)) return;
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
        // An HTML field's runs pick their faces by name and style: a bold or italic font of the
        // field is not pinned to its plain runs while the movie has the plain face.
        bool pin = !pDef->IsFlag(TextFieldDef::Html) || hasClass ||
                   !(fontFlags & (Render::Font::Bold | Render::Font::Italic));
        if (!pin && pDefImpl) {
            Ptr<FontResource> plain = Ptr<FontResource>::Adopt(pDefImpl->GetFontResource(font->GetName(), 0, nullptr));
            pin = !plain;
        }
        if (pin && !pDef->IsFlag(TextFieldDef::UseDeviceFont) && !(fontFlags & kFontNotResolved) && font->GetFont()) {
            // Not in the manager's cache, so no manager: a drawn layout may keep it past the field.
            auto* handle = new FontHandle(nullptr, font->GetFont(), font->GetName(), 0, pDefImpl);
            text->SetFontHandle(handle);
            handle->Release();
        }
    } else if (res) {
        // A host may install no log at all: the message is then dropped.
        if (Log* log = LogOf(pDefImpl))
            log->LogError("Font id = %d is referring to non-font resource in text field id = %d, def text = '%s'",
                          int(pDef->FontId), int(GetId()), pDef->DefaultText.ToCStr());
    } else if (pDef->FontId != 0) {
        if (Log* log = LogOf(pDefImpl))
            log->LogError("Resource for font id = %d is not found in text field id = %d, def text = '%s'",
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

bool TextField::SetTextValue(const char* utf8, bool html, bool notify)
{
    const size_t length = std::strlen(utf8);
    if (pPeer && pPeer->HasStyleSheet()) html = true;
    // The same characters set the other way (plain after HTML) are a change too.
    if (!(Flags & Flag_NeedsRefresh) && Text.GetSize() == length && std::memcmp(Text.ToCStr(), utf8, length) == 0 &&
        ((Flags & Flag_StoredHtml) != 0) == html)
        return false;
    Flags &= ~Flag_NeedsRefresh;
    if (pPeer && pPeer->HasStyleSheet()) {
        Flags |= Flag_Html;
        html = true;
    }
    Text.AssignString(utf8, length);
    Flags = html ? (Flags | Flag_StoredHtml) : (Flags & ~Flag_StoredHtml);
    const bool translated = Translate(utf8, length, html);
    if (translated) {
    } else if (html) {
        Render::Text::TextFormat text;
        Render::Text::ParagraphFormat para;
        SetDefaultFormats(&text, &para);
        // What a script made the default (defaultTextFormat) is the base of HTML set after it, as of
        // plain text; the definition fills in what the defaults leave out.
        Render::Text::StyledText* doc = pView->GetDocument();
        if (const Render::Text::TextFormat* d = doc ? doc->GetDefaultTextFormat() : nullptr) text = text.MergedWith(*d);
        if (const Render::Text::ParagraphFormat* d = doc ? doc->GetDefaultParagraphFormat() : nullptr)
            para = para.MergedWith(*d);
        Render::Text::HTMLImageTagInfoArray images;
        pView->SetHtml(utf8, intptr_t(length), (Flags & Flag_CondenseWhite) ? 1 : 0, &images, false, &text, &para);
        // The parse leaves the formats of a tag left open as the defaults; the field's defaults stay
        // those it had, so one unclosed tag does not reach the text set later.
        if (doc) {
            doc->SetDefaultTextFormat(text);
            doc->SetDefaultParagraphFormat(para);
        }
        ProcessImageTags(images);
    } else {
        pView->SetPlainText(utf8, intptr_t(length));
    }
    Text::EditorKit* kit = GetEditorKit();
    if (kit && !kit->IsReadOnly()) kit->OnDocumentChanged(0);
    if (notify && pPeer) pPeer->NotifyTextSet();
    if (translated && pPeer) pPeer->DispatchChange();
    Flags |= Flag_PositionChanged;
    Refresh();
    return true;
}

Ptr<Translator> TextField::GetTranslator() const
{
    if (!pMovie || (Flags & Flag_NoTranslate)) return nullptr;
    return pMovie->GetStateBag().GetState<Translator>(StateBag::State_Translator);
}

void TextField::UpdateWordWrappingHook()
{
    Ptr<Translator> translator = GetTranslator();
    const bool hook = translator && translator->HandlesWordWrapping();
    pListener->ListenerFlags = uint8_t(hook ? (pListener->ListenerFlags | Render::Text::DocView::DocumentListener::WantsLineBreaks)
                                            : (pListener->ListenerFlags & ~Render::Text::DocView::DocumentListener::WantsLineBreaks));
}

bool TextField::Translate(const char* utf8, size_t length, bool html)
{
    Ptr<Translator> translator = GetTranslator();
    if (!translator) return false;
    Translator::Request request;
    // A made-up instance name means nothing to a translation table.
    if (!HasStateFlag(DOState_Unnamed)) request.Key = String(GetName().ToCStr(), GetName().GetSize());
    ArrayData<char16_t> text;
    if (html && !(translator->GetCapabilities() & Translator::Cap_ReceiveHtml)) {
        // The translator wants the words: the HTML is read with the field's formats first.
        Render::Text::TextFormat format;
        Render::Text::ParagraphFormat para;
        SetDefaultFormats(&format, &para);
        pView->SetHtml(utf8, intptr_t(length), (Flags & Flag_CondenseWhite) ? 1 : 0, nullptr, false, &format, &para);
        pView->GetDocument()->GetText(&text);
        if (translator->GetCapabilities() & Translator::Cap_StripTrailingNewLines)
            while (text.GetSize() > 1 && (text[text.GetSize() - 2] == u'\r' || text[text.GetSize() - 2] == u'\n'))
                text.RemoveAt(text.GetSize() - 2);
    } else {
        if (!text.Resize(length + 1)) return false;
        const intptr_t units = UTF8Util::DecodeString(text.GetData(), utf8, intptr_t(length));
        text.Resize(size_t(units) + 1);
        text[size_t(units)] = 0;
        if (html) request.Flags |= Translator::Request_Html;
    }
    if (text.GetSize() == 0 && !text.PushBack(char16_t(0))) return false;
    request.Text = text.GetData();
    request.Length = text.GetSize() - 1;
    Translator::Result result;
    translator->Translate(request, &result);
    if (!(result.Flags & Translator::Result_Translated)) return false;
    const size_t units = result.Text.GetSize();
    if (result.Flags & Translator::Result_Html) {
        ArrayData<char> html8;
        const intptr_t bytes = UTF8Util::GetEncodeStringSize(result.Text.GetData(), intptr_t(units));
        if (!html8.Resize(size_t(bytes) + 1)) return false;
        UTF8Util::EncodeString(html8.GetData(), result.Text.GetData(), intptr_t(units));
        Render::Text::TextFormat format;
        Render::Text::ParagraphFormat para;
        SetDefaultFormats(&format, &para);
        Render::Text::HTMLImageTagInfoArray images;
        pView->SetHtml(html8.GetData(), bytes, (Flags & Flag_CondenseWhite) ? 1 : 0, &images, false, &format, &para);
        ProcessImageTags(images);
    } else {
        pView->SetPlainText(units ? result.Text.GetData() : u"", intptr_t(units));
    }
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

// --- image tags ---

void TextField::ProcessImageTags(Render::Text::HTMLImageTagInfoArray& images)
{
    if (images.GetSize() == 0) return;
    Refresh();
    Log* log = LogOf(pDefImpl);
    Ptr<MovieDefImpl> def(pDefImpl);
    for (size_t i = 0; i < images.GetSize(); ++i) {
        Render::Text::HTMLImageTagInfo& tag = images[i];
        if (!tag.Desc) continue;
        Ptr<ImageCreator> creator;
        if (def) creator = def->GetStateBag().GetState<ImageCreator>(StateBag::State_ImageCreator);
        if (!creator && pMovie) creator = pMovie->GetStateBag().GetState<ImageCreator>(StateBag::State_ImageCreator);
        Ptr<Render::Image> image;
        if (Loader::IsProtocolImage(tag.Url.ToCStr())) {
            if (!creator) {
                LogGlobalMessage(LogMessageId(0x21000), "Image resource creation failed - ImageCreator not installed");
            } else {
                ImageCreator::ImageCreateInfo info;
                info.pLog = log;
                if (def) {
                    info.pFileOpener = def->GetStateBag().GetState<FileOpener>(StateBag::State_FileOpener).Get();
                    info.pRegistry =
                        def->GetStateBag().GetState<ImageFileHandlerRegistry>(StateBag::State_ImageFileHandlerRegistry).Get();
                    info.ParentPath = def->GetFileUrl();
                }
                image = Ptr<Render::Image>::Adopt(creator->LoadProtocolImage(info, tag.Url));
            }
        } else {
            // Both lookups hand over a reference.
            Ptr<Resource> res;
            if (pMovie) res = Ptr<Resource>::Adopt(pMovie->FindExportedResource(def.Get(), tag.Url));
            if (!res && def) res = Ptr<Resource>::Adopt(def->GetExportedResource(tag.Url));
            if (!res) {
                if (log) log->LogWarning("ProcessImageTags: can't find a resource for export name '%s'\n", tag.Url.ToCStr());
                continue;
            }
            if (!Resource::IsImageType(res->GetResourceTypeCode())) continue;
            Render::Image* source = static_cast<ImageResource*>(res.Get())->GetImage();
            if (!source) {
                if (log) log->LogWarning("ProcessImageTags: can't load the image '%s'\n", tag.Url.ToCStr());
                continue;
            }
            // The player's own images draw as they are.
            image = Ptr<Render::Image>(source);
        }
        if (!image) {
            LogGlobalMessage(LogMessageId(0x21000), "Image '%s' wasn't created in ProcessImageTags", tag.Url.ToCStr());
            continue;
        }
        const Render::ImageSize size = image->GetDimensions();
        if (!size.Width || !size.Height) continue;
        Render::Text::HTMLImageTagDesc& desc = *tag.Desc;
        desc.pImage.Set(image.Get());
        const float w = float(size.Width), h = float(size.Height);
        const float width = tag.Width ? float(tag.Width) : w * 20.0f;
        const float height = tag.Height ? float(tag.Height) : h * 20.0f;
        const float baseline = (h * 20.0f + float(tag.VSpace)) * 0.05f;
        desc.ScreenWidth = width;
        desc.ScreenHeight = height;
        desc.BaseLineX = baseline;
        desc.Matrix = Render::Matrix2x4();
        desc.Matrix.M[0][0] = width / w;
        desc.Matrix.M[1][1] = height / h;
        desc.Matrix.M[1][3] = -baseline;
        pView->NotifyTextChanged(0x100);
    }
}

// --- editor kit ---

Text::EditorKit* TextField::GetEditorKit() const
{
    return static_cast<Text::EditorKit*>(pView ? pView->pEditorKit.Get() : nullptr);
}

Ptr<Text::EditorKit> TextField::GetOrCreateEditorKit()
{
    if (Text::EditorKit* kit = GetEditorKit()) return Ptr<Text::EditorKit>(kit);
    Ptr<Text::EditorKit> kit = Ptr<Text::EditorKit>::Adopt(new Text::EditorKit(pView));
    if (!kit) return kit;
    kit->SetFlag(Text::EditorKit::ReadOnly, pDef->IsFlag(TextFieldDef::ReadOnly));
    kit->SetFlag(Text::EditorKit::Selectable, pDef->IsFlag(TextFieldDef::Selectable));
    kit->SetFlag(Text::EditorKit::UseRichClipboard, (Flags & Flag_RichClipboard) != 0);
    kit->SetListener(pListener.Get());
    if (pMovie) {
        kit->SetClipboard(pMovie->GetStateBag().GetState<TextClipboard>(StateBag::State_TextClipboard).Get());
        kit->SetKeyMap(pMovie->GetStateBag().GetState<TextKeyMap>(StateBag::State_TextKeyMap).Get());
    }
    return kit;
}

// --- document listener ---

bool TextField::TextDocumentListener::ChooseLineBreak(Render::Text::DocView*, Render::Text::LineBreakQuery& query)
{
    Ptr<Translator> translator = pField->GetTranslator();
    if (!translator || !translator->HandlesWordWrapping()) return false;
    // The translator measures in pixels.
    Render::Text::LineBreakQuery pixels = query;
    ArrayData<float> charX;
    if (query.CharX && query.LineLength) {
        if (!charX.Resize(size_t(query.LineLength))) return false;
        for (size_t i = 0; i < charX.GetSize(); ++i) charX[i] = query.CharX[i] * 0.05f;
        pixels.CharX = charX.GetData();
    }
    pixels.AvailableWidth *= 0.05f;
    pixels.LineWidth *= 0.05f;
    pixels.BreakX *= 0.05f;
    pixels.HyphenWidth *= 0.05f;
    if (!translator->OnWordWrapping(&pixels)) return false;
    query.ProposedBreak = pixels.ProposedBreak;
    query.UseHyphen = pixels.UseHyphen;
    return true;
}

void TextField::TextDocumentListener::HScrollMoved(Render::Text::DocView*, uint32_t)
{
    if (pField->pPeer) pField->pPeer->DispatchScroll();
}

void TextField::TextDocumentListener::FirstLineMoved(Render::Text::DocView*, uint32_t)
{
    if (pField->pPeer) pField->pPeer->DispatchScroll();
}

void TextField::TextDocumentListener::ScrollLimitsChanged(Render::Text::DocView*)
{
    if (pField->pPeer) pField->pPeer->DispatchScroll();
}

void TextField::TextDocumentListener::ViewReflowed(Render::Text::DocView*) { pField->Refresh(); }

void TextField::TextDocumentListener::OwnerNameForLog(String* name) { (void)name; }

void TextField::TextDocumentListener::EditorTextChanged(Text::EditorKit*)
{
    pField->CopyDocumentText();
    if (pField->pPeer) {
        pField->pPeer->NotifyTextSet();
        pField->pPeer->DispatchChange();
    }
    pField->Refresh();
}

void TextField::TextDocumentListener::EditorCursorMoved(Text::EditorKit*) { pField->Refresh(); }

void TextField::TextDocumentListener::EditorBlinkChanged(Text::EditorKit*, bool) { pField->Refresh(); }

bool TextField::TextDocumentListener::MayInsert(Text::EditorKit*, uint64_t position, uint64_t length,
                                                const char16_t* text)
{
    // Text goes in through the controller that holds the focus (a character, a paste key).
    const unsigned controller = pField->FocusController >= 0 ? unsigned(pField->FocusController) : 0;
    return !pField->pPeer || pField->pPeer->DispatchTextInput(position, length, text, controller);
}

bool TextField::TextDocumentListener::MayRemove(Text::EditorKit*, uint64_t, uint64_t) { return true; }

void TextField::CopyDocumentText()
{
    // The stored text follows the document, in the form the field keeps it.
    if (Flags & Flag_StoredHtml) Text = pView->HtmlText();
    else pView->PlainTextInto(&Text);
}

// --- input ---

void TextField::OnFocus(bool gained, unsigned controller, uint32_t cause)
{
    if (pDef->IsFlag(TextFieldDef::WasStatic)) return;
    Text::EditorKit* kit = GetEditorKit();
    // An editable field takes the focus like a selectable one, or its caret would never show.
    if (!kit || (!IsSelectable() && kit->IsReadOnly())) return;
    if (gained) {
        if (!(Flags & Flag_NoSelectOnFocus) && cause == FocusCause_Keyboard && IsSelectable())
            kit->SetSelection(0, pView->GetDocument()->GetLength());
        FocusController = int(controller);
        kit->OnSetFocus();
    } else {
        FocusController = -1;
        if (!(Flags & Flag_AlwaysShowSelection)) pView->SetSelection(0, 0, true);
        kit->OnKillFocus();
    }
    if (Ptr<TextInputHandler> handler =
            pMovie ? pMovie->GetStateBag().GetState<TextInputHandler>(StateBag::State_TextInputHandler) : nullptr) {
        if (gained) {
            Render::Matrix2x4 world;
            GetWorldMatrix(&world);
            Render::RectF bounds = GetBounds(world);
            bounds.x1 *= 0.05f, bounds.y1 *= 0.05f, bounds.x2 *= 0.05f, bounds.y2 *= 0.05f;
            handler->OnFocusGained((pView->TextFlags & Render::Text::DocView::Multiline) != 0, bounds);
        } else {
            handler->OnFocusLost();
        }
    }
    if (!kit->IsReadOnly()) {
        kit->ResetBlink(gained, gained);
        Flags |= Flag_RecheckAdvance;
        JoinTopLevelList();
        ApplyAdvanceStatus();
    }
    Refresh();
}

bool TextField::OnKeyEvent(bool keyDown, int32_t keyCode, uint8_t specKeys)
{
    if (pDef->IsFlag(TextFieldDef::WasStatic)) return false;
    if (pPeer) pPeer->OnKeyEvent(keyDown, keyCode, specKeys);
    Text::EditorKit* kit = GetEditorKit();
    if (!kit || (IsReadOnly() && !IsSelectable())) return true;
    if (keyDown) {
        kit->OnKeyDown(keyCode, uint8_t(specKeys | 0x80));
        if (keyCode == 45) kit->SetFlag(Text::EditorKit::Overwrite, !kit->IsFlag(Text::EditorKit::Overwrite));
    } else {
        kit->OnKeyUp(keyCode, specKeys);
    }
    Refresh();
    return true;
}

bool TextField::OnCharEvent(uint32_t ch, unsigned controller)
{
    if (pDef->IsFlag(TextFieldDef::WasStatic)) return false;
    Text::EditorKit* kit = GetEditorKit();
    if (!kit || (IsReadOnly() && !IsSelectable()) || FocusController != int(controller)) return true;
    // The kit asks the peer through the listener once the character is admitted, so a key
    // makes one "textInput" event, with the character that goes in.
    kit->OnChar(ch);
    return true;
}

void TextField::OnMouseEvent(uint32_t event, float x, float y, uint32_t buttons)
{
    if (pDef->IsFlag(TextFieldDef::WasStatic) || !GetVisible()) return;
    Text::EditorKit* kit = GetEditorKit();
    switch (event) {
    case Mouse_Move: {
        if (kit) kit->OnMouseMove(x, y);
        TrackLinkHover(true, x, y, HoverController);
        break;
    }
    case Mouse_Down:
        if (kit) kit->OnMouseDown(x, y, buttons);
        JoinTopLevelList();
        ApplyAdvanceStatus();
        break;
    case Mouse_Up:
    case Mouse_UpOutside:
        if (kit) kit->OnMouseUp(buttons);
        ApplyAdvanceStatus();
        break;
    default:
        return;
    }
    Refresh();
}

bool TextField::OnScriptMouseEvent(uint32_t event, float x, float y, uint32_t buttons, unsigned controller)
{
    if (pDef->IsFlag(TextFieldDef::WasStatic)) return false;
    HoverController = controller;
    OnMouseEvent(event, x, y, buttons);
    return pPeer && pPeer->OnTextFieldClick(event, controller);
}

void TextField::TrackLinkHover(bool inside, float x, float y, unsigned controller)
{
    uint64_t start = 0;
    const bool over = inside && !pDef->IsFlag(TextFieldDef::WasStatic) && (Flags & Flag_Html) && GetVisible() &&
                      IsUrlAtPoint(x, y, &start);
    SetFieldFlag(Flag_MouseOverLink, over);
    const int64_t now = over ? int64_t(start) : -1;
    if (now == HoverLink) return;
    const int64_t left = HoverLink;
    HoverLink = now;
    HoverController = controller;
    if (!pPeer) return;
    // Moving from one link straight onto another leaves the first before entering the second.
    if (left >= 0) pPeer->DispatchLinkEvent(TextFieldPeer::Link_Out, uint64_t(left), controller);
    if (now >= 0 && pPeer) pPeer->DispatchLinkEvent(TextFieldPeer::Link_Over, uint64_t(now), controller);
}

bool TextField::IsTabable() const
{
    if (pDef->IsFlag(TextFieldDef::WasStatic) || !GetVisible() || IsReadOnly()) return false;
    const uint32_t tab = GetInputFlags() & (IOFlag_TabEnabled | IOFlag_TabEnabledSet);
    if (tab == 0) return !pPeer || pPeer->IsTabEnabled();
    return tab == (IOFlag_TabEnabled | IOFlag_TabEnabledSet);
}

bool TextField::IsFocusEnabled(unsigned controller) const
{
    if (pDef->IsFlag(TextFieldDef::WasStatic)) return false;
    return FocusController < 0 || FocusController == int(controller);
}

bool TextField::OnMouseWheel(int delta)
{
    if (!(Flags & Flag_WheelScrolls)) return false;
    const int64_t limit = pView->FirstLineLimit();
    int64_t line = int64_t(pView->CurrentFirstLine()) - delta;
    if (line > limit) line = limit;
    if (line < 0) line = 0;
    pView->ScrollToLine(uint32_t(line));
    Refresh();
    return true;
}

void TextField::Advance(bool nextFrame)
{
    if (StateChanges & 0x0F) {
        pView->Reflow();
        Flags |= Flag_NeedsRefresh;
        // New fonts may shape the text differently: it is set again.
        if (StateChanges & 0x08) UpdateWordWrappingHook();
        if (StateChanges & 0x08) SetTextValue(String(Text).ToCStr(), (Flags & Flag_StoredHtml) != 0, true);
    }
    StateChanges = 0;
    if (Flags & Flag_RecheckAdvance) {
        Flags &= ~Flag_RecheckAdvance;
        ApplyAdvanceStatus();
    }
    if (nextFrame && (Flags & Flag_PeerWantsFrames) && pPeer) pPeer->OnFrame();
    SetFieldFlag(Flag_AdvancedThisFrame, nextFrame);
    Text::EditorKit* kit = GetEditorKit();
    if (kit && pMovie) {
        const bool focused = FocusController >= 0 && pMovie->GetFocusedObject(unsigned(FocusController)) == this;
        if (focused || kit->IsFlag(Text::EditorKit::MouseCaptured))
            kit->Advance(double(pMovie->GetTimeMicros()) / 1000000.0);
    }
    if (Flags & Flag_NeedsRefresh) Refresh();
}

bool TextField::HasActiveEditor() const
{
    const Text::EditorKit* kit = GetEditorKit();
    if (!kit) return false;
    if (kit->IsFlag(Text::EditorKit::MouseCaptured)) return true;
    return !kit->IsReadOnly() && pMovie && FocusController >= 0 &&
           pMovie->GetFocusedObject(unsigned(FocusController)) == this;
}

int TextField::CheckAdvanceStatus(bool listed) const
{
    if (HasInputFlag(IOFlag_RemovalMask) || IsUnloading() || HasStateFlag(DOState_ScriptError) ||
        pDef->IsFlag(TextFieldDef::WasStatic))
        return listed ? -1 : 0;
    if ((Flags & (Flag_RecheckAdvance | Flag_PeerWantsFrames)) || HasActiveEditor()) return listed ? 0 : 1;
    return listed ? -1 : 0;
}

void TextField::ApplyAdvanceStatus()
{
    if (!pMovie) return;
    const int status = CheckAdvanceStatus(AdvanceListed);
    if (status > 0) AdvanceListed = pMovie->AddAdvancingField(this);
    else if (status < 0) {
        pMovie->RemoveAdvancingField(this);
        AdvanceListed = false;
    }
}

void TextField::SetStateChangeFlags(uint8_t mask)
{
    StateChanges = uint8_t((mask & 0x0F) | 0x10);
    Flags |= Flag_RecheckAdvance;
    JoinTopLevelList();
    ApplyAdvanceStatus();
}

void TextField::JoinTopLevelList()
{
    if (pMovie && !GetParent()) pMovie->AddTopLevelField(this);
}

void TextField::SetPeerWantsFrames(bool on)
{
    SetFieldFlag(Flag_PeerWantsFrames, on);
    Flags |= Flag_RecheckAdvance;
    ApplyAdvanceStatus();
}

void TextField::OnEventUnload()
{
    InteractiveObject::OnEventUnload();
    Refresh();
    ApplyAdvanceStatus();
}

void TextField::OnEventReload()
{
    InteractiveObject::OnEventReload();
    ApplyAdvanceStatus();
}

int TextField::GetTopMostMouseEntity(float x, float y, MouseQuery* query) const
{
    if (pDef->IsFlag(TextFieldDef::WasStatic) || IsMouseDisabled() || !GetVisible() || query->pExclude == this)
        return Mouse_Nothing;
    if (const DisplayObjectBase* mask = GetMask()) {
        float gx, gy, mx, my;
        LocalToGlobal(x, y, &gx, &gy);
        mask->GlobalToLocal(gx, gy, &mx, &my);
        if (!mask->PointTestLocal(mx, my, true)) return Mouse_Nothing;
    }
    if (GetClipDepth() == 0 && PointTestLocal(x, y, true)) {
        const bool link = (Flags & Flag_Html) && IsUrlAtPoint(x, y);
        if (query->AnyObject || IsSelectable() || link) {
            query->pResult = const_cast<TextField*>(this);
            return Mouse_Hit;
        }
        // A plain label leaves the mouse to the nearest sprite holding it whose script object
        // takes the mouse.
        for (DisplayObjContainer* p = GetParent(); p && p->IsSprite(); p = p->GetParent()) {
            const DisplayObjectPeer* peer = p->GetScriptPeer();
            if (p != query->pExclude && peer && !p->IsMouseDisabled() && peer->IsMouseTarget()) {
                query->pResult = p;
                return Mouse_Hit;
            }
        }
        query->LocalX = x;
        query->LocalY = y;
        return Mouse_Passive;
    }
    return Mouse_Nothing;
}

int TextField::GetCursorType() const
{
    if (Flags & Flag_MouseOverLink) return 1;
    return IsSelectable() ? 2 : 0;
}

// --- geometry ---

// An auto-sized frame moves with its text (right and centre alignment move its left edge), so
// the position is taken after the text is laid out.
void TextField::RecomputePosition() const
{
    const Render::RectF frame = pView->FrameNow();
    float x = 0, y = 0;
    GetMatrix().TransformPoint(frame.x1, frame.y1, &x, &y);
    PosX = int32_t(std::round(double(x)));
    PosY = int32_t(std::round(double(y)));
}

double TextField::GetX() const
{
    RecomputePosition();
    // Divided, not multiplied by 0.05: 202 twips read 10.1, as any display object's x does.
    return PosX / 20.0;
}

double TextField::GetY() const
{
    RecomputePosition();
    return PosY / 20.0;
}

void TextField::SetX(double pixels)
{
    if (std::isnan(pixels)) return;
    if (std::isinf(pixels)) pixels = 0;
    Render::Matrix2x4 inverse;
    inverse.SetInverse(GetMatrix());
    float px = 0, py = 0;
    inverse.TransformPoint(float(pixels * 20.0), 0, &px, &py);
    px -= pView->FrameNow().x1;
    const Render::Matrix2x4& m = GetMatrix();
    const double x = double(m.M[0][0]) * px + double(m.M[0][1]) * py + double(m.M[0][3]);
    // The base setter takes the twip below value x 20; x / 20 gives whole twips back exactly.
    DisplayObjectBase::SetX(x / 20.0);
    Flags |= Flag_PositionChanged;
}

void TextField::SetY(double pixels)
{
    if (std::isnan(pixels)) return;
    if (std::isinf(pixels)) pixels = 0;
    Render::Matrix2x4 inverse;
    inverse.SetInverse(GetMatrix());
    float px = 0, py = 0;
    inverse.TransformPoint(0, float(pixels * 20.0), &px, &py);
    py -= pView->FrameNow().y1;
    const Render::Matrix2x4& m = GetMatrix();
    const double y = double(m.M[1][0]) * px + double(m.M[1][1]) * py + double(m.M[1][3]);
    DisplayObjectBase::SetY(y / 20.0);
    Flags |= Flag_PositionChanged;
}

void TextField::SetWidth(double pixels)
{
    if (!std::isfinite(pixels)) return;
    Render::RectF frame = pView->GetFrame();
    frame.x2 = frame.x1 + float(pixels * 20.0);
    // A new size lays the text out again: wrapped lines and the scroll limits follow it.
    pView->SetFrame(frame, 1);
    Flags |= Flag_PositionChanged;
    Refresh();
}

void TextField::SetHeight(double pixels)
{
    if (!std::isfinite(pixels)) return;
    Render::RectF frame = pView->GetFrame();
    frame.y2 = frame.y1 + float(pixels * 20.0);
    pView->SetFrame(frame, 1);
    Flags |= Flag_PositionChanged;
    Refresh();
}

// --- filters and links ---

bool TextField::SetFilters(Render::FilterSet* filters)
{
    pFilterCache = filters;
    Render::Text::TextFilter next;
    for (size_t i = 0; filters && i < filters->GetFilterCount(); ++i)
        if (const Render::Filter* f = filters->GetFilter(i)) Render::Text::ApplyFilterDesc(&next, *f);
    Render::Text::TextFilter& current = pView->Filter;
    if (next.BlurX == current.BlurX && next.BlurY == current.BlurY && next.Strength == current.Strength &&
        next.ShadowFlags == current.ShadowFlags && Render::Text::ShadowEquals(next, current))
        return false;
    current.BlurX = next.BlurX;
    current.BlurY = next.BlurY;
    current.Strength = next.Strength;
    current.ShadowMode = next.ShadowMode;
    current.ShadowPass = next.ShadowPass;
    current.ShadowBlurX = next.ShadowBlurX;
    current.ShadowBlurY = next.ShadowBlurY;
    current.ShadowOffsetX = next.ShadowOffsetX;
    current.ShadowOffsetY = next.ShadowOffsetY;
    current.ShadowStrength = next.ShadowStrength;
    current.ShadowColor = next.ShadowColor;
    current.ShadowColor2 = next.ShadowColor2;
    current.ShadowFlags = next.ShadowFlags;
    current.ShadowAngle = next.ShadowAngle;
    current.ShadowDistance = next.ShadowDistance;
    current.ShadowAlpha = next.ShadowAlpha;
    Refresh();
    return true;
}

Render::FilterSet* TextField::GetFilters()
{
    auto* node = static_cast<Render::TreeText*>(PeekRenderNode());
    if (pFilterCache || !node) return pFilterCache.Get();
    Render::TextFilterDesc descs[3];
    const unsigned count = node->GetFilterDescs(descs, 3);
    if (count == 0) return nullptr;
    Ptr<Render::FilterSet> set = Ptr<Render::FilterSet>::Adopt(new Render::FilterSet());
    for (unsigned i = 0; i < count; ++i) {
        const Render::TextFilterDesc& d = descs[i];
        Render::BlurFilterParams params;
        params.BlurX = d.BlurX * 20.0f;
        params.BlurY = d.BlurY * 20.0f;
        params.Strength = d.Strength / 100.0f;
        params.Color = d.Color;
        // The shadow's pass bit is its quality; its mode bits map back to the filter's.
        params.Mode = uint32_t(d.Flags & 0xC0) | ((d.Flags & 0x20) ? 0x10u : 0u);
        params.Passes = (d.Flags & Render::Text::TextFilter::ShadowPasses) ? 1 : 0;
        Ptr<Render::Filter> filter;
        if (d.Kind == 1) {
            filter = Ptr<Render::Filter>::Adopt(
                new Render::ShadowFilter(params, d.Angle * std::numbers::pi_v<float> / 180.0f, d.Distance));
        } else if (d.Kind == 2) {
            params.Mode = 0;
            params.Passes = 1;
            params.Color = 0;
            filter = Ptr<Render::Filter>::Adopt(new Render::BlurFilter(params));
        } else if (d.Kind == 3) {
            filter = Ptr<Render::Filter>::Adopt(new Render::GlowFilter(params));
        }
        if (filter) set->AddFilter(filter.Get());
    }
    pFilterCache = set;
    return pFilterCache.Get();
}

bool TextField::SetAutoSize(bool on, unsigned align)
{
    const bool wasOn = (Flags & Flag_AutoSize) != 0;
    const unsigned wasAlign = pView->GetAutoSizeAlign();
    if (!on) align = Render::Text::DocView::AutoSizeLeft;
    else if (align > Render::Text::DocView::AutoSizeCenter) align = wasAlign;
    SetFieldFlag(Flag_AutoSize, on);
    pView->SizingFlags = uint8_t((pView->SizingFlags & ~Render::Text::DocView::AutoSizeAlignMask) | align);
    if (on == wasOn && align == wasAlign) return false;
    if (align != wasAlign) pView->StateFlags |= Render::Text::DocView::ReflowAll;
    ReapplyAutoSize();
    Flags |= Flag_PositionChanged;
    Refresh();
    return true;
}

void TextField::ReapplyAutoSize()
{
    using Render::Text::DocView;
    const bool on = (Flags & Flag_AutoSize) != 0;
    if (on && !(pView->TextFlags & DocView::WordWrap)) pView->EnableAutoWidth();
    else pView->TextFlags &= uint8_t(~DocView::AutoWidth);
    if (on) pView->EnableAutoHeight();
    else pView->TextFlags &= uint8_t(~DocView::AutoHeight);
}

bool TextField::IsUrlAtPoint(float x, float y, uint64_t* start, uint64_t* length) const
{
    if (!(pView->GetDocument()->Flags & Render::Text::StyledText::HasLinks)) return false;
    const Render::RectF& frame = pView->GetFrame();
    return pView->LinkAtPoint(x - frame.x1, y - frame.y1, start, length);
}

bool TextField::IsUrlUnderMouse(unsigned controller, uint64_t* start, uint64_t* length) const
{
    if (!pMovie) return false;
    const MovieImpl::MouseState& m = pMovie->GetMouseState(controller);
    float x, y;
    GlobalToLocal(m.X, m.Y, &x, &y);
    return IsUrlAtPoint(x, y, start, length);
}

// --- script services ---

uint64_t TextField::GetSelectionBeginIndex() const
{
    if (!GetEditorKit() || pView->SelectionStart < 0) return 0;
    return uint64_t(std::min(pView->SelectionStart, pView->SelectionEnd));
}

uint64_t TextField::GetSelectionEndIndex() const
{
    if (!GetEditorKit() || pView->SelectionStart < 0) return 0;
    return uint64_t(std::max(pView->SelectionStart, pView->SelectionEnd));
}

int64_t TextField::GetCaretIndex() const
{
    const Text::EditorKit* kit = GetEditorKit();
    if (!kit || (IsReadOnly() && !IsSelectable())) return -1;
    return kit->GetCursorPos() == Text::EditorKit::NoPosition ? -1 : int64_t(kit->GetCursorPos());
}

void TextField::SetSelection(int64_t begin, int64_t end)
{
    Ptr<Text::EditorKit> kit = GetOrCreateEditorKit();
    if (!kit) return;
    const int64_t length = int64_t(pView->GetDocument()->GetLength());
    begin = begin < 0 ? 0 : (begin > length ? length : begin);
    end = end < 0 ? 0 : (end > length ? length : end);
    kit->SetSelection(uint64_t(begin), uint64_t(end));
    Refresh();
}

void TextField::SetSelectable(bool on)
{
    if (on) {
        if (Ptr<Text::EditorKit> kit = GetOrCreateEditorKit()) kit->SetFlag(Text::EditorKit::Selectable, true);
    } else if (Text::EditorKit* kit = GetEditorKit()) {
        kit->SetFlag(Text::EditorKit::Selectable, false);
    }
}

void TextField::SetOverwriteMode(bool on)
{
    if (Text::EditorKit* kit = GetEditorKit()) kit->SetFlag(Text::EditorKit::Overwrite, on);
}

bool TextField::SetRestrict(const char* utf8)
{
    if (!utf8) {
        if (Text::EditorKit* kit = GetEditorKit()) kit->ClearRestrict();
        return false;
    }
    Ptr<Text::EditorKit> kit = GetOrCreateEditorKit();
    if (!kit) return false;
    kit->SetRestrict(String(utf8));
    return kit->GetRestrict() != nullptr;
}

const char* TextField::GetRestrict() const
{
    const Text::EditorKit* kit = GetEditorKit();
    return kit && kit->GetRestrict() ? kit->GetRestrict()->GetText().ToCStr() : nullptr;
}

String TextField::GetText() const { return pView->PlainText(); }

String TextField::GetHtmlText(bool html) const
{
    if (!html) return pView->PlainText();
    if (pPeer && pPeer->HasStyleSheet()) return Text;
    return (Flags & Flag_Html) ? pView->HtmlText() : pView->PlainText();
}

void TextField::ReplaceText(const char16_t* text, uint64_t start, uint64_t end, uint64_t length)
{
    pView->ReplaceRange(text, start, end, length);
    Text::EditorKit* kit = GetEditorKit();
    if (kit && kit->GetCursorPos() != Text::EditorKit::NoPosition &&
        kit->GetCursorPos() > pView->GetDocument()->GetLength())
        kit->SetCursorPos(pView->GetDocument()->GetLength(), false);
    CopyDocumentText();
    if (pPeer) {
        pPeer->NotifyTextSet();
        pPeer->DispatchChange();
    }
    Flags |= Flag_NeedsRefresh;
    Refresh();
}

uint32_t TextField::GetTextColor() const
{
    const Render::Text::TextFormat* f = pView->GetDocument()->GetDefaultTextFormat();
    return f ? (f->Color & 0xFFFFFFu) : 0;
}

void TextField::SetTextColor(uint32_t rgb)
{
    Render::Text::TextFormat colour;
    colour.Color = 0xFF000000u | (rgb & 0xFFFFFFu);
    colour.PresentMask = Render::Text::ColorSet;
    pView->ApplyTextFormat(colour, 0, pView->GetDocument()->GetLength());
    if (const Render::Text::TextFormat* current = pView->GetDocument()->GetDefaultTextFormat()) {
        Render::Text::TextFormat updated = *current;
        updated.Color = (current->Color & 0xFF000000u) | (rgb & 0xFFFFFFu);
        updated.PresentMask |= Render::Text::ColorSet;
        pView->GetDocument()->SetDefaultTextFormat(updated);
    }
    Flags |= Flag_NeedsRefresh;
    Refresh();
}

double TextField::GetTextWidth() const { return double(pView->ContentWidthNow()) * 0.05; }
double TextField::GetTextHeight() const { return double(pView->ContentHeightNow()) * 0.05; }

void TextField::SetBackground(bool on)
{
    pView->BackgroundColor = (pView->BackgroundColor & 0xFFFFFFu) | (on ? 0xFF000000u : 0);
    Refresh();
}

void TextField::SetBackgroundColor(uint32_t rgb)
{
    pView->BackgroundColor = (pView->BackgroundColor & 0xFF000000u) | (rgb & 0xFFFFFFu);
    Refresh();
}

void TextField::SetBorder(bool on)
{
    pView->BorderColor = (pView->BorderColor & 0xFFFFFFu) | (on ? 0xFF000000u : 0);
    Refresh();
}

void TextField::SetBorderColor(uint32_t rgb)
{
    pView->BorderColor = (pView->BorderColor & 0xFF000000u) | (rgb & 0xFFFFFFu);
    Refresh();
}

bool TextField::IsReadOnly() const
{
    const Text::EditorKit* kit = GetEditorKit();
    return kit ? kit->IsReadOnly() : pDef->IsFlag(TextFieldDef::ReadOnly);
}

bool TextField::IsSelectable() const
{
    const Text::EditorKit* kit = GetEditorKit();
    return kit ? kit->IsFlag(Text::EditorKit::Selectable) : pDef->IsFlag(TextFieldDef::Selectable);
}

bool TextField::CheckScriptVeto() const { return pPeer && pPeer->HasStyleSheet(); }

Render::TreeNode* TextField::CreateRenderNode(Render::ContextImpl* context)
{
    Render::TreeText* node = Render::TreeText::Create(context);
    if (!node) return nullptr;
    node->SetDocView(pView);
    node->InvalidateLayout();
    return node;
}

uint64_t TextField::RenderNodeBytes() const
{
    return sizeof(Render::ContextImpl::Entry) + sizeof(Render::TreeText::NodeData) + sizeof(Render::TreeCacheText);
}

Render::RectF TextField::GetBounds(const Render::Matrix2x4& m) const
{
    // An auto-sized field's frame follows its text: the size a script reads right after setting the
    // text is the one it will be drawn at, not the frame before the text was laid out.
    Render::RectF out;
    m.TransformBounds(&out, pView->FrameNow());
    return out;
}

bool TextField::PointTestLocal(float x, float y, bool) const
{
    if (!GetVisible()) return false;
    const Render::RectF& r = pView->GetFrame();
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

} // namespace Vantorium::Wqo
