// Events the plug-in tests emit through the manager and the test libraries' plug-ins listen to.
#pragma once

#include "sdk/object/QelEventBase.h"

class QelPluginTestEvent : public QelTypedEvent<QelPluginTestEvent> {
public:
    static constexpr const char* kEventName = "QelPluginTestEvent";
    explicit QelPluginTestEvent(const char* text) : text(text) {}
    const char* text;
};

class QelPluginTestOtherEvent : public QelTypedEvent<QelPluginTestOtherEvent> {
public:
    static constexpr const char* kEventName = "QelPluginTestOtherEvent";
};
