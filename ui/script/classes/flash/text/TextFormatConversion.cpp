#include "ui/script/classes/flash/text/TextFormatConversion.h"

#include "ui/render/text/ParagraphFormat.h"
#include "ui/render/text/TextFormat.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/flash/text/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vantorium::Wqo {

namespace TextFormatConversionDetail {


bool ClampedInt(const ScriptValue& v, int32_t low, int32_t high, int32_t& out)
{
    if (!v.ToInt32(out)) return false;
    out = std::clamp(out, low, high);
    return true;
}

// A double truncated toward zero into an int32 (NaN gives 0, out-of-range values saturate).
int32_t TruncatedInt(double d)
{
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return int32_t(d);
}

void AssignEngineText(ScriptVM& vm, ScriptValue& out, const char* text, size_t size)
{
    ASStringNode* node = vm.GetStringManager().CreateStringNode(text, size);
    if (!node) return out.SetNull();
    out.AssignStringNode(node);
    node->Release();
}

} // namespace TextFormatConversionDetail

bool ScriptToEngineFormats(ScriptVM& vm, const instance::TextFormat& in, Render::Text::TextFormat& text,
                           Render::Text::ParagraphFormat& para)
{
    namespace T = Render::Text;
    using Field = instance::TextFormat::Field;
    using namespace TextFormatConversionDetail;
    const ScriptValue* v = in.Values;
    int32_t n = 0;
    if (in.IsSet(Field::Align)) {
        ASString s(vm.GetStringManager());
        if (!v[Field::Align].ToString(s)) return false;
        static constexpr const char* Names[] = {"left", "right", "justify", "center"};
        for (unsigned i = 0; i < 4; ++i)
            if (s.GetSize() == std::strlen(Names[i]) && std::memcmp(s.ToCStr(), Names[i], s.GetSize()) == 0)
                para.SetAlignment(T::ParagraphAlignment(i));
    }
    if (in.IsSet(Field::BlockIndent)) {
        if (!ClampedInt(v[Field::BlockIndent], 0, 720, n)) return false;
        para.SetBlockIndent(uint16_t(n));
    }
    if (in.IsSet(Field::Bold)) text.SetBold(v[Field::Bold].ToBoolean());
    if (in.IsSet(Field::Bullet)) para.SetBullet(v[Field::Bullet].ToBoolean());
    if (in.IsSet(Field::Color)) {
        uint32_t rgb = 0;
        if (!v[Field::Color].ToUInt32(rgb)) return false;
        text.SetColor(rgb);
    }
    if (in.IsSet(Field::Font)) {
        ASString s(vm.GetStringManager());
        if (!v[Field::Font].ToString(s)) return false;
        text.SetFontName(s.ToCStr(), intptr_t(s.GetSize()));
    }
    if (in.IsSet(Field::Indent)) {
        if (!ClampedInt(v[Field::Indent], -720, 720, n)) return false;
        para.SetIndent(int16_t(n));
    }
    if (in.IsSet(Field::Italic)) text.SetItalic(v[Field::Italic].ToBoolean());
    if (in.IsSet(Field::Kerning)) text.SetKerning(v[Field::Kerning].ToBoolean());
    if (in.IsSet(Field::Leading)) {
        if (!ClampedInt(v[Field::Leading], -720, 720, n)) return false;
        para.SetLeading(int16_t(n));
    }
    if (in.IsSet(Field::LeftMargin)) {
        if (!ClampedInt(v[Field::LeftMargin], 0, 720, n)) return false;
        para.SetLeftMargin(uint16_t(n));
    }
    if (in.IsSet(Field::LetterSpacing)) {
        double d = 0;
        if (!v[Field::LetterSpacing].ToNumber(d)) return false;
        if (std::isnan(d)) d = 0;
        d = std::clamp(d, -720.0, 720.0);
        text.SetLetterSpacing(int16_t(float(d) * 20.0f));
    }
    if (in.IsSet(Field::RightMargin)) {
        if (!ClampedInt(v[Field::RightMargin], 0, 720, n)) return false;
        para.SetRightMargin(uint16_t(n));
    }
    if (in.IsSet(Field::Size)) {
        if (!v[Field::Size].ToInt32(n)) return false;
        if (n >= 0) {
            text.FontSize = uint16_t(n >= 128 ? 2540 : n * 20);
            text.PresentMask |= T::FontSizeSet;
        }
    }
    if (auto* list = dynamic_cast<instance::Array*>(in.TabStops.Get())) {
        const uint32_t count = std::min<uint32_t>(list->GetLength(), MaxScriptTabStops);
        para.SetTabStopCount(count);
        for (uint32_t i = 0; i < count; ++i) {
            double d = 0;
            if (!list->At(i).ToNumber(d)) return false;
            para.SetTabStop(i, uint32_t(TruncatedInt(d)));
        }
        para.Flags |= T::TabStopsSet;
    }
    if (in.IsSet(Field::Underline)) text.SetUnderline(v[Field::Underline].ToBoolean());
    if (in.IsSet(Field::Url)) {
        ASString s(vm.GetStringManager());
        if (!v[Field::Url].ToString(s)) return false;
        text.SetUrl(s.ToCStr(), intptr_t(s.GetSize()));
    }
    return true;
}

void EngineToScriptFormats(ScriptVM& vm, const Render::Text::TextFormat& text,
                           const Render::Text::ParagraphFormat& para, instance::TextFormat& out)
{
    namespace T = Render::Text;
    using Field = instance::TextFormat::Field;
    using namespace TextFormatConversionDetail;
    ScriptValue* v = out.Values;
    for (unsigned i = 0; i < instance::TextFormat::FieldCount; ++i) v[i].SetNull();
    out.TabStops.SetPtr(nullptr);

    if (para.IsSet(T::AlignmentSet)) {
        static constexpr const char* Names[] = {"left", "right", "justify", "center"};
        const char* name = Names[unsigned(para.GetAlignment()) & 3];
        AssignEngineText(vm, v[Field::Align], name, std::strlen(name));
    }
    if (para.IsSet(T::BlockIndentSet)) v[Field::BlockIndent].SetUInt32(para.BlockIndent);
    if (text.IsSet(T::BoldSet)) v[Field::Bold].SetBool(text.IsBold());
    if (text.IsSet(T::ItalicSet)) v[Field::Italic].SetBool(text.IsItalic());
    if (text.IsSet(T::UnderlineSet)) v[Field::Underline].SetBool(text.IsUnderline());
    if (text.IsSet(T::KerningSet)) v[Field::Kerning].SetBool(text.IsKerning());
    if (para.IsSet(T::BulletSet)) v[Field::Bullet].SetBool(para.IsBullet());
    if (text.IsSet(T::ColorSet)) v[Field::Color].SetNumber(double(text.Color & 0xFFFFFFu));
    if (text.IsSet(T::FontNameSet)) {
        const String& name = text.GetFontName();
        AssignEngineText(vm, v[Field::Font], name.ToCStr(), name.GetSize());
    }
    if (para.IsSet(T::IndentSet)) v[Field::Indent].SetNumber(para.Indent);
    if (para.IsSet(T::LeadingSet)) v[Field::Leading].SetNumber(para.Leading);
    if (para.IsSet(T::LeftMarginSet)) v[Field::LeftMargin].SetNumber(para.LeftMargin);
    if (para.IsSet(T::RightMarginSet)) v[Field::RightMargin].SetNumber(para.RightMargin);
    if (text.IsSet(T::LetterSpacingSet)) v[Field::LetterSpacing].SetNumber(double(text.LetterSpacing / 20));
    if (text.IsSet(T::FontSizeSet)) v[Field::Size].SetNumber(double(float(text.FontSize) * 0.05f));
    if (para.IsSet(T::TabStopsSet)) {
        if (ScriptObject* made = vm.MakeArray()) {
            auto* list = static_cast<instance::Array*>(made);
            uint32_t count = 0;
            if (const uint32_t* stops = para.GetTabStops(&count))
                for (uint32_t i = 0; i < count; ++i) {
                    ScriptValue stop;
                    stop.SetNumber(double(stops[i]));
                    list->Append(stop);
                }
            out.TabStops.SetPtr(made);
            made->Release();
        }
    }
    if (text.HasUrl()) AssignEngineText(vm, v[Field::Url], text.Url.ToCStr(), text.Url.GetSize());
}

} // namespace Vantorium::Wqo
