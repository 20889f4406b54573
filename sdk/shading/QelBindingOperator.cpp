#include "sdk/shading/QelBindingOperator.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelValueConvert.h"
#include "sdk/shading/QelImplementation.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

QelClassId QelBindingOperator::ClassId;

namespace {

// Operators may name each other; a description can make them a cycle. Beyond this depth an
// evaluation fails instead of running out of stack.
constexpr int kBindingMaxNesting = 64;
int gBindingNesting = 0;

struct BindingNestingGuard {
    bool ok;
    BindingNestingGuard() : ok(gBindingNesting < kBindingMaxNesting) { ++gBindingNesting; }
    ~BindingNestingGuard() { --gBindingNesting; }
};

template <typename T> T BindingRead(const void* value)
{
    T v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

int32_t BindingLow32(QelValueType type, const void* value)
{
    if (type == kQelValueLongLong || type == kQelValueULongLong)
        return int32_t(uint32_t(BindingRead<uint64_t>(value)));
    return int32_t(BindingRead<uint32_t>(value));
}

// Truncation toward zero that stays defined outside the int range (NaN gives 0).
int BindingTruncate(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

// A property of the data type "Reference" names an object, not a value.
bool BindingUsableProperty(const QelProperty& property)
{
    return property.IsValid() && std::strcmp(property.GetDataType().GetName(), "Reference") != 0;
}

bool BindingReadProperty(const QelProperty& property, QelValueType* outType, void** outValue)
{
    if (!BindingUsableProperty(property)) return false;
    const QelValueType type = property.GetDataType().GetType();
    void* value = QelValueAllocate(type);
    if (!value) return false;
    if (!property.Get(value, type)) {
        QelValueFree(type, value);
        return false;
    }
    *outType = type;
    *outValue = value;
    return true;
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Creation and life

QelBindingOperator::QelBindingOperator(QelManager* manager, const char* name) : QelBindingTableBase(manager, name) {}
QelBindingOperator::~QelBindingOperator() = default;

QelBindingOperator* QelBindingOperator::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelBindingOperator*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelBindingOperator* QelBindingOperator::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelBindingOperator*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelBindingOperator::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelBindingOperator));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelBindingOperator(manager, name), source);
}

void QelBindingOperator::Construct(const QelObject* source)
{
    QelBindingTableBase::Construct(source);
    mFunction = nullptr;
}

void QelBindingOperator::ConstructProperties(bool first)
{
    QelBindingTableBase::ConstructProperties(first);
    for (const char* name : {kFunctionName, kTargetName}) {
        bool found = false;
        QelProperty property =
            QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeZString), name, "", true, &found);
        if (first || !found) {
            const QelString empty;
            property.Set(&empty, kQelValueString, false);
        }
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        (name == kFunctionName ? FunctionName : TargetName) = property;
    }
}

void QelBindingOperator::Destruct(bool recursive)
{
    QelDelete(mFunction);
    mFunction = nullptr;
    QelBindingTableBase::Destruct(recursive);
}

// -------------------------------------------------------------------------------------------------
// Evaluation

QelImplementation* QelBindingOperator::GetImplementation() const
{
    return GetDestinationObject<QelImplementation>(0);
}

void QelBindingOperator::InstantiateFunction() const
{
    if (mFunction) return;
    const QelString name = FunctionName.GetString();
    if (const QelBindingOperatorFunctionCreator* creator = FindFunctionCreator(name.Buffer()))
        mFunction = creator->CreateFunction();
}

bool QelBindingOperator::Evaluate(const QelObject* object, QelValueType* outType, void** outValue) const
{
    if (!object || !outType || !outValue) return false;
    BindingNestingGuard guard;
    if (!guard.ok) return false;
    InstantiateFunction();
    return mFunction && mFunction->Evaluate(this, object, outType, outValue);
}

bool QelBindingOperator::ReverseEvaluate(const QelObject* object, const void* target, void** outValue,
                                         QelValueType* outType, bool set, int mode) const
{
    if (!object || !target || !outValue || !outType) return false;
    BindingNestingGuard guard;
    if (!guard.ok) return false;
    InstantiateFunction();
    return mFunction && mFunction->ReverseEvaluate(this, object, target, outValue, outType, set, mode);
}

bool QelBindingOperator::EvaluateEntry(const QelObject* object, const char* argument, QelValueType* outType,
                                       void** outValue) const
{
    if (!object || !outType || !outValue) return false;
    const QelBindingTableEntry* entry = FindEntryByDestination(argument);
    if (!entry) return false;
    const char* type = entry->GetEntryType(true);
    if (std::strcmp(type, kQelPropertyEntry) == 0)
        return BindingReadProperty(object->FindPropertyHierarchical(entry->GetSource()), outType, outValue);
    const QelImplementation* implementation = GetImplementation();
    if (!implementation) return false;
    if (std::strcmp(type, kQelOperatorEntry) == 0) {
        const QelBindingOperator* other = implementation->GetOperatorByTargetName(entry->GetSource());
        return other && other->Evaluate(object, outType, outValue);
    }
    if (std::strcmp(type, kQelConstantEntry) == 0)
        return BindingReadProperty(implementation->GetConstants().FindHierarchical(entry->GetSource()), outType,
                                   outValue);
    return false;
}

bool QelBindingOperator::GetEntryProperty(const QelObject* object, const char* argument, QelProperty& property) const
{
    if (!object) return false;
    const QelBindingTableEntry* entry = FindEntryByDestination(argument);
    if (!entry) return false;
    const char* type = entry->GetEntryType(true);
    QelProperty found;
    if (std::strcmp(type, kQelPropertyEntry) == 0) {
        found = object->FindPropertyHierarchical(entry->GetSource());
    } else if (std::strcmp(type, kQelConstantEntry) == 0) {
        const QelImplementation* implementation = GetImplementation();
        if (!implementation) return false;
        found = implementation->GetConstants().FindHierarchical(entry->GetSource());
    } else {
        return false;
    }
    if (!BindingUsableProperty(found)) return false;
    property = found;
    return true;
}

void QelBindingOperator::FreeValue(QelValueType type, void* value)
{
    if (value) QelValueFree(type, value);
}

// -------------------------------------------------------------------------------------------------
// Conversions

bool QelBindingValueToInt(QelValueType type, const void* value, int& result)
{
    result = 0;
    if (!value) return false;
    switch (type) {
    case kQelValueByte: result = BindingRead<int8_t>(value); return true;
    case kQelValueUByte:
    case kQelValueBool: result = BindingRead<uint8_t>(value); return true;
    case kQelValueShort: result = BindingRead<int16_t>(value); return true;
    case kQelValueUShort: result = BindingRead<uint16_t>(value); return true;
    case kQelValueUInteger:
    case kQelValueLongLong:
    case kQelValueULongLong:
    case kQelValueInteger:
    case kQelValueEnum: result = BindingLow32(type, value); return true;
    case kQelValueFloat: result = BindingTruncate(BindingRead<float>(value)); return true;
    case kQelValueNumber: result = BindingTruncate(BindingRead<double>(value)); return true;
    case kQelValueString: {
        const long v = std::strtol(static_cast<const QelString*>(value)->Buffer(), nullptr, 10);
        result = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
        return true;
    }
    default: return false;
    }
}

bool QelBindingValueToFloat(QelValueType type, const void* value, float& result)
{
    result = 0.0f;
    if (!value) return false;
    switch (type) {
    case kQelValueByte: result = float(BindingRead<int8_t>(value)); return true;
    case kQelValueUByte:
    case kQelValueBool: result = float(BindingRead<uint8_t>(value)); return true;
    case kQelValueShort: result = float(BindingRead<int16_t>(value)); return true;
    case kQelValueUShort: result = float(BindingRead<uint16_t>(value)); return true;
    case kQelValueUInteger: result = float(BindingRead<uint32_t>(value)); return true;
    case kQelValueInteger:
    case kQelValueEnum: result = float(BindingRead<int32_t>(value)); return true;
    case kQelValueHalfFloat: result = static_cast<const QelHalfFloat*>(value)->ToFloat(); return true;
    case kQelValueFloat: result = BindingRead<float>(value); return true;
    case kQelValueNumber: result = float(BindingRead<double>(value)); return true;
    case kQelValueDistance: result = static_cast<const QelDistance*>(value)->GetValue(); return true;
    default: return false;
    }
}

bool QelBindingValueToDouble3(QelValueType type, const void* value, double result[3])
{
    result[0] = result[1] = result[2] = 0.0;
    if (!value) return false;
    double scalar = 0.0;
    switch (type) {
    case kQelValueByte: scalar = BindingRead<int8_t>(value); break;
    case kQelValueUByte:
    case kQelValueBool: scalar = BindingRead<uint8_t>(value); break;
    case kQelValueShort: scalar = BindingRead<int16_t>(value); break;
    case kQelValueUShort: scalar = BindingRead<uint16_t>(value); break;
    case kQelValueUInteger: scalar = BindingRead<uint32_t>(value); break;
    case kQelValueLongLong:
    case kQelValueULongLong: scalar = double(BindingRead<uint64_t>(value)); break;
    case kQelValueInteger:
    case kQelValueEnum: scalar = BindingRead<int32_t>(value); break;
    case kQelValueFloat: scalar = BindingRead<float>(value); break;
    case kQelValueNumber: scalar = BindingRead<double>(value); break;
    case kQelValueHalfFloat: scalar = static_cast<const QelHalfFloat*>(value)->ToFloat(); break;
    case kQelValueVector:
    case kQelValueVector4:
        for (int i = 0; i < 3; ++i) result[i] = static_cast<const double*>(value)[i];
        return true;
    default: return false;
    }
    result[0] = result[1] = result[2] = scalar;
    return true;
}

bool QelBindingValueToBool(QelValueType type, const void* value, bool& result)
{
    result = false;
    if (!value) return false;
    switch (type) {
    case kQelValueByte:
    case kQelValueUByte: result = BindingRead<uint8_t>(value) != 0; return true;
    case kQelValueShort:
    case kQelValueUShort: result = BindingRead<uint16_t>(value) != 0; return true;
    case kQelValueUInteger:
    case kQelValueInteger:
    case kQelValueEnum: result = BindingRead<uint32_t>(value) != 0; return true;
    case kQelValueLongLong:
    case kQelValueULongLong: result = BindingRead<uint64_t>(value) != 0; return true;
    case kQelValueBool: result = BindingRead<uint8_t>(value) != 0; return true;
    case kQelValueFloat: result = !(BindingRead<float>(value) == 0.0f); return true;
    case kQelValueNumber: result = !(BindingRead<double>(value) == 0.0); return true;
    case kQelValueString: result = static_cast<const QelString*>(value)->Compare("true") == 0; return true;
    default: return false;
    }
}

bool QelBindingValueToText(QelValueType type, const void* value, QelString& result)
{
    result.Clear();
    if (!value) return false;
    switch (type) {
    case kQelValueUInteger:
    case kQelValueLongLong:
    case kQelValueULongLong:
    case kQelValueInteger:
    case kQelValueEnum: result = QelString(int(BindingLow32(type, value))); return true;
    case kQelValueBool: result = BindingRead<uint8_t>(value) ? "true" : "false"; return true;
    case kQelValueString: result = *static_cast<const QelString*>(value); return true;
    case kQelValueBlob: result = "<blob>"; return true;
    case kQelValueByte:
    case kQelValueUByte:
    case kQelValueShort:
    case kQelValueUShort:
    case kQelValueHalfFloat:
    case kQelValueFloat:
    case kQelValueNumber:
    case kQelValueVector2:
    case kQelValueVector:
    case kQelValueVector4:
    case kQelValueMatrix:
    case kQelValueTime:
    case kQelValueDistance:
    case kQelValueDateTime: return QelConvertValue(&result, kQelValueString, value, type);
    default: return false;
    }
}
