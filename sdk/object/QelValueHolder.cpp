#include "sdk/object/QelValueHolder.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelValueConvert.h"

#include <new>

QelValueHolder* QelValueHolder::Create(QelValueType type)
{
    void* value = QelValueAllocate(type);
    if (!value) return nullptr;
    void* block = QelMalloc(sizeof(QelValueHolder));
    if (!block) {
        QelValueFree(type, value);
        return nullptr;
    }
    return new (block) QelValueHolder(type, value);
}

void QelValueHolder::Destroy(QelValueHolder* holder)
{
    if (!holder) return;
    QelValueFree(holder->mType, holder->mValue);
    holder->~QelValueHolder();
    QelFree(holder);
}

int QelValueHolder::GetComponentCount() const { return QelValueTypeComponentCount(mType); }

bool QelValueHolder::Set(const void* values, QelValueType type) { return QelConvertValue(mValue, mType, values, type); }

bool QelValueHolder::Get(void* buffer, QelValueType type) const { return QelConvertValue(buffer, type, mValue, mType); }
