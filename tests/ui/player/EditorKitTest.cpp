// The text editor kit over a document view in the fixed font (200 twips a character, lines 400
// twips high): the key map, restrict sets, cursor moves and selections, typing, deleting, the
// player's clipboard, mouse clicks against a clock the tests set, the caret's blink and drawing.
#include "tests/ui/render/text/DocViewSupport.h"

#include "ui/kernel/UTF8Util.h"
#include "ui/player/EditorKit.h"
#include "ui/player/EditorKitListener.h"
#include "ui/player/RestrictSet.h"
#include "ui/player/TextClipboard.h"
#include "ui/player/TextKeyMap.h"
#include "ui/render/text/MarkSet.h"
#include "ui/render/text/TextLayoutWriter.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using Vantorium::Render::Text::DocView;
using Kit = Vantorium::Wqo::Text::EditorKit;

namespace {

enum : int32_t {
    kBack = 8, kShift = 16, kPgUp = 33, kPgDn = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38,
    kRight = 39, kDown = 40, kInsert = 45, kDelete = 46, kA = 65, kC = 67, kV = 86, kX = 88,
};
constexpr uint8_t kModShift = TextKeyMap::Mod_Shift, kModCtrl = TextKeyMap::Mod_Ctrl;

uint64_t gTicks = 0;
uint64_t TestTicks() { return gTicks; }

struct Recorder : Vantorium::Wqo::Text::EditorKitListener {
    void EditorTextChanged(Kit*) override { Calls.push_back("changed"); }
    void EditorCursorMoved(Kit*) override { ++Moves; }
    void EditorBlinkChanged(Kit*, bool visible) override { Calls.push_back(visible ? "blink on" : "blink off"); }
    bool MayInsert(Kit*, uint64_t pos, uint64_t length, const char16_t*) override
    {
        Calls.push_back("insert " + std::to_string(pos) + "+" + std::to_string(length));
        return !RefuseInsert;
    }
    bool MayRemove(Kit*, uint64_t pos, uint64_t length) override
    {
        Calls.push_back("remove " + std::to_string(pos) + "+" + std::to_string(length));
        return true;
    }
    int Count(const char* what) const
    {
        int n = 0;
        for (const auto& c : Calls) n += c == what;
        return n;
    }
    std::vector<std::string> Calls;
    int Moves = 0;
    bool RefuseInsert = false;
};

struct MirroredClipboard : TextClipboard {
    void OnTextStore(const char16_t*, size_t length) override { Stores.push_back(length); }
    std::vector<size_t> Stores;
};

std::string Narrow(const char16_t* t, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i) s += t[i] < 128 ? char(t[i]) : '?';
    return s;
}

} // namespace

class EditorKitTest : public DocViewTest {
protected:
    void SetUp() override
    {
        DocViewTest::SetUp();
        Keys = Ptr<TextKeyMap>::Adopt((new TextKeyMap())->InitWindowsKeyMap());
        Clipboard = Ptr<MirroredClipboard>::Adopt(new MirroredClipboard());
        gTicks = 1000000;
    }
    void TearDown() override
    {
        for (auto& k : Kits) k->Detach();
        Kits.clear();
        Keys = nullptr;
        Clipboard = nullptr;
        DocViewTest::TearDown();
    }

    Kit* MakeKit(const char* text, uint16_t kitFlags = Kit::Selectable, float width = 5000, float height = 20000,
                 uint8_t viewFlags = DocView::WordWrap | DocView::Multiline)
    {
        DocView* v = MakeView(text, width, height, viewFlags);
        auto kit = Ptr<Kit>::Adopt(new Kit(v));
        kit->SetFlag(kitFlags, true);
        kit->SetKeyMap(Keys.Get());
        kit->SetClipboard(Clipboard.Get());
        kit->SetListener(&Events);
        kit->SetTickSource(&TestTicks);
        Kits.push_back(kit);
        return kit.Get();
    }
    static std::string TextOf(Kit* kit) { return kit->GetDocView()->PlainText().ToCStr(); }
    static std::pair<uint64_t, uint64_t> Selection(Kit* kit)
    {
        uint64_t lo = 0, hi = 0;
        kit->GetSelection(&lo, &hi);
        return {lo, hi};
    }
    std::string ClipText() const { return Narrow(Clipboard->GetText(), Clipboard->GetTextLength()); }
    // A press and release of the primary button at character column col of line, after ms.
    void Click(Kit* kit, int col, int line, uint64_t afterMs, float nudge = 0)
    {
        gTicks += afterMs * 1000;
        const float x = kit->GetDocView()->Lines.ViewRect.x1 + 200.0f * float(col) + 20 + nudge;
        const float y = kit->GetDocView()->Lines.ViewRect.y1 + 400.0f * float(line) + 100;
        kit->OnMouseDown(x, y, 1);
        kit->OnMouseUp(1);
    }
    // The caret records one layout adds: none, or one box.
    static std::optional<Render::RectF> Caret(Kit* kit)
    {
        Render::Text::TextLayoutWriter w;
        kit->AddRecords(&w);
        if (w.GetStream().Size() == 0) return std::nullopt;
        EXPECT_EQ(w.GetStream().Size(), 24u);
        Render::RectF r;
        std::memcpy(&r.x1, w.GetStream().Data() + 8, 4);
        std::memcpy(&r.y1, w.GetStream().Data() + 12, 4);
        std::memcpy(&r.x2, w.GetStream().Data() + 16, 4);
        std::memcpy(&r.y2, w.GetStream().Data() + 20, 4);
        return r;
    }

    Ptr<TextKeyMap> Keys;
    Ptr<MirroredClipboard> Clipboard;
    Recorder Events;
    std::vector<Ptr<Kit>> Kits;
};

TEST_F(EditorKitTest, TheKeyMapsLastBindingOfAKeyWinsWhenItsModifiersAreHeld)
{
    TextKeyMap* map = Keys.Get();
    EXPECT_EQ(map->GetEntryCount(), 24u);
    struct Case {
        int32_t Key;
        uint8_t Mods;
        int32_t Event;
        int32_t Action; // KeyAct_None: no entry
    };
    const Case cases[] = {
        {kPgUp, 0, TextKeyMap::KeyDown, TextKeyMap::KeyAct_PageUp},
        {kPgUp, kModCtrl, TextKeyMap::KeyDown, TextKeyMap::KeyAct_PageHome},
        {kPgDn, kModCtrl, TextKeyMap::KeyDown, TextKeyMap::KeyAct_PageEnd},
        {kHome, kModCtrl, TextKeyMap::KeyDown, TextKeyMap::KeyAct_DocHome},
        {kInsert, kModShift, TextKeyMap::KeyDown, TextKeyMap::KeyAct_Paste},
        {kInsert, kModCtrl, TextKeyMap::KeyDown, TextKeyMap::KeyAct_Copy},
        {kInsert, kModCtrl | kModShift, TextKeyMap::KeyDown, TextKeyMap::KeyAct_Paste},
        {kInsert, 0, TextKeyMap::KeyDown, TextKeyMap::KeyAct_None},
        {kDelete, kModShift, TextKeyMap::KeyDown, TextKeyMap::KeyAct_Cut},
        {kDelete, 0, TextKeyMap::KeyDown, TextKeyMap::KeyAct_Delete},
        {kLeft, kModShift | 0x80, TextKeyMap::KeyDown, TextKeyMap::KeyAct_Left},
        {kShift, 0, TextKeyMap::KeyDown, TextKeyMap::KeyAct_EnterSelectionMode},
        {kShift, 0, TextKeyMap::KeyUp, TextKeyMap::KeyAct_LeaveSelectionMode},
        {kLeft, 0, TextKeyMap::KeyUp, TextKeyMap::KeyAct_None},
        {kA, 0, TextKeyMap::KeyDown, TextKeyMap::KeyAct_None},
        {kA, kModCtrl, TextKeyMap::KeyDown, TextKeyMap::KeyAct_SelectAll},
        {999, kModCtrl, TextKeyMap::KeyDown, TextKeyMap::KeyAct_None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.Key << " mods " << int(c.Mods) << " event " << c.Event);
        const TextKeyMap::KeyMapEntry* e = map->FindAction(c.Key, c.Mods, c.Event);
        if (c.Action == TextKeyMap::KeyAct_None) {
            EXPECT_EQ(e, nullptr);
        } else {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->Action, c.Action);
        }
    }
    ASSERT_NE(map->FindFirstEntry(kInsert), nullptr);
    EXPECT_EQ(map->FindFirstEntry(kInsert)->Action, TextKeyMap::KeyAct_Paste);
    EXPECT_EQ(map->FindFirstEntry(1), nullptr);
}

TEST_F(EditorKitTest, RestrictTextsAdmitTheCharactersTheyName)
{
    struct Case {
        const char* Text;
        const char* Admitted;
        const char* Refused;
    };
    const Case cases[] = {
        {"a-z", "amz", "AZ0-"},
        {"^0-9", "aZ-^\xef\xbf\xbf", "059"},
        {"\\-", "-", "a\\"},
        {"", "", "a0 -"},
        {"a-c^b", "ac", "bd"},
        {"^\\^", "a", "^"},
        {"0-9-", "05-", "a"},
        {"-a", "-a", "b"},
        {"a-", "a-", "b"},
        {"A-Z^M-N", "ALOZ", "MN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        RestrictSet set;
        set.SetRestrict(String(c.Text));
        EXPECT_STREQ(set.GetText().ToCStr(), c.Text);
        for (const char* p = c.Admitted; *p;) {
            const uint32_t ch = UTF8Util::DecodeNextChar(&p);
            EXPECT_TRUE(set.Contains(ch)) << ch;
        }
        for (const char* p = c.Refused; *p; ++p) EXPECT_FALSE(set.Contains(uint8_t(*p))) << *p;
    }

    // Ranges stay sorted and disjoint: touching ones merge, a removal splits.
    RestrictSet set;
    set.Add('d', 'f');
    set.Add('a', 'b');
    set.Add('c', 'c');
    ASSERT_EQ(set.GetRangeCount(), 1u);
    EXPECT_EQ(set.GetRange(0).Start, uint64_t('a'));
    EXPECT_EQ(set.GetRange(0).Length, 6u);
    set.Remove('c', 'd');
    ASSERT_EQ(set.GetRangeCount(), 2u);
    EXPECT_EQ(set.GetRange(0).End(), uint64_t('c'));
    EXPECT_EQ(set.GetRange(1).Start, uint64_t('e'));
    set.Add('x', 'x');
    set.Remove('a', 'z');
    EXPECT_EQ(set.GetRangeCount(), 0u);
}

// "abcd|efgh|ij": lines start at 0, 5 and 10; the text is 12 long.
TEST_F(EditorKitTest, KeysMoveTheCursorAndShiftExtendsTheSelection)
{
    struct Case {
        const char* Name;
        uint64_t Cursor;
        int64_t SelA, SelB; // -1: none
        bool Shift;
        int32_t Key;
        uint8_t Mods;
        uint64_t WantCursor, WantLo, WantHi;
    };
    const Case cases[] = {
        {"left", 2, -1, -1, false, kLeft, 0, 1, 1, 1},
        {"left at the start", 0, -1, -1, false, kLeft, 0, 0, 0, 0},
        {"right at the end", 12, -1, -1, false, kRight, 0, 12, 12, 12},
        {"left collapses to the start", 3, 1, 3, false, kLeft, 0, 1, 1, 1},
        {"right collapses to the end", 3, 1, 3, false, kRight, 0, 3, 3, 3},
        {"shift left extends", 3, -1, -1, true, kLeft, 0, 2, 2, 3},
        {"shift right extends a selection", 3, 1, 3, true, kRight, 0, 4, 1, 4},
        {"up keeps the column", 7, -1, -1, false, kUp, 0, 2, 2, 2},
        {"up on the first line", 2, -1, -1, false, kUp, 0, 0, 0, 0},
        {"down keeps the column", 2, -1, -1, false, kDown, 0, 7, 7, 7},
        {"down to a shorter line", 8, -1, -1, false, kDown, 0, 12, 12, 12},
        {"down past the last line", 11, -1, -1, false, kDown, 0, 12, 12, 12},
        {"shift down selects", 1, -1, -1, true, kDown, 0, 6, 1, 6},
        {"home", 7, -1, -1, false, kHome, 0, 5, 5, 5},
        {"end stops before the line break", 6, -1, -1, false, kEnd, 0, 9, 9, 9},
        {"end of the last line", 10, -1, -1, false, kEnd, 0, 12, 12, 12},
        {"ctrl home", 7, -1, -1, false, kHome, kModCtrl, 0, 0, 0},
        {"ctrl end", 1, -1, -1, false, kEnd, kModCtrl, 12, 12, 12},
        {"shift ctrl end", 1, -1, -1, true, kEnd, kModCtrl, 12, 1, 12},
        {"select all", 4, -1, -1, false, kA, kModCtrl, 12, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Kit* kit = MakeKit("abcd\nefgh\nij");
        ASSERT_EQ(kit->GetDocView()->LineTotal(), 3u);
        if (c.SelA >= 0) kit->SetSelection(uint64_t(c.SelA), uint64_t(c.SelB));
        else kit->SetCursorPos(c.Cursor, false);
        ASSERT_EQ(kit->GetCursorPos(), c.Cursor);
        if (c.Shift) kit->OnKeyDown(kShift, kModShift);
        kit->OnKeyDown(c.Key, uint8_t(c.Mods | (c.Shift ? kModShift : 0)));
        EXPECT_EQ(kit->GetCursorPos(), c.WantCursor);
        EXPECT_EQ(Selection(kit), std::make_pair(c.WantLo, c.WantHi));
        EXPECT_EQ(TextOf(kit), "abcd\nefgh\nij");
        if (c.Shift) {
            kit->OnKeyUp(kShift, 0);
            EXPECT_FALSE(kit->IsFlag(Kit::ShiftPressed));
        }
    }
}

TEST_F(EditorKitTest, VerticalMovesKeepTheColumnAndPagesFollowTheVisibleLines)
{
    // Two lines fit the view: "abcd|efgh|ijkl|mnop|qr" starts its lines at 0, 5, 10, 15 and 20.
    Kit* kit = MakeKit("abcd\nefgh\nijkl\nmnop\nqr", Kit::Selectable, 5000, 800);
    DocView* v = kit->GetDocView();
    ASSERT_EQ(v->LineTotal(), 5u);
    kit->SetCursorPos(17, false);
    EXPECT_EQ(v->CurrentFirstLine(), 2u) << "the cursor's line is brought into view";
    EXPECT_EQ(v->LastVisibleLine(), 3u);

    struct Case {
        const char* Name;
        int32_t Key;
        uint8_t Mods;
        uint64_t Want;
    };
    const Case cases[] = {
        {"ctrl page up: the first visible line", kPgUp, kModCtrl, 10},
        {"ctrl page down: the end of the last visible line", kPgDn, kModCtrl, 19},
        {"page up: one page of two lines", kPgUp, 0, 7},
        {"page down past the end", kPgDn, 0, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        kit->SetCursorPos(17, false);
        v->ScrollToLine(2);
        kit->OnKeyDown(c.Key, c.Mods);
        EXPECT_EQ(kit->GetCursorPos(), c.Want);
    }

    // A column survives a short line on the way: column 3 through "qr" and back up.
    kit->SetCursorPos(13, false);
    kit->OnKeyDown(kDown, 0);
    EXPECT_EQ(kit->GetCursorPos(), 18u);
    kit->OnKeyDown(kDown, 0);
    EXPECT_EQ(kit->GetCursorPos(), 22u);
    kit->OnKeyDown(kUp, 0);
    EXPECT_EQ(kit->GetCursorPos(), 18u);
    EXPECT_EQ(v->CurrentFirstLine(), 3u) << "a visible line does not scroll";
    kit->OnKeyDown(kUp, 0);
    kit->OnKeyDown(kUp, 0);
    EXPECT_EQ(kit->GetCursorPos(), 8u);
    EXPECT_EQ(v->CurrentFirstLine(), 1u) << "a line above the view scrolls it down";
}

TEST_F(EditorKitTest, TypedCharactersAreFilteredAndInsertedAtTheCursor)
{
    struct Case {
        const char* Name;
        const char* Text;
        uint64_t Cursor;
        int64_t SelA, SelB;
        uint16_t Flags;
        const char* Restrict; // null: none
        uint32_t Ch;
        bool Multiline;
        const char* Want;
        uint64_t WantCursor;
        bool WantMoved;
    };
    const uint16_t sel = Kit::Selectable;
    const Case cases[] = {
        {"insert", "abc", 1, -1, -1, sel, nullptr, 'x', true, "axbc", 2, true},
        {"replace the selection", "abc", 0, 0, 2, sel, nullptr, 'x', true, "xc", 1, true},
        {"overwrite", "abc", 1, -1, -1, sel | Kit::Overwrite, nullptr, 'x', true, "axc", 2, true},
        {"overwrite at the end appends", "abc", 3, -1, -1, sel | Kit::Overwrite, nullptr, 'x', true, "abcx", 4, true},
        {"read-only", "abc", 1, -1, -1, sel | Kit::ReadOnly, nullptr, 'x', true, "abc", 1, false},
        {"control character", "abc", 1, -1, -1, sel, nullptr, 7, true, "abc", 1, false},
        {"return in one line", "abc", 1, -1, -1, sel, nullptr, 13, false, "abc", 1, false},
        {"return breaks a multiline text", "abc", 1, -1, -1, sel, nullptr, 13, true, "a\nbc", 2, true},
        {"restricted to lower case: upper case goes in lowered", "abc", 1, -1, -1, sel, "a-z", 'Q', true, "aqbc", 2, true},
        {"restricted to upper case: lower case goes in raised", "ABC", 3, -1, -1, sel, "A-Z", 'q', true, "ABCQ", 4, true},
        {"no digits", "abc", 1, -1, -1, sel, "^0-9", '5', true, "abc", 1, false},
        {"anything but digits", "abc", 1, -1, -1, sel, "^0-9", '#', true, "a#bc", 2, true},
        {"escaped minus", "abc", 0, -1, -1, sel, "\\-", '-', true, "-abc", 1, true},
        {"an empty restrict admits nothing", "abc", 0, -1, -1, sel, "", 'a', true, "abc", 0, false},
        {"outside the 16-bit plane", "ab", 1, -1, -1, sel, nullptr, 0x1F600, true, "a\xF0\x9F\x98\x80" "b", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Events.Calls.clear();
        Kit* kit = MakeKit(c.Text, c.Flags, 5000, 20000,
                           uint8_t(DocView::WordWrap | (c.Multiline ? DocView::Multiline : 0)));
        if (c.SelA >= 0) kit->SetSelection(uint64_t(c.SelA), uint64_t(c.SelB));
        else kit->SetCursorPos(c.Cursor, false);
        if (c.Restrict) kit->SetRestrict(String(c.Restrict));
        EXPECT_EQ(kit->OnChar(c.Ch), c.WantMoved);
        const std::string text = TextOf(kit);
        EXPECT_EQ(text, c.Want);
        EXPECT_EQ(kit->GetCursorPos(), c.WantCursor);
        EXPECT_EQ(Events.Count("changed"), text != c.Text ? 1 : 0);
    }

    // A field at its length limit takes nothing and reports no change.
    Events.Calls.clear();
    Kit* full = MakeKit("abc");
    full->GetDocView()->LengthLimit = 3;
    full->SetCursorPos(3, false);
    EXPECT_FALSE(full->OnChar('d'));
    EXPECT_EQ(TextOf(full), "abc");
    EXPECT_EQ(Events.Count("changed"), 0);
    // Characters are ignored while a drag selects.
    Kit* dragging = MakeKit("abc");
    dragging->SetFlag(Kit::MouseCaptured, true);
    EXPECT_FALSE(dragging->OnChar('x'));
    EXPECT_EQ(TextOf(dragging), "abc");
}

TEST_F(EditorKitTest, BackspaceAndDeleteRemoveTextAndSayWhenTheyChangedIt)
{
    struct Case {
        const char* Name;
        uint64_t Cursor;
        int64_t SelA, SelB;
        bool ReadOnly;
        int32_t Key;
        const char* Want;
        uint64_t WantCursor;
        int WantChanged;
    };
    const Case cases[] = {
        {"backspace", 2, -1, -1, false, kBack, "acd", 1, 1},
        {"backspace at the start still reports a change", 0, -1, -1, false, kBack, "abcd", 0, 1},
        {"backspace removes the selection", 0, 1, 3, false, kBack, "ad", 1, 1},
        {"delete", 1, -1, -1, false, kDelete, "acd", 1, 1},
        {"delete at the end changes nothing", 4, -1, -1, false, kDelete, "abcd", 4, 0},
        {"delete removes the selection", 0, 3, 1, false, kDelete, "ad", 1, 1},
        {"read-only backspace", 2, -1, -1, true, kBack, "abcd", 2, 0},
        {"read-only delete", 2, -1, -1, true, kDelete, "abcd", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Events.Calls.clear();
        Kit* kit = MakeKit("abcd", uint16_t(Kit::Selectable | (c.ReadOnly ? Kit::ReadOnly : 0)));
        if (c.SelA >= 0) kit->SetSelection(uint64_t(c.SelA), uint64_t(c.SelB));
        else kit->SetCursorPos(c.Cursor, false);
        kit->OnKeyDown(c.Key, 0);
        EXPECT_EQ(TextOf(kit), c.Want);
        EXPECT_EQ(kit->GetCursorPos(), c.WantCursor);
        EXPECT_EQ(Selection(kit), std::make_pair(c.WantCursor, c.WantCursor));
        EXPECT_EQ(Events.Count("changed"), c.WantChanged);
    }
}

TEST_F(EditorKitTest, TheClipboardCarriesTextBetweenFieldsAndKeepsPasswordsOut)
{
    Kit* kit = MakeKit("abcd");
    kit->SetSelection(1, 3);
    EXPECT_FALSE(kit->OnKeyDown(kC, kModCtrl)) << "copy moves nothing";
    EXPECT_EQ(ClipText(), "bc");
    EXPECT_FALSE(Clipboard->ContainsRichText());
    EXPECT_EQ(Selection(kit), std::make_pair(uint64_t(1), uint64_t(3)));
    EXPECT_EQ(Clipboard->Stores, std::vector<size_t>{2}) << "the host hook sees each store";

    // Shift+Insert pastes over the selection; Ctrl+Insert copies.
    kit->SetSelection(0, 4);
    kit->OnKeyDown(kInsert, kModShift);
    EXPECT_EQ(TextOf(kit), "bc");
    EXPECT_EQ(kit->GetCursorPos(), 2u);
    kit->SetSelection(0, 1);
    kit->OnKeyDown(kInsert, kModCtrl);
    EXPECT_EQ(ClipText(), "b");

    // Cut takes the text out; a read-only field only copies.
    Events.Calls.clear();
    kit->SetSelection(0, 2);
    EXPECT_TRUE(kit->OnKeyDown(kX, kModCtrl));
    EXPECT_EQ(TextOf(kit), "");
    EXPECT_EQ(ClipText(), "bc");
    EXPECT_EQ(Events.Calls, (std::vector<std::string>{"remove 0+2", "changed"}));
    Kit* readOnly = MakeKit("xyz", Kit::Selectable | Kit::ReadOnly);
    readOnly->SetSelection(0, 2);
    readOnly->OnKeyDown(kX, kModCtrl);
    EXPECT_EQ(TextOf(readOnly), "xyz");
    EXPECT_EQ(ClipText(), "xy");
    EXPECT_EQ(readOnly->Paste(0, 0, false), -1);

    // A password field never gives its text away.
    Kit* password = MakeKit("secret", Kit::Selectable, 5000, 20000, DocView::Password);
    password->SetSelection(0, 6);
    password->OnKeyDown(kC, kModCtrl);
    password->OnKeyDown(kX, kModCtrl);
    EXPECT_EQ(ClipText(), "xy");
    EXPECT_EQ(TextOf(password), "secret");

    // A rich copy keeps its own styled text, which a rich paste puts back.
    Kit* rich = MakeKit("hello", Kit::Selectable | Kit::UseRichClipboard);
    rich->SetSelection(1, 4);
    rich->OnKeyDown(kC, kModCtrl);
    ASSERT_TRUE(Clipboard->ContainsRichText());
    EXPECT_EQ(Clipboard->GetStyledText()->GetLength(), 3u);
    EXPECT_NE(Clipboard->GetStyledText()->GetAllocator(), rich->GetDocView()->GetDocument()->GetAllocator());
    rich->SetCursorPos(5, false);
    rich->OnKeyDown(kV, kModCtrl);
    EXPECT_EQ(TextOf(rich), "helloell");
    EXPECT_EQ(rich->GetCursorPos(), 8u);
    Clipboard->SetText(u"", 0);
    EXPECT_FALSE(Clipboard->ContainsRichText());
    EXPECT_EQ(rich->Paste(0, 0, true), -1) << "an empty clipboard pastes nothing";
}

TEST_F(EditorKitTest, PastingIntoARestrictedFieldFiltersTheWholeText)
{
    struct Case {
        const char* Name;
        const char16_t* Clip;
        const char* Restrict;
        bool Refuse;
        const char* Want;
        int64_t WantPos;
    };
    const Case cases[] = {
        {"unrestricted", u"X1y", nullptr, false, "abX1y", 5},
        {"letters only: cases folded, digits dropped", u"X1y", "a-z", false, "abxy", 4},
        {"nothing admitted: the text typed before goes too", u"X1y", "0", false, "", 0},
        {"refused by the field", u"X1y", nullptr, true, "ab", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Kit* kit = MakeKit("ab");
        Clipboard->SetText(c.Clip, std::char_traits<char16_t>::length(c.Clip));
        if (c.Restrict) kit->SetRestrict(String(c.Restrict));
        Events.RefuseInsert = c.Refuse;
        kit->SetCursorPos(2, false);
        const int64_t got = kit->Paste(2, 2, false);
        Events.RefuseInsert = false;
        EXPECT_EQ(TextOf(kit), c.Want);
        EXPECT_EQ(got, c.WantPos) << "the cursor lands after what is left of the pasted text";
    }
    Kit* cleared = MakeKit("");
    cleared->SetRestrict(String("a"));
    cleared->ClearRestrict();
    EXPECT_EQ(cleared->GetRestrict(), nullptr);
    EXPECT_TRUE(cleared->OnChar('z'));
}

TEST_F(EditorKitTest, QuickClicksAtOnePointSelectAWordThenAParagraph)
{
    struct Press {
        int Col;
        uint64_t AfterMs;
        float Nudge;
        uint64_t WantLo, WantHi, WantCursor;
        bool WantDouble;
    };
    struct Case {
        const char* Name;
        std::vector<Press> Clicks;
    };
    const Case cases[] = {
        {"one click", {{2, 0, 0, 2, 2, 2, false}}},
        {"double click selects the word", {{2, 0, 0, 2, 2, 2, false}, {2, 300, 0, 0, 5, 5, true}}},
        {"triple click selects the paragraph",
         {{2, 0, 0, 2, 2, 2, false}, {2, 100, 0, 0, 5, 5, true}, {2, 100, 0, 0, 11, 11, true}}},
        {"too slow", {{2, 0, 0, 2, 2, 2, false}, {2, 301, 0, 2, 2, 2, false}}},
        {"one pixel away", {{2, 0, 0, 2, 2, 2, false}, {2, 100, 20, 2, 2, 2, false}}},
        {"a word after the space", {{8, 0, 0, 8, 8, 8, false}, {8, 50, 0, 6, 11, 11, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Kit* kit = MakeKit("hello world\nsecond line", Kit::Selectable, 10000);
        for (size_t i = 0; i < c.Clicks.size(); ++i) {
            SCOPED_TRACE(i);
            const Press& k = c.Clicks[i];
            Click(kit, k.Col, 0, k.AfterMs, k.Nudge);
            EXPECT_EQ(Selection(kit), std::make_pair(k.WantLo, k.WantHi));
            EXPECT_EQ(kit->GetCursorPos(), k.WantCursor);
            EXPECT_EQ(kit->IsFlag(Kit::DoubleClicked), k.WantDouble);
            EXPECT_FALSE(kit->IsFlag(Kit::MouseCaptured));
        }
    }
}

TEST_F(EditorKitTest, ADragSelectsAndKeepsSelectingBeyondTheView)
{
    Kit* kit = MakeKit("abcd\nefgh\nijkl\nmnop", Kit::Selectable, 5000, 800);
    DocView* v = kit->GetDocView();
    const float x0 = v->Lines.ViewRect.x1, y0 = v->Lines.ViewRect.y1;
    kit->OnMouseDown(x0 + 220, y0 + 100, 1);
    EXPECT_TRUE(kit->IsFlag(Kit::MouseCaptured));
    kit->OnMouseMove(x0 + 620, y0 + 500);
    EXPECT_EQ(Selection(kit), std::make_pair(uint64_t(1), uint64_t(8)));
    EXPECT_EQ(kit->GetCursorPos(), 8u);
    // Below the view the drag takes the line under the mouse, then each advance the next one.
    kit->OnMouseMove(x0 + 620, y0 + 900);
    EXPECT_EQ(kit->GetCursorPos(), 13u);
    EXPECT_EQ(v->CurrentFirstLine(), 1u);
    kit->Advance(0.1);
    EXPECT_EQ(kit->GetCursorPos(), 18u);
    EXPECT_EQ(v->CurrentFirstLine(), 2u);
    kit->Advance(0.2);
    EXPECT_EQ(kit->GetCursorPos(), 18u) << "no line below the last";
    EXPECT_EQ(Selection(kit), std::make_pair(uint64_t(1), uint64_t(18)));
    kit->OnMouseUp(1);
    EXPECT_FALSE(kit->IsFlag(Kit::MouseCaptured));
    kit->OnMouseMove(x0 + 20, y0 + 100);
    EXPECT_EQ(kit->GetCursorPos(), 18u) << "without the button the mouse selects nothing";
    // Other buttons do nothing; a field that is not selectable only places the cursor.
    kit->OnMouseDown(x0 + 20, y0 + 100, 2);
    EXPECT_EQ(kit->GetCursorPos(), 18u);
    Kit* plain = MakeKit("abcd", 0);
    plain->OnMouseDown(plain->GetDocView()->Lines.ViewRect.x1 + 420, y0 + 100, 1);
    EXPECT_EQ(plain->GetCursorPos(), 2u);
    EXPECT_FALSE(plain->IsFlag(Kit::MouseCaptured));
}

TEST_F(EditorKitTest, TheCaretBlinksOnlyInAFocusedEditableField)
{
    Kit* kit = MakeKit("abcd");
    kit->SetCursorPos(2, false);
    EXPECT_FALSE(Caret(kit)) << "not drawn without the focus";
    kit->OnSetFocus();
    const Render::RectF& view = kit->GetDocView()->Lines.ViewRect;
    auto caret = Caret(kit);
    ASSERT_TRUE(caret);
    EXPECT_FLOAT_EQ(caret->x1, view.x1 + 400);
    EXPECT_FLOAT_EQ(caret->x2 - caret->x1, 20);
    EXPECT_FLOAT_EQ(caret->y1, view.y1);
    EXPECT_FLOAT_EQ(caret->y2, view.y1 + 400);

    Events.Calls.clear();
    kit->Advance(0.4);
    EXPECT_TRUE(Caret(kit));
    kit->Advance(0.6);
    EXPECT_FALSE(Caret(kit));
    kit->Advance(1.2);
    EXPECT_TRUE(Caret(kit));
    EXPECT_EQ(Events.Calls, (std::vector<std::string>{"blink off", "blink on"}));
    // A held blink skips one toggle.
    kit->ResetBlink(true, true);
    kit->Advance(1.8);
    EXPECT_TRUE(Caret(kit));
    EXPECT_FALSE(kit->IsFlag(Kit::CursorBlinkHold));
    kit->Advance(2.4);
    EXPECT_FALSE(Caret(kit));
    // Moving the cursor shows it at once.
    kit->OnKeyDown(kLeft, 0);
    caret = Caret(kit);
    ASSERT_TRUE(caret);
    EXPECT_FLOAT_EQ(caret->x1, view.x1 + 200);

    Kit* readOnly = MakeKit("abcd", Kit::Selectable | Kit::ReadOnly);
    readOnly->OnSetFocus();
    readOnly->Advance(0.6);
    EXPECT_FALSE(readOnly->IsFlag(Kit::CursorVisible));
    EXPECT_FALSE(Caret(readOnly)) << "no caret in a read-only field";

    // Focus colours the selection; losing it greys it and ends selection mode.
    kit->OnKeyDown(kShift, kModShift);
    kit->OnKillFocus();
    EXPECT_EQ(kit->GetDocView()->SelectionMark()->Style.BackgroundColor, 0xFF808080u);
    EXPECT_FALSE(kit->IsFlag(Kit::ShiftPressed));
    EXPECT_FALSE(Caret(kit));
    kit->OnSetFocus();
    EXPECT_EQ(kit->GetDocView()->SelectionMark()->Style.BackgroundColor, 0xFF000000u);
}

TEST_F(EditorKitTest, TheCursorScrollsIntoViewAndFollowsDocumentChanges)
{
    // A one-line view five characters wide over twenty characters.
    Kit* kit = MakeKit("abcdefghijklmnopqrst", Kit::Selectable, 1000, 400, 0);
    DocView* v = kit->GetDocView();
    kit->OnSetFocus();
    kit->OnKeyDown(kEnd, kModCtrl);
    EXPECT_EQ(kit->GetCursorPos(), 20u);
    EXPECT_GT(v->CurrentHScroll(), 0u);
    auto caret = Caret(kit);
    ASSERT_TRUE(caret) << "the caret is inside the view after the scroll";
    EXPECT_LE(caret->x2, v->Lines.ViewRect.x2);
    kit->OnKeyDown(kHome, kModCtrl);
    EXPECT_EQ(v->CurrentHScroll(), 0u);
    ASSERT_TRUE(Caret(kit));

    // A replaced text puts the cursor at its start; a shortened one pulls it back to the end.
    kit->SetCursorPos(15, false);
    kit->OnDocumentChanged(0x100);
    EXPECT_EQ(kit->GetCursorPos(), 0u);
    kit->SetCursorPos(15, false);
    v->SetPlainText("abc");
    kit->OnDocumentChanged(0);
    EXPECT_EQ(kit->GetCursorPos(), 3u);
    kit->SetCursorPos(99, false);
    EXPECT_EQ(kit->GetCursorPos(), 3u) << "positions are limited to the text";
}
