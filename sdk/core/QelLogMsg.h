// Log messages: a class such as "QelLogMsg:Warning", a text template with "{name}" placeholders
// filled from the message's arguments, and an optional identifier for translation.
// Labels ("WARNING", ...) come from one process-wide table filled when the SDK's classes are
// registered; a class without an entry is labelled "LOG". The table is not locked.
#pragma once

#include "sdk/core/QelMessage.h"
#include "sdk/core/QelString.h"

class QelStatus;
class QelStringTable;

inline constexpr const char* kQelLogMsgRawMessageArgument = "QelLogMsgRawMessage";
inline constexpr const char* kQelLogMsgIdArgument = "QelLogMsgID";

class QelLogMsg : public QelMessage {
public:
    // Any class; only "QelMessageClass" is set.
    static QelLogMsg* Create(const char* messageClass);

    // Each factory sets the class, the template and the identifier (null stored as empty text).
    static QelLogMsg* CreateDebug(const char* text, const char* id);
    static QelLogMsg* CreateInfo(const char* text, const char* id);
    static QelLogMsg* CreateWarning(const char* text, const char* id);
    static QelLogMsg* CreateFatal(const char* text, const char* id);
    static QelLogMsg* CreateError(const char* text, const char* id);
    // The status's error text, as it stands: its braces are escaped so that they are not taken
    // for placeholders.
    static QelLogMsg* CreateError(const QelStatus& status, const char* id);
    // The text with every "{" escaped, so that it reads back as itself and never as a placeholder.
    static QelString EscapeText(const char* text);
    static QelLogMsg* CreateProgress(const char* text, double progress, const char* id); // progress not kept
    static QelLogMsg* CreateBeginOp(const char* text, const char* id);
    static QelLogMsg* CreateEndOp(const char* text, const char* id);
    static QelLogMsg* CreateJournal(const char* text, const char* id);
    static QelLogMsg* CreateInvalidImages(const char* text, const char* id);
    static QelLogMsg* CreateOOPRendererCrash(const char* text, const char* id);
    static QelLogMsg* CreateInsufficientDisk(const char* text, const char* id);
    static QelLogMsg* CreateInsufficientMemory(const char* text, const char* id);
    static QelLogMsg* CreatePluginError(const char* text, int code, const char* id); // code not kept

    explicit QelLogMsg(const char* messageClass);

    const char* GetTypeName() const override;

    // Fills the template into buffer (size bytes, terminator included), translating the template
    // and the substituted values through table when one is given. False when the buffer is null or
    // empty, the template is missing or empty (buffer untouched), or the text was cut.
    virtual bool FormatMessage(char* buffer, int size, const QelStringTable* table) const;
    // The label registered for the message's class; "LOG" when there is none.
    virtual QelString GetLabel() const;

    // The same two for any message carrying these arguments, such as a plain QelMessage made with
    // a log class.
    static bool FormatArguments(const QelMessage& message, char* buffer, int size, const QelStringTable* table);
    static QelString LabelOf(const QelMessage& message);

    static void SetLabel(const char* messageClass, const char* label);
    static void RemoveLabel(const char* messageClass);

    // Enter and remove the SDK's own labels (kQelLogMsgLabels); the class registry calls these.
    static void RegisterStandardLabels();
    static void UnregisterStandardLabels();
};

struct QelLogMsgLabel {
    const char* messageClass;
    const char* label;
};

// The SDK's labelled classes, in registration order.
inline constexpr QelLogMsgLabel kQelLogMsgLabels[] = {
    {"QelLogMsg", "LOG"},
    {"QelLogMsg:Debug", "DEBUG"},
    {"QelLogMsg:Info", "INFO"},
    {"QelLogMsg:Warning", "WARNING"},
    {"QelLogMsg:Fatal", "FATAL"},
    {"QelLogMsg:Error", "ERROR"},
    {"QelLogMsg:Progress", "PROGRESS"},
    {"QelLogMsg:BeginOp", "BEGIN-OP"},
    {"QelLogMsg:EndOp", "END-OP"},
    {"QelLogMsg:Journal", "JOURNAL"},
};
