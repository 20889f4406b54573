// Translator: a movie state a host sets to localise the text of text fields as it is set, and,
// when it says so, to choose where lines break (languages written without spaces).
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/String.h"
#include "ui/player/StateBag.h"

#include <cstdint>

namespace Vantorium::Render::Text {
struct LineBreakQuery;
}

namespace Vantorium::Wqo {

class Translator : public State {
public:
    enum Capability : uint32_t {
        Cap_ReceiveHtml = 0x1,         // takes HTML as it is; else the plain text of it
        Cap_StripTrailingNewLines = 0x2,
    };
    enum RequestFlags : uint32_t { Request_Html = 0x4 };
    enum ResultFlags : uint32_t { Result_Translated = 0x1, Result_Html = 0x2 };

    struct Request {
        String Key;                        // the field's instance name; empty for a made-up name
        const char16_t* Text = nullptr;    // Length units, zero-terminated
        size_t Length = 0;
        uint32_t Flags = 0;
    };
    struct Result {
        ArrayData<char16_t> Text;          // without a terminating zero
        uint32_t Flags = 0;
        void SetText(const char16_t* text, size_t length)
        {
            Text.Resize(length);
            for (size_t i = 0; i < length && i < Text.GetSize(); ++i) Text[i] = text[i];
        }
    };

    explicit Translator(uint32_t capabilities = 0, bool wordWrapping = false)
        : State(StateBag::State_Translator), Capabilities(capabilities), WordWrapping(wordWrapping)
    {
    }

    uint32_t GetCapabilities() const { return Capabilities; }
    bool HandlesWordWrapping() const { return WordWrapping; }

    // Leaves the result's flags clear to keep the text as it is.
    virtual void Translate(const Request& request, Result* result)
    {
        (void)request;
        (void)result;
    }
    // Lengths in pixels. True when the break (ProposedBreak, UseHyphen) was chosen here.
    virtual bool OnWordWrapping(Render::Text::LineBreakQuery* query)
    {
        (void)query;
        return false;
    }

private:
    uint32_t Capabilities;
    bool WordWrapping;
};

} // namespace Vantorium::Wqo
