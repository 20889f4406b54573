// Events the plug-in tests emit through the manager and the test libraries' plug-ins listen to.
#pragma once

#include "sdk/object/QelEvent.h"

class QelPluginTestEvent : public QelEvent<QelPluginTestEvent> {
public:
    static constexpr const char* kEventName = "QelPluginTestEvent";
    explicit QelPluginTestEvent(const char* text) : text(text) {}
    const char* text;
};

class QelPluginTestOtherEvent : public QelEvent<QelPluginTestOtherEvent> {
public:
    static constexpr const char* kEventName = "QelPluginTestOtherEvent";
};
