#include "sdk/core/QelLogMsg.h"

#include "sdk/core/QelStringTable.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelNameMap.h"
#include "sdk/object/QelStatus.h"

#include <cstring>

namespace {

// Class name -> label (char* from QelStrDup). Emptied by the class registry; the holder frees
// whatever is still there at exit.
struct LabelTable {
    QelNameMap map{20};
    LabelTable() { map.caseSensitive = true; }
    ~LabelTable()
    {
        for (int i = 0; i < map.GetCount(); ++i) QelFree(map.GetAt(i));
        map.Clear();
    }
};

LabelTable& Labels()
{
    static LabelTable table;
    return table;
}

QelLogMsg* Make(const char* messageClass, const char* text, const char* id)
{
    QelLogMsg* message = QelLogMsg::Create(messageClass);
    if (message) {
        message->AddArgument(kQelLogMsgRawMessageArgument, text);
        message->AddArgument(kQelLogMsgIdArgument, id);
    }
    return message;
}

// The translation of key when the table has one, else the key.
QelString Translate(const QelStringTable* table, const char* key)
{
    if (!table) return QelString(key);
    return QelString(QelStringTable::Translate(table, key, nullptr));
}

// Bounded writer for FormatMessage: every byte takes one place; once the places run out the
// output is cut.
struct Output {
    char* buffer;
    int room;
    int used = 0;
    bool cut = false;
    bool Put(char c)
    {
        if (used >= room) {
            cut = true;
            return false;
        }
        buffer[used++] = c;
        return true;
    }
    bool Put(const char* text, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (!Put(text[i])) return false;
        return true;
    }
};

} // namespace

QelLogMsg* QelLogMsg::Create(const char* messageClass) { return QelNew<QelLogMsg>(messageClass); }

QelLogMsg* QelLogMsg::CreateDebug(const char* text, const char* id) { return Make("QelLogMsg:Debug", text, id); }
QelLogMsg* QelLogMsg::CreateInfo(const char* text, const char* id) { return Make("QelLogMsg:Info", text, id); }
QelLogMsg* QelLogMsg::CreateWarning(const char* text, const char* id) { return Make("QelLogMsg:Warning", text, id); }
QelLogMsg* QelLogMsg::CreateFatal(const char* text, const char* id) { return Make("QelLogMsg:Fatal", text, id); }
QelLogMsg* QelLogMsg::CreateError(const char* text, const char* id) { return Make("QelLogMsg:Error", text, id); }
QelLogMsg* QelLogMsg::CreateError(const QelStatus& status, const char* id)
{
    // The text may carry outside data (file names).
    return Make("QelLogMsg:Error", EscapeText(status.GetErrorString()).Buffer(), id);
}

QelString QelLogMsg::EscapeText(const char* text)
{
    QelString escaped;
    const char* run = text ? text : "";
    for (const char* brace; (brace = std::strchr(run, '{')) != nullptr; run = brace + 1) {
        escaped.Append(run, size_t(brace - run));
        escaped += "\\{";
    }
    escaped += run;
    return escaped;
}
QelLogMsg* QelLogMsg::CreateProgress(const char* text, double, const char* id)
{
    return Make("QelLogMsg:Progress", text, id);
}
QelLogMsg* QelLogMsg::CreateBeginOp(const char* text, const char* id) { return Make("QelLogMsg:BeginOp", text, id); }
QelLogMsg* QelLogMsg::CreateEndOp(const char* text, const char* id) { return Make("QelLogMsg:EndOp", text, id); }
QelLogMsg* QelLogMsg::CreateJournal(const char* text, const char* id) { return Make("QelLogMsg:Journal", text, id); }
QelLogMsg* QelLogMsg::CreateInvalidImages(const char* text, const char* id)
{
    return Make("QelLogMsg:InvalidImages", text, id);
}
QelLogMsg* QelLogMsg::CreateOOPRendererCrash(const char* text, const char* id)
{
    return Make("QelLogMsg:QelOOPRendererCrash", text, id);
}
QelLogMsg* QelLogMsg::CreateInsufficientDisk(const char* text, const char* id)
{
    return Make("QelLogMsg:InsufficientDisk", text, id);
}
QelLogMsg* QelLogMsg::CreateInsufficientMemory(const char* text, const char* id)
{
    return Make("QelLogMsg:InsufficientMemory", text, id);
}
QelLogMsg* QelLogMsg::CreatePluginError(const char* text, int, const char* id)
{
    return Make("QelLogMsg:PluginError", text, id);
}

QelLogMsg::QelLogMsg(const char* messageClass)
    : QelMessage(messageClass)
{
}

const char* QelLogMsg::GetTypeName() const { return "QelLogMsg"; }

bool QelLogMsg::FormatMessage(char* buffer, int size, const QelStringTable* table) const
{
    return FormatArguments(*this, buffer, size, table);
}

QelString QelLogMsg::GetLabel() const { return LabelOf(*this); }

bool QelLogMsg::FormatArguments(const QelMessage& message, char* buffer, int size, const QelStringTable* table)
{
    if (!buffer || size <= 0) return false;
    QelString pattern;
    if (!message.GetArgument(kQelLogMsgRawMessageArgument, pattern) || pattern.IsEmpty()) return false;

    if (table) {
        QelString id;
        message.GetArgument(kQelLogMsgIdArgument, id);
        pattern = QelStringTable::Has(table, id) ? Translate(table, id) : Translate(table, pattern);
    }

    // Values are data: they are copied as bytes, never read as a template themselves.
    Output out{buffer, size - 1};
    const char* p = pattern.Buffer();
    while (*p && !out.cut) {
        if (p[0] == '\\' && p[1] == '{') {
            out.Put('{');
            p += 2;
            continue;
        }
        const char* close = p[0] == '{' ? std::strchr(p + 1, '}') : nullptr;
        if (!close) {
            out.Put(*p++);
            continue;
        }
        const QelString name(p + 1, size_t(close - p - 1));
        QelString value;
        if (!name.IsEmpty() && message.GetArgument(name, value)) {
            if (table) value = Translate(table, value);
            out.Put(value.Buffer(), value.Length());
        } else {
            out.Put(p, size_t(close - p + 1));
        }
        p = close + 1;
    }
    buffer[out.used] = '\0';
    return !out.cut;
}

QelString QelLogMsg::LabelOf(const QelMessage& message)
{
    QelString messageClass;
    message.GetArgument(kQelMessageClassArgument, messageClass);
    const char* label = static_cast<const char*>(Labels().map.Find(messageClass));
    return QelString(label ? label : "LOG");
}

void QelLogMsg::SetLabel(const char* messageClass, const char* label)
{
    if (!messageClass) return;
    char* copy = QelStrDup(label ? label : "");
    if (!copy) return;
    QelNameMap& map = Labels().map;
    int index = -1;
    if (map.Find(messageClass, &index)) {
        void*& slot = map.ValueAt(index);
        QelFree(slot);
        slot = copy;
    } else if (!map.Add(messageClass, copy)) {
        QelFree(copy);
    }
}

void QelLogMsg::RemoveLabel(const char* messageClass)
{
    if (!messageClass) return;
    QelNameMap& map = Labels().map;
    int index = -1;
    if (void* label = map.Find(messageClass, &index)) {
        map.RemoveAt(index);
        QelFree(label);
    }
}

void QelLogMsg::RegisterStandardLabels()
{
    for (const QelLogMsgLabel& entry : kQelLogMsgLabels) SetLabel(entry.messageClass, entry.label);
}

void QelLogMsg::UnregisterStandardLabels()
{
    for (const QelLogMsgLabel& entry : kQelLogMsgLabels) RemoveLabel(entry.messageClass);
}
