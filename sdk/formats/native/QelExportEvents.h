// The events the native writers send to the manager's plug-ins around an export, carrying the
// document written. Each class draws its type id from the process-wide event-type registry by its
// name on first use and keeps it.
#pragma once

#include "sdk/object/QelEventBase.h"

class QelDocument;

class QelEventPreExport : public QelTypedEvent<QelEventPreExport> {
public:
    static constexpr const char* kEventName = "QelEventPreExport";
    explicit QelEventPreExport(QelDocument* document) : mDocument(document) {}
    QelDocument* GetDocument() const { return mDocument; }

private:
    QelDocument* mDocument; // not owned
};

class QelEventPostExport : public QelTypedEvent<QelEventPostExport> {
public:
    static constexpr const char* kEventName = "QelEventPostExport";
    explicit QelEventPostExport(QelDocument* document) : mDocument(document) {}
    QelDocument* GetDocument() const { return mDocument; }

private:
    QelDocument* mDocument; // not owned
};
