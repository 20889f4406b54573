// EditorKitBase: the editing behaviour a document view's owner plugs in (the text field's editor
// kit). The view asks it whether the text is read-only, tells it when a paragraph's formatting
// starts, lets it map paragraph start positions and lets it add its own records (the caret) to a
// layout.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium::Render::Text {

class TextLayoutWriter;
class DocView;
struct Paragraph;

class EditorKitBase : public RefCountBase<EditorKitBase, 74> {
public:
    virtual void AddRecords(TextLayoutWriter* writer) { (void)writer; }
    virtual bool IsReadOnly() const = 0;
    virtual void ParagraphFormatStarts(DocView*, const Paragraph*) {}
    virtual uint64_t MapParagraphStart(uint64_t position, const Paragraph*, uint32_t lineIndex)
    {
        (void)lineIndex;
        return position;
    }
    virtual int HighlighterValue() const { return 0; }
};

} // namespace Vantorium::Render::Text
