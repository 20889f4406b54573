#include "sdk/core/QelTimeStamp.h"

#include "platform/PlatformTime.h"

void QelGetLocalTime(QelTimeStamp& record)
{
    Platform::LocalDateTime now;
    if (!Platform::GetLocalDateTime(now)) {
        record = QelTimeStamp{};
        return;
    }
    record.year = now.year;
    record.month = now.month;
    record.day = now.day;
    record.hour = now.hour;
    record.minute = now.minute;
    record.second = now.second;
    record.millisecond = now.millisecond;
}
