#include "sdk/object/QelProperty.h"

#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelDateTime.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelPropertyPage.h"
#include "sdk/object/QelValueConvert.h"
#include "sdk/scene/QelScene.h"

#include <cstdlib>

namespace {

constexpr const char* kHierarchySeparator = "|";

template <typename T> struct TypeTag {
    using Type = T;
};

// Calls body(TypeTag<T>) with the C++ type of the typed access for a value type; false for the
// types that have none (0 and 20).
template <typename Body> bool WithValueType(QelValueType type, Body&& body)
{
    switch (type) {
    case kQelValueByte: return body(TypeTag<char>());
    case kQelValueUByte: return body(TypeTag<unsigned char>());
    case kQelValueShort: return body(TypeTag<short>());
    case kQelValueUShort: return body(TypeTag<unsigned short>());
    case kQelValueUInteger: return body(TypeTag<unsigned int>());
    case kQelValueLongLong: return body(TypeTag<int64_t>());
    case kQelValueULongLong: return body(TypeTag<uint64_t>());
    case kQelValueHalfFloat: return body(TypeTag<QelHalfFloat>());
    case kQelValueBool: return body(TypeTag<bool>());
    case kQelValueInteger:
    case kQelValueEnum: return body(TypeTag<int>());
    case kQelValueFloat: return body(TypeTag<float>());
    case kQelValueNumber: return body(TypeTag<double>());
    case kQelValueVector2: return body(TypeTag<QelDouble2>());
    case kQelValueVector: return body(TypeTag<QelDouble3>());
    case kQelValueVector4: return body(TypeTag<QelDouble4>());
    case kQelValueMatrix: return body(TypeTag<QelDouble4x4>());
    case kQelValueString: return body(TypeTag<QelString>());
    case kQelValueTime: return body(TypeTag<QelTime>());
    case kQelValueBlob: return body(TypeTag<QelBlob>());
    case kQelValueDistance: return body(TypeTag<QelDistance>());
    case kQelValueDateTime: return body(TypeTag<QelDateTime>());
    default: return false;
    }
}

bool SupportsLimitsOf(QelValueType type)
{
    switch (type) {
    case kQelValueVector4:
    case kQelValueMatrix:
    case kQelValueString:
    case kQelValueTime:
    case kQelValueReference:
    case kQelValueBlob:
    case kQelValueDistance:
    case kQelValueDateTime: return false;
    default: return true;
    }
}

// The flags a property made from a reference takes over, one by one in this order.
constexpr QelPropertyFlags kCopiedFlags[] = {
    kQelPropertyFlagDeclared,       kQelPropertyFlagAnimatable, kQelPropertyFlagAnimated,
    kQelPropertyFlagCreatedByReader, kQelPropertyFlagUserDefined, kQelPropertyFlagNotSavable,
    kQelPropertyFlagHidden,
};

constexpr int kMinLimitSlot = 0;
constexpr int kMaxLimitSlot = 2;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Identity and structure

QelObject* QelProperty::GetOwner() const { return mHandle.IsValid() ? mHandle.GetOwner() : nullptr; }

QelDataType QelProperty::GetDataType() const { return QelDataType(mHandle.GetDataType()); }

QelProperty QelProperty::GetChild() const { return mHandle.GetChild(); }

QelProperty QelProperty::GetParent() const { return mHandle.GetParent(); }

QelProperty QelProperty::GetSibling() const { return mHandle.GetSibling(); }

QelProperty QelProperty::GetFirstDescendant() const { return mHandle.GetFirstDescendant(); }

QelProperty QelProperty::GetNextDescendant(const QelProperty& previous) const
{
    return mHandle.GetNextDescendant(previous.mHandle);
}

// ---------------------------------------------------------------------------------------------------------------
// Creation, lookup and destruction

QelProperty QelProperty::Create(const QelProperty& parent, const QelDataType& dataType, const char* name,
                                const char* label, bool checkExisting, bool* wasFound)
{
    if (wasFound) *wasFound = false;
    if (!parent.IsValid() || !dataType.IsValid()) return QelProperty();
    bool found = false;
    const QelPropertyHandle made = QelPropertyFindOrAdd(parent.mHandle, name, dataType, checkExisting, &found);
    if (found) {
        if (wasFound) *wasFound = true;
        return made;
    }
    if (made.IsValid() && label) made.SetLabel(label);
    return made;
}

QelProperty QelProperty::Create(QelObject* object, const QelDataType& dataType, const char* name, const char* label,
                                bool checkExisting, bool* wasFound)
{
    if (!object) {
        if (wasFound) *wasFound = false;
        return QelProperty();
    }
    return Create(object->GetRootProperty(), dataType, name, label, checkExisting, wasFound);
}

QelProperty QelProperty::Create(const QelProperty& parent, const QelProperty& reference, bool checkExisting)
{
    if (!parent.IsValid() || !reference.IsValid()) return QelProperty();
    bool found = false;
    QelProperty made = QelPropertyFindOrAdd(parent.mHandle, reference.GetNameAsCStr(),
                                            reference.mHandle.GetDataType(), checkExisting, &found);
    if (found || !made.IsValid()) return made;
    made.mHandle.SetLabel(reference.mHandle.GetLabel());
    if (made.SupportsLimits()) {
        if (reference.HasMinLimit()) made.SetMinLimit(reference.GetMinLimit());
        if (reference.HasMaxLimit()) made.SetMaxLimit(reference.GetMaxLimit());
    }
    // The copied bits go in two writes, the set ones and the clear ones: each bit lands as it would
    // alone, and the chain above is read twice instead of once a flag.
    int copied = 0;
    for (const QelPropertyFlags flag : kCopiedFlags) copied |= flag;
    const int held = reference.mHandle.GetFlags() & copied;
    if (held) made.mHandle.ModifyFlag(held, true);
    if (copied & ~held) made.mHandle.ModifyFlag(copied & ~held, false);
    const int enumCount = reference.GetEnumCount();
    for (int i = 0; i < enumCount; ++i) made.AddEnumValue(reference.GetEnumValue(i));
    return made;
}

QelProperty QelProperty::Create(QelObject* object, const QelProperty& reference, bool checkExisting)
{
    return object ? Create(object->GetRootProperty(), reference, checkExisting) : QelProperty();
}

QelProperty QelProperty::Find(const char* name, bool exact) const { return mHandle.Find(name, exact); }

QelProperty QelProperty::Find(const char* name, const QelDataType& dataType, bool exact) const
{
    return mHandle.Find(name, dataType, exact);
}

QelProperty QelProperty::FindHierarchical(const char* path, bool exact) const
{
    return mHandle.FindHierarchical(path, kHierarchySeparator, exact);
}

bool QelProperty::BeginBatchLookup() const { return mHandle.BeginBatchLookup(); }

bool QelProperty::EndBatchLookup() const { return mHandle.EndBatchLookup(); }

bool QelProperty::Destroy()
{
    // The root stands for the whole page, which its object (or data type) owns and destroys.
    if (!mHandle.IsValid() || mHandle.GetId() == 0 || !mHandle.Exists()) return false;
    DisconnectAllSrc();
    DisconnectAllDst();
    return mHandle.Destroy();
}

bool QelProperty::DestroyRecursively()
{
    if (!DestroyChildren()) return false;
    return Destroy();
}

bool QelProperty::DestroyChildren()
{
    if (!mHandle.IsValid()) return false;
    for (QelProperty child = GetChild(); child.IsValid(); child = GetChild()) {
        // A child that cannot go would be found again forever.
        if (!child.DestroyRecursively()) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Names, label and user data

const char* QelProperty::GetNameAsCStr() const
{
    if (!mHandle.IsValid()) return "";
    if (mHandle.GetId() == 0) {
        if (const QelObject* owner = mHandle.GetOwner()) return owner->GetName();
    }
    return mHandle.GetName();
}

QelString QelProperty::GetName() const { return QelString(GetNameAsCStr()); }

QelString QelProperty::GetHierarchicalName() const
{
    if (!mHandle.IsValid()) return QelString();
    const QelProperty parent = GetParent();
    if (!parent.IsValid() || parent.mHandle.GetId() == 0) return GetName();
    QelString name = parent.GetHierarchicalName();
    name += kHierarchySeparator;
    name += GetNameAsCStr();
    return name;
}

QelString QelProperty::GetLabel(bool returnNameIfEmpty) const
{
    if (!mHandle.IsValid()) return QelString();
    const char* label = mHandle.GetLabel();
    if (returnNameIfEmpty && QelString::IsEmpty(label)) return GetName();
    return QelString(label);
}

bool QelProperty::SetLabel(const QelString& label) { return mHandle.SetLabel(label.Buffer()); }

bool QelProperty::SetUserTag(int tag) { return mHandle.SetUserTag(tag); }

int QelProperty::GetUserTag() const { return mHandle.GetUserTag(); }

bool QelProperty::SetUserDataPtr(void* data) { return mHandle.SetUserData(data); }

void* QelProperty::GetUserDataPtr() const { return mHandle.GetUserData(); }

// ---------------------------------------------------------------------------------------------------------------
// Flags and inheritance

bool QelProperty::ModifyFlag(QelPropertyFlags flags, bool set) { return mHandle.ModifyFlag(flags, set); }

bool QelProperty::GetFlag(QelPropertyFlags flags) const { return (mHandle.GetFlags() & flags) != 0; }

QelPropertyFlags QelProperty::GetFlags() const { return QelPropertyFlags(mHandle.GetFlags()); }

int QelProperty::GetFlagInheritType(QelPropertyFlags flags) const { return mHandle.GetFlagInheritType(flags, false); }

bool QelProperty::SetFlagInheritType(QelPropertyFlags flags, int inheritType)
{
    return mHandle.SetFlagInheritType(flags, inheritType);
}

bool QelProperty::ModifiedFlag(QelPropertyFlags flags) const
{
    return mHandle.IsValid() && mHandle.GetFlagInheritType(flags, true) == 0;
}

int QelProperty::GetValueInheritType() const { return mHandle.GetValueInheritType(false); }

bool QelProperty::SetInheritType(int inheritType)
{
    if (inheritType != 0 && inheritType != 1) return false;
    return mHandle.SetValueInheritType(inheritType);
}

bool QelProperty::Modified() const { return mHandle.GetValueInheritType(true) == 0; }

bool QelProperty::HasDefaultValue() const
{
    if (!mHandle.IsValid()) return true;
    if (mHandle.GetValueInheritType(true) == 1) return true;
    if (mHandle.GetValueInheritType(false) == 0) return false;
    // An override made by a page between this one and the defining page: the reference source
    // decides.
    const QelObject* owner = GetOwner();
    if (!owner) return false;
    const QelObject* source = owner->GetReferenceSource();
    if (!source) return true;
    const QelString name = GetName();
    return source->FindPropertyHierarchical(name.Buffer(), true).HasDefaultValue();
}

// ---------------------------------------------------------------------------------------------------------------
// Limits

bool QelProperty::SupportsLimits() const { return mHandle.IsValid() && SupportsLimitsOf(mHandle.GetValueType()); }

bool QelProperty::HasMinLimit() const { return mHandle.HasLimit(kMinLimitSlot); }

bool QelProperty::HasMaxLimit() const { return mHandle.HasLimit(kMaxLimitSlot); }

double QelProperty::GetMinLimit() const
{
    double value = 0.0;
    return mHandle.GetLimit(kMinLimitSlot, &value, kQelValueNumber) ? value : 0.0;
}

double QelProperty::GetMaxLimit() const
{
    double value = 0.0;
    return mHandle.GetLimit(kMaxLimitSlot, &value, kQelValueNumber) ? value : 0.0;
}

bool QelProperty::SetMinLimit(double value)
{
    return SupportsLimits() && mHandle.SetLimit(kMinLimitSlot, &value, kQelValueNumber);
}

bool QelProperty::SetMaxLimit(double value)
{
    return SupportsLimits() && mHandle.SetLimit(kMaxLimitSlot, &value, kQelValueNumber);
}

bool QelProperty::SetLimits(double minimum, double maximum)
{
    const bool minSet = SetMinLimit(minimum);
    const bool maxSet = SetMaxLimit(maximum);
    return minSet && maxSet;
}

// ---------------------------------------------------------------------------------------------------------------
// Enum texts

int QelProperty::AddEnumValue(const char* text) { return mHandle.AddEnumValue(text); }

int QelProperty::InsertEnumValue(int index, const char* text) { return mHandle.InsertEnumValue(index, text); }

bool QelProperty::SetEnumValue(int index, const char* text) { return mHandle.SetEnumValue(index, text); }

bool QelProperty::RemoveEnumValue(int index) { return mHandle.RemoveEnumValue(index); }

int QelProperty::GetEnumCount() const { return mHandle.GetEnumCount(); }

const char* QelProperty::GetEnumValue(int index) const { return mHandle.GetEnumValue(index); }

// ---------------------------------------------------------------------------------------------------------------
// Values

namespace {

// The owner takes part only while its notification bit is set; template and data-type pages have
// no owner.
bool NotifyOwner(const QelPropertyHandle& handle, QelPropertyNotifyType type)
{
    QelObject* owner = handle.GetOwner();
    if (!owner || !owner->GetObjectFlags(kQelObjectFlagNotify)) return true;
    QelProperty property(handle);
    return owner->PropertyNotify(type, property);
}

} // namespace

bool QelProperty::NotifySetRequest() { return NotifyOwner(mHandle, kQelPropertyNotifySetRequest); }

bool QelProperty::NotifyValueSet() { return NotifyOwner(mHandle, kQelPropertyNotifySet); }

bool QelProperty::NotifyGetRequest() const { return NotifyOwner(mHandle, kQelPropertyNotifyGetRequest); }

bool QelProperty::Get(void* buffer, QelValueType valueType) const
{
    if (!mHandle.IsValid() || !buffer) return false;
    // The read follows the answer: a value the owner stores while answering is the one read.
    if (!NotifyGetRequest()) return false;
    return mHandle.Get(buffer, valueType);
}

bool QelProperty::Set(const void* value, QelValueType valueType, bool checkEqual)
{
    if (!mHandle.IsValid() || !value) return false;
    if (!NotifySetRequest()) return false;
    if (!mHandle.Set(value, valueType, checkEqual)) return false;
    return NotifyValueSet();
}

QelString QelProperty::GetString() const { return Get<QelString>(); }

bool QelProperty::CopyValue(const QelProperty& source)
{
    if (!IsValid() || !source.IsValid()) return false;
    const QelValueType type = mHandle.GetValueType();
    if (type != source.mHandle.GetValueType()) return false;
    return WithValueType(type, [&](auto tag) {
        using T = typename decltype(tag)::Type;
        const T value = source.Get<T>();
        return Set<T>(value);
    });
}

bool QelProperty::CompareValue(const QelProperty& other) const
{
    if (!IsValid()) return false;
    const QelValueType type = mHandle.GetValueType();
    return WithValueType(type, [&](auto tag) {
        using T = typename decltype(tag)::Type;
        const T mine = Get<T>();
        const T theirs = other.Get<T>();
        return mine == theirs;
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Text to value: the string conversions of QelValueConvert, which answer true for every text.

namespace {

template <typename T> bool TextTo(T& value, QelValueType type, const QelString& text)
{
    return QelValueConvert(&value, type, &text, kQelValueString);
}

} // namespace

bool QelTextToValue(double& value, const QelString& text) { return TextTo(value, kQelValueNumber, text); }

bool QelTextToValue(bool& value, const QelString& text) { return TextTo(value, kQelValueBool, text); }

bool QelTextToValue(int& value, const QelString& text) { return TextTo(value, kQelValueInteger, text); }

bool QelTextToValue(char& value, const QelString& text) { return TextTo(value, kQelValueByte, text); }

bool QelTextToValue(unsigned char& value, const QelString& text) { return TextTo(value, kQelValueUByte, text); }

bool QelTextToValue(short& value, const QelString& text) { return TextTo(value, kQelValueShort, text); }

bool QelTextToValue(unsigned short& value, const QelString& text) { return TextTo(value, kQelValueUShort, text); }

bool QelTextToValue(unsigned int& value, const QelString& text) { return TextTo(value, kQelValueUInteger, text); }

bool QelTextToValue(int64_t& value, const QelString& text) { return TextTo(value, kQelValueLongLong, text); }

bool QelTextToValue(uint64_t& value, const QelString& text) { return TextTo(value, kQelValueULongLong, text); }

bool QelTextToValue(QelHalfFloat& value, const QelString& text)
{
    value = QelHalfFloat(float(std::atof(text.Buffer())));
    return true;
}

// ---- Animation ----------------------------------------------------------------------------------

namespace {

QelAnimEvaluator* PropertyOwnerEvaluator(const QelObject* owner)
{
    if (!owner) return nullptr;
    QelScene* scene = owner->GetScene();
    if (QelAnimEvaluator* evaluator = scene ? scene->GetAnimationEvaluator() : nullptr) return evaluator;
    return owner->GetManager() ? owner->GetManager()->GetDefaultEvaluator() : nullptr;
}

} // namespace

QelAnimCurveNode* QelProperty::GetCurveNode(QelAnimLayer* layer, bool create) const
{
    if (!IsValid() || !layer) return nullptr;
    QelObject* owner = GetOwner();
    if (!owner) return nullptr;
    QelAnimEvaluator* evaluator = PropertyOwnerEvaluator(owner);
    QelAnimCurveNode* curveNode = evaluator ? evaluator->GetPropertyCurveNode(*this, layer) : nullptr;
    if (!curveNode && create) curveNode = CreateCurveNode(layer);
    return curveNode;
}

QelAnimCurveNode* QelProperty::CreateCurveNode(QelAnimLayer* layer) const
{
    if (!layer) return nullptr;
    QelProperty self(*this);
    return layer->CreateCurveNode(self);
}

QelAnimCurve* QelProperty::GetCurve(QelAnimLayer* layer, const char* curveNodeName, const char* channel,
                                    bool create) const
{
    if (!IsValid() || !layer || QelString::IsEmpty(curveNodeName)) return nullptr;
    QelAnimCurveNode* curveNode = GetCurveNode(layer, create);
    if (!curveNode) return nullptr;
    // A curve node renamed since it was made (the native writers do) still answers for the property.
    QelAnimCurveNode* holder = curveNode->Find(curveNodeName);
    if (!holder) holder = curveNode;
    const int index = holder->GetChannelIndex(channel);
    if (index < 0) return nullptr;
    if (QelAnimCurve* curve = holder->GetCurve(index)) return curve;
    return create ? holder->CreateCurve(holder->GetName(), index) : nullptr;
}

QelAnimCurve* QelProperty::GetCurve(QelAnimLayer* layer, bool create) const
{
    const QelString name = GetName();
    return GetCurve(layer, name.Buffer(), nullptr, create);
}

const QelValueHolder* QelProperty::EvaluateValue(const QelTime& time) const
{
    QelAnimEvaluator* evaluator = PropertyOwnerEvaluator(GetOwner());
    return evaluator ? evaluator->GetPropertyValue(*this, time) : nullptr;
}
