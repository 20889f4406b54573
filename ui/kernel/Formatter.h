// The formatters of the message formatter (MsgFormat): each renders one argument after parsing
// the option text of its slot (':'-separated tokens). The integer and floating-point formatters
// also work on their own: construct, set options, Convert, then read GetResult. Numbers are
// rendered without the process locale. Unrecognised options are ignored.
#pragma once

#include "ui/kernel/HashSet.h"
#include "ui/kernel/String.h"
#include "ui/kernel/StringDataPtr.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium {

class MsgFormat;

class FmtResource {
public:
    struct ResourceInfo {
        uint32_t Kind = 0;
        const void* pData = nullptr;
    };

    virtual ~FmtResource() = default;
    // Writes an empty descriptor; 0.
    virtual unsigned GetResourceInfo(ResourceInfo* info) const;
};

class Formatter : public FmtResource {
public:
    // Bits of GetRequirements: the neighbouring texts a formatter needs before it converts.
    enum : unsigned { Req_PrevStr = 1, Req_PrevStrSubst = 2, Req_NextStr = 4, Req_Parent = 8 };
    // How the related argument of Req_Parent is found.
    enum : int { Parent_None = 0, Parent_Before = 1, Parent_After = 2, Parent_Nth = 3 };

    explicit Formatter(MsgFormat* format = nullptr) : pMsgFormat(format) {}

    virtual void Parse(const StringDataPtr& options) {}
    virtual void Convert() = 0;
    virtual StringDataPtr GetResult() const = 0;
    virtual size_t GetSize() const = 0;
    virtual unsigned GetRequirements() const { return 0; }
    virtual void SetPrevStr(const StringDataPtr& text) {}
    virtual StringDataPtr GetPrevStr() const { return StringDataPtr(); }
    virtual void SetNextStr(const StringDataPtr& text) {}
    virtual StringDataPtr GetNextStr() const { return StringDataPtr(); }
    virtual int GetParentRef() const { return Parent_None; }
    virtual unsigned GetParentPos() const { return 0; }
    virtual void SetParent(Formatter& parent) {}

    bool IsConverted() const { return Converted; }

protected:
    MsgFormat* pMsgFormat;
    bool Converted = false;
};

// Cuts option texts into ':'-separated tokens.
class OptionTokens {
public:
    explicit OptionTokens(const StringDataPtr& options) : pAt(options.pStr), pEnd(options.pStr + options.Size) {}
    // The next token (possibly empty); false when the text is used up.
    bool Next(StringDataPtr* token);
    // The rest of the text after the tokens taken so far (empty once they are used up).
    StringDataPtr Rest() const { return Done ? StringDataPtr(pEnd, 0) : StringDataPtr(pAt, size_t(pEnd - pAt)); }

private:
    const char* pAt;
    const char* pEnd;
    bool Done = false;
};

// Number options shared by the integer and floating-point formatters.
class NumericBase {
public:
    enum : uint8_t { Flag_Uppercase = 1, Flag_Blank = 2, Flag_LeftAlign = 4, Flag_Alternate = 8 };

    unsigned GetPrecision() const { return PrecisionWidth & 31; }
    unsigned GetWidth() const { return (PrecisionWidth >> 5) & 31; }
    void SetPrecision(unsigned p) { PrecisionWidth = (PrecisionWidth & ~31u) | (p & 31); }
    void SetWidth(unsigned w) { PrecisionWidth = (PrecisionWidth & ~(31u << 5)) | ((w & 31) << 5); }
    char GetPadChar() const { return char(PadChar & 0x7F); }
    void SetPadChar(char c) { PadChar = uint8_t(c & 0x7F); }
    char GetSeparatorChar() const { return char(SepAndSign & 0x7F); }
    void SetSeparatorChar(char c) { SepAndSign = uint8_t((SepAndSign & 0x80) | (c & 0x7F)); }
    bool GetShowSign() const { return (SepAndSign & 0x80) != 0; }
    void SetShowSign(bool on) { SepAndSign = uint8_t(on ? SepAndSign | 0x80 : SepAndSign & 0x7F); }
    bool HasFlag(uint8_t flag) const { return (Flags & flag) != 0; }
    void SetFlag(uint8_t flag, bool on) { Flags = uint8_t(on ? Flags | flag : Flags & ~flag); }

    // Applies one number-option token: ' ' '#' '+' '-' '0' flags, ".p" precision, "w" or "w.p".
    void ReadNumberOptions(const StringDataPtr& token);
    // "sep": the separator is the first character of the next token.
    void ReadSeparator(OptionTokens& tokens);

protected:
    NumericBase(unsigned precision, unsigned width);

    uint32_t PrecisionWidth = 0;
    uint8_t PadChar = ' ';
    uint8_t SepAndSign = 0;
    uint8_t Flags = Flag_Uppercase;
    const char* pCur = nullptr;
};

class StrFormatter : public Formatter {
public:
    StrFormatter(MsgFormat* format, const String& text);
    StrFormatter(MsgFormat* format, const StringDataPtr& text);
    StrFormatter(MsgFormat* format, const char* text);

    void Convert() override { Converted = true; }
    StringDataPtr GetResult() const override { return StringDataPtr(pText, Size); }
    size_t GetSize() const override { return Size; }

private:
    const char* pText;
    size_t Size;
};

class BoolFormatter : public Formatter {
public:
    BoolFormatter(MsgFormat* format, bool value);

    // "sw:<true text>:<false text>" sets custom texts.
    void Parse(const StringDataPtr& options) override;
    void Convert() override;
    StringDataPtr GetResult() const override { return StringDataPtr(pResult, ResultSize); }
    size_t GetSize() const override { return ResultSize; }

private:
    bool Value;
    bool CustomTexts = false;
    StringDataPtr TrueText, FalseText;
    const char* pResult = nullptr;
    size_t ResultSize = 0;
};

class LongFormatter : public Formatter, public String::InitStruct, public NumericBase {
public:
    LongFormatter(int32_t value);
    LongFormatter(uint32_t value);
    LongFormatter(int64_t value);
    LongFormatter(MsgFormat* format, int32_t value);
    LongFormatter(MsgFormat* format, uint32_t value);
    LongFormatter(MsgFormat* format, int64_t value);

    void SetBase(unsigned base) { Base = uint8_t(base & 31); }
    unsigned GetBase() const { return Base; }

    // Tokens: number options, "base:<n>", "o", "x", "X" (each followed by number options), "sw"
    // (a switch over the value takes the slot), "sep:<c>"; an empty token ends the options.
    void Parse(const StringDataPtr& options) override;
    void Convert() override;
    StringDataPtr GetResult() const override;
    size_t GetSize() const override;
    // Copies the converted text (only after Convert).
    void InitString(char* buffer, size_t size) const override;

    static constexpr int BufferSize = 28;

private:
    enum : uint8_t { Kind_Signed = 1, Kind_64 = 2 };

    uint8_t Base = 10;
    uint8_t KindFlags;
    int64_t Value;
    char Buffer[BufferSize + 1];
};

class DoubleFormatter : public Formatter, public String::InitStruct, public NumericBase {
public:
    enum PresentationKind : uint8_t { Kind_Fixed = 0, Kind_Exponent = 1, Kind_General = 2 };

    explicit DoubleFormatter(double value);
    DoubleFormatter(MsgFormat* format, double value);

    void SetKind(PresentationKind kind) { Kind = kind; }

    // Tokens: number options, "e"/"E", "f", "g"/"G" (each followed by number options), "sw" (a
    // switch over the value rounded half away from zero), "sep:<c>" (read, not applied).
    void Parse(const StringDataPtr& options) override;
    void Convert() override;
    StringDataPtr GetResult() const override { return StringDataPtr(Buffer, ResultLength); }
    size_t GetSize() const override { return ResultLength; }
    void InitString(char* buffer, size_t size) const override;

    static constexpr int BufferSize = 347;

private:
    PresentationKind Kind = Kind_Fixed;
    double Value;
    size_t ResultLength = 0;
    char Buffer[BufferSize + 1];
};

class SwitchFormatter : public Formatter {
public:
    SwitchFormatter(MsgFormat* format, int32_t key);

    // Pairs of a key (decimal digits) and its text, then an optional default text: the first
    // token that does not start with a digit; an empty token ends the list and is the default.
    void Parse(const StringDataPtr& options) override;
    void Convert() override;
    StringDataPtr GetResult() const override { return Result; }
    size_t GetSize() const override { return Result.Size; }

    struct Case {
        int32_t Key;
        StringDataPtr Text;
        bool operator==(const Case& other) const { return Key == other.Key; }
        bool operator==(int32_t key) const { return Key == key; }
    };
    // h = h * 65599 + byte over the key's four bytes from the most significant, from 5381.
    struct CaseHash {
        uint64_t operator()(int32_t key) const;
        uint64_t operator()(const Case& c) const { return (*this)(c.Key); }
    };

private:
    int32_t Key;
    HashSet<Case, CaseHash> Cases;
    StringDataPtr Result;
    StringDataPtr Default;
};

// A named slot: the text of a named resource. Without a locale provider it renders nothing.
class ResourceFormatter : public Formatter {
public:
    explicit ResourceFormatter(MsgFormat* format) : Formatter(format) {}

    void Parse(const StringDataPtr& options) override { Name = options; }
    void Convert() override { Converted = true; }
    StringDataPtr GetResult() const override { return StringDataPtr(); }
    size_t GetSize() const override { return 0; }

private:
    StringDataPtr Name;
};

} // namespace Vantorium
