#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/text/HTMLImageTagDesc.h"

#include <cmath>

using namespace Vantorium;
using namespace Vantorium::Render;
using namespace Vantorium::Render::Text;

using TextFormats = TextTest;

namespace {

Ptr<FontHandle> MakeHandle()
{
    auto font = Ptr<Font>::Adopt(new FixedFont());
    return Ptr<FontHandle>::Adopt(new FontHandle(nullptr, font.Get()));
}

} // namespace

TEST_F(TextFormats, FontSizeSaturates)
{
    const struct {
        float Points;
        uint16_t Twips;
    } cases[] = {{12.0f, 240}, {12.99f, 259}, {3276.7f, 65534}, {3276.8f, 0xFFFF}, {1e9f, 0xFFFF},
                 {std::nanf(""), 0xFFFF}, {-5.0f, 0}};
    for (const auto& c : cases) {
        TextFormat f;
        f.SetFontSize(c.Points);
        EXPECT_EQ(f.FontSize, c.Twips) << c.Points;
        EXPECT_TRUE(f.IsSet(FontSizeSet));
    }
}

TEST_F(TextFormats, FontNameAndStyleKeepOrDropTheHandle)
{
    auto handle = MakeHandle();
    struct Case {
        const char* Name;
        void (*Change)(TextFormat&);
        bool KeepsHandle;
    } cases[] = {
        {"bold unchanged", [](TextFormat& f) { f.SetBold(true); }, true},
        {"bold cleared", [](TextFormat& f) { f.SetBold(false); }, false},
        {"italic set", [](TextFormat& f) { f.SetItalic(true); }, false},
        {"underline", [](TextFormat& f) { f.SetUnderline(true); }, true},
        {"same name other case", [](TextFormat& f) { f.SetFontName("ARIAL"); }, true},
        {"other name", [](TextFormat& f) { f.SetFontName("Courier"); }, false},
    };
    for (const auto& c : cases) {
        TextFormat f;
        f.SetFontName("Arial");
        f.SetBold(true);
        f.SetFontHandle(handle.Get());
        c.Change(f);
        EXPECT_EQ(f.IsSet(FontHandleSet), c.KeepsHandle) << c.Name;
        EXPECT_EQ(f.pFontHandle != nullptr, c.KeepsHandle) << c.Name;
    }
    EXPECT_EQ(handle->GetRefCount(), 1);
}

TEST_F(TextFormats, SingleFontNameFollowsCommas)
{
    TextFormat f;
    f.SetFontName("Arial,Helvetica");
    EXPECT_FALSE(f.IsSet(SingleFontName));
    f.SetFontName(u"Arial", 5);
    EXPECT_TRUE(f.IsSet(SingleFontName));
    EXPECT_EQ(Utf8(f.GetFontName()), "Arial");
}

TEST_F(TextFormats, MergeAndIntersection)
{
    TextFormat linked;
    linked.SetUrl("http://a");
    linked.SetColor(0xFF0000);
    TextFormat unlink;
    unlink.SetUrl("");
    unlink.SetBold(true);
    const TextFormat merged = linked.MergedWith(unlink);
    EXPECT_FALSE(merged.IsSet(UrlSet));
    EXPECT_FALSE(merged.HasUrl());
    EXPECT_TRUE(merged.IsBold());
    EXPECT_EQ(merged.Color & 0xFFFFFF, 0xFF0000u);

    TextFormat red, blue;
    red.SetColor(0xFF0000);
    blue.SetColor(0x0000FF);
    TextFormat common = red.CommonWith(blue);
    EXPECT_FALSE(common.IsSet(ColorSet));
    EXPECT_EQ(common.Color, 0xFF000000u);
    red.SetAlpha(0x80);
    blue.SetAlpha(0x80);
    common = red.CommonWith(blue);
    EXPECT_TRUE(common.IsSet(AlphaSet));
    EXPECT_EQ(common.Color, 0x80000000u);

    TextFormat a, b;
    a.SetLetterSpacing(30);
    b.SetLetterSpacing(39);
    common = a.CommonWith(b);
    EXPECT_TRUE(common.IsSet(LetterSpacingSet));
    EXPECT_EQ(common.LetterSpacing, 39);
    b.SetLetterSpacing(40);
    EXPECT_FALSE(a.CommonWith(b).IsSet(LetterSpacingSet));
}

TEST_F(TextFormats, ResetToDefaultsIsTheFieldDefault)
{
    TextFormat f;
    f.SetUrl("x");
    f.SetLetterSpacing(40);
    f.SetAlpha(0x10);
    f.ResetToDefaults();
    EXPECT_EQ(Utf8(f.GetFontName()), "Times New Roman");
    EXPECT_EQ(f.FontSize, 240);
    EXPECT_EQ(f.Color, 0xFF000000u);
    EXPECT_EQ(f.PresentMask, ColorSet | FontNameSet | SingleFontName | FontSizeSet | BoldSet | ItalicSet |
                                 UnderlineSet | KerningSet);
}

TEST_F(TextFormats, InternSharesEqualFormats)
{
    TextFormat a, b;
    a.SetFontName("Arial");
    b.SetFontName("aRIAL");
    EXPECT_EQ(a.Hash(), b.Hash());
    TextFormat* ia = Alloc->InternTextFormat(a);
    TextFormat* ib = Alloc->InternTextFormat(b);
    EXPECT_EQ(ia, ib);
    EXPECT_EQ(ia->RefCount, 3); // the set and two callers
    b.SetBold(true);
    TextFormat* ic = Alloc->InternTextFormat(b);
    EXPECT_NE(ic, ia);
    EXPECT_EQ(Alloc->GetTextFormatCount(), 2u);
    ia->Release();
    ib->Release();
    ic->Release();
}

TEST_F(TextFormats, FormatsWithImagesAreNeverShared)
{
    auto desc = Ptr<ImageDesc>::Adopt(new HTMLImageTagDesc());
    TextFormat f;
    f.SetImageDesc(desc.Get());
    const size_t before = Alloc->GetTextFormatCount();
    TextFormat* a = Alloc->InternTextFormat(f);
    TextFormat* b = Alloc->InternTextFormat(f);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->pImageDesc, desc.Get());
    EXPECT_EQ(Alloc->GetTextFormatCount(), before);
    a->Release();
    b->Release();
    EXPECT_EQ(desc->GetRefCount(), 2); // ours and f's
}

TEST_F(TextFormats, DropFontHandlesAllocator)
{
    auto handle = MakeHandle();
    TextFormat f;
    f.SetFontHandle(handle.Get());
    for (uint32_t flags : {0u, uint32_t(Allocator::DropFontHandles)}) {
        auto* alloc = new Allocator(nullptr, flags);
        TextFormat* i = alloc->InternTextFormat(f);
        EXPECT_EQ(i->IsSet(FontHandleSet), flags == 0);
        EXPECT_EQ(i->pFontHandle != nullptr, flags == 0);
        i->Release();
        alloc->Release();
    }
}

TEST_F(TextFormats, PurgeKeepsFormatsInUseAndMovesTheLimit)
{
    std::vector<TextFormat*> held;
    for (int i = 0; i < 119; ++i) {
        TextFormat f;
        f.SetLetterSpacing(int16_t(i + 1));
        held.push_back(Alloc->InternTextFormat(f));
    }
    EXPECT_EQ(Alloc->GetTextFormatCount(), 119u);
    TextFormat extra;
    extra.SetFontSize(99);
    held.push_back(Alloc->InternTextFormat(extra));
    ASSERT_EQ(Alloc->GetTextFormatCount(), 120u);
    Alloc->TextFormatLimit = 100;
    EXPECT_FALSE(Alloc->PurgeTextFormats(false));
    EXPECT_EQ(Alloc->GetTextFormatCount(), 120u);
    EXPECT_EQ(Alloc->GetTextFormatCapacity(), 256u);
    EXPECT_EQ(Alloc->TextFormatLimit, 130u);

    for (size_t i = 0; i < 100; ++i) held[i]->Release();
    EXPECT_TRUE(Alloc->PurgeTextFormats(true));
    EXPECT_EQ(Alloc->GetTextFormatCount(), 20u);
    EXPECT_EQ(Alloc->TextFormatLimit, 100u);
    for (size_t i = 100; i < held.size(); ++i) held[i]->Release();
}

TEST_F(TextFormats, RemoveUnlessDropsSharingOnly)
{
    TextFormat f;
    f.SetFontName("Gone");
    TextFormat* kept = Alloc->InternTextFormat(f);
    struct DropGone : Allocator::TextFormatFilter {
        bool Keep(const TextFormat* t) override { return Utf8(t->GetFontName()) != "Gone"; }
    } filter;
    Alloc->RemoveTextFormatsUnless(filter);
    TextFormat* again = Alloc->InternTextFormat(f);
    EXPECT_NE(again, kept);
    EXPECT_EQ(Utf8(kept->GetFontName()), "Gone");
    kept->Release();
    again->Release();
}

TEST_F(TextFormats, ParagraphFormatsAndTabStops)
{
    ParagraphFormat a;
    const uint32_t stops[] = {3, 10, 20, 30};
    a.SetTabStops(stops);
    EXPECT_TRUE(a.IsSet(TabStopsSet));
    uint32_t n = 0;
    const uint32_t* got = a.GetTabStops(&n);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(got[2], 30u);
    ParagraphFormat b(a);
    EXPECT_NE(b.TabStops, a.TabStops);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.Hash(), b.Hash());
    b.SetTabStop(1, 21);
    EXPECT_FALSE(a.Equals(b));
    b.SetTabStop(7, 5); // outside the block: ignored

    const uint32_t none[] = {0};
    b.SetTabStops(none);
    EXPECT_FALSE(b.IsSet(TabStopsSet));
    EXPECT_EQ(b.GetTabStops(&n), nullptr);

    ParagraphFormat* ia = Alloc->InternParagraphFormat(a);
    ParagraphFormat* ia2 = Alloc->InternParagraphFormat(ParagraphFormat(a));
    EXPECT_EQ(ia, ia2);
    ia->Release();
    ia2->Release();

    ParagraphFormat over;
    over.SetAlignment(AlignCenter);
    over.SetBullet(true);
    const ParagraphFormat merged = a.MergedWith(over);
    EXPECT_EQ(merged.GetAlignment(), AlignCenter);
    EXPECT_TRUE(merged.IsBullet());
    EXPECT_TRUE(merged.IsSet(TabStopsSet));
    const ParagraphFormat common = merged.CommonWith(a);
    EXPECT_FALSE(common.IsSet(AlignmentSet));
    EXPECT_TRUE(common.IsSet(TabStopsSet));

    ParagraphFormat reset = merged;
    reset.SetAux(2);
    reset.ResetToDefaults();
    EXPECT_EQ(reset.Flags, AlignmentSet | AuxSet | (2 << 11));
    EXPECT_EQ(reset.TabStops, nullptr);
}
