// QelValueHolder: one value of a base value type, with storage of that type that it owns. Reads and
// writes convert between the stored type and the caller's through the property value conversions.
// Made by Create and freed by Destroy (QelMalloc storage).
#pragma once

#include "sdk/object/QelProperty.h"
#include "sdk/object/QelValueType.h"

class QelValueHolder {
public:
    // Holds the type's default; null for a type without storage (code 0, unknown codes) or when
    // memory runs out.
    static QelValueHolder* Create(QelValueType type);
    static void Destroy(QelValueHolder* holder);

    QelValueHolder(const QelValueHolder&) = delete;
    QelValueHolder& operator=(const QelValueHolder&) = delete;

    QelValueType GetValueType() const { return mType; }
    // Numeric components of the stored type (QelValueTypeComponentCount).
    int GetComponentCount() const;
    // Converted from or to the stored type; false for an impossible conversion.
    bool Set(const void* values, QelValueType type);
    bool Get(void* buffer, QelValueType type) const;
    template <typename T> T Get() const
    {
        T value{};
        Get(&value, QelPropertyValueTraits<T>::kType);
        return value;
    }

private:
    QelValueHolder(QelValueType type, void* value) : mType(type), mValue(value) {}
    ~QelValueHolder() = default;

    QelValueType mType;
    void* mValue; // QelValueAllocate'd
};
