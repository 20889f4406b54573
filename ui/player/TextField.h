// TextField: an instance of a dynamic or input text field. Its document view holds the styled text,
// formats it in the field's view rectangle and draws it through a text node. The definition's font,
// size, colour and paragraph layout become the document's default formats.
#pragma once

#include "ui/kernel/String.h"
#include "ui/player/InteractiveObject.h"
#include "ui/player/TextFieldDef.h"

namespace Vantorium::Render::Text {
class Allocator;
class DocView;
class TextFormat;
class ParagraphFormat;
} // namespace Vantorium::Render::Text

namespace Vantorium::Wqo {

class FontManager;

class TextField : public InteractiveObject {
public:
    enum FieldFlags : uint32_t {
        Flag_Html = 0x00002,
        Flag_Password = 0x00004,
        Flag_WheelScrolls = 0x00080,
        Flag_StoredHtml = 0x01000,
        Flag_NeedsRefresh = 0x10000,
    };

    TextField(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id, TextFieldDef* def);
    ~TextField() override;

    ObjectType GetObjectType() const override { return Type_TextField; }
    CharacterDef* GetCharacterDef() const override { return pDef.Get(); }
    Render::RectF GetBounds(const Render::Matrix2x4& m) const override;
    bool PointTestLocal(float x, float y, bool testShape) const override;
    void OnPlaced() override;

    // Stores the text and puts it in the document, as HTML when html is set; false when nothing changed.
    bool SetTextValue(const char* utf8, bool html);
    // The definition's font, size, colour, alignment and margins.
    void SetDefaultFormats(Render::Text::TextFormat* text, Render::Text::ParagraphFormat* para);

    Render::Text::DocView* GetDocView() const { return pView; }
    uint32_t GetFieldFlags() const { return Flags; }
    const String& GetStoredText() const { return Text; }

protected:
    Render::TreeNode* CreateRenderNode(Render::ContextImpl* context) override;

private:
    void Refresh();

    Ptr<TextFieldDef> pDef;
    Ptr<FontManager> pFonts;
    Render::Text::Allocator* pAllocator = nullptr;
    Render::Text::DocView* pView = nullptr;
    uint32_t Flags = 0;
    String Text;
};

} // namespace Vantorium::Wqo
