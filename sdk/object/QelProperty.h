// QelProperty: the public face of one property. It holds a QelPropertyHandle and adds the rules
// that involve the owner object: the root property's name is the owner's name, value access asks
// and tells the owner (PropertyNotify), and connections ask and tell both owners.
// A QelProperty owns nothing: copies name the same property and destroying one has no effect.
// Every operation on an invalid property answers its neutral result and changes nothing.
#pragma once

#include "sdk/core/QelClassId.h"
#include "sdk/core/QelPropertyHandle.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelEventBase.h"
#include "sdk/object/QelValueType.h"

#include <cstdint>

class QelAnimCurve;
class QelAnimCurveNode;
class QelAnimLayer;
class QelBlob;
class QelCriteria;
class QelDateTime;
class QelDistance;
class QelHalfFloat;
class QelObject;
class QelValueHolder;
class QelTime;
struct QelDouble2;
struct QelDouble3;
struct QelDouble4;
struct QelDouble4x4;

// The 23 flag bits of a property.
enum QelPropertyFlags : int {
    kQelPropertyFlagNone = 0,
    kQelPropertyFlagDeclared = 0x1,         // every property a class declares
    kQelPropertyFlagAnimatable = 0x2,       // a curve node may drive it
    kQelPropertyFlagAnimated = 0x4,         // a curve node drives it
    kQelPropertyFlagCreatedByReader = 0x8,
    kQelPropertyFlagUserDefined = 0x10,
    kQelPropertyFlagHidden = 0x20,
    kQelPropertyFlagNotSavable = 0x40,      // writers skip it
    kQelPropertyFlagFieldL = 0x780,
    kQelPropertyFlagFieldM = 0x7800,
    kQelPropertyFlagUID = 0x8000,
    kQelPropertyFlagUIG = 0x10000,
    kQelPropertyFlagUIBG = 0x20000,
    kQelPropertyFlagUIX = 0x40000,
    kQelPropertyFlag80000 = 0x80000,
    kQelPropertyFlagUIP = 0x100000,
    kQelPropertyFlag200000 = 0x200000,
    kQelPropertyFlagUIH = 0x400000,
    kQelPropertyFlagAll = 0x7FFFFF,
};

constexpr QelPropertyFlags operator|(QelPropertyFlags a, QelPropertyFlags b)
{
    return QelPropertyFlags(int(a) | int(b));
}
constexpr QelPropertyFlags operator&(QelPropertyFlags a, QelPropertyFlags b)
{
    return QelPropertyFlags(int(a) & int(b));
}

// The kind passed to QelObject::PropertyNotify.
enum QelPropertyNotifyType : int {
    kQelPropertyNotifySetRequest = 0, // about to be written; false vetoes
    kQelPropertyNotifySet = 1,        // written
    kQelPropertyNotifyGetRequest = 2, // about to be read; false skips the read
};

// Bits completed by the connect operations: 0x2 when neither 0x1 nor 0x2, 0x4 when none of
// 0x4, 0x8, 0x10.
using QelConnectionType = int;

// The value type read and written by the typed access of each C++ type.
template <typename T> struct QelPropertyValueTraits;
#define QEL_PROPERTY_VALUE_TRAITS(T, code)                                                                  \
    template <> struct QelPropertyValueTraits<T> {                                                          \
        static constexpr QelValueType kType = code;                                                         \
    }
QEL_PROPERTY_VALUE_TRAITS(char, kQelValueByte);
QEL_PROPERTY_VALUE_TRAITS(signed char, kQelValueByte);
QEL_PROPERTY_VALUE_TRAITS(unsigned char, kQelValueUByte);
QEL_PROPERTY_VALUE_TRAITS(short, kQelValueShort);
QEL_PROPERTY_VALUE_TRAITS(unsigned short, kQelValueUShort);
QEL_PROPERTY_VALUE_TRAITS(unsigned int, kQelValueUInteger);
QEL_PROPERTY_VALUE_TRAITS(long, kQelValueLongLong);
QEL_PROPERTY_VALUE_TRAITS(long long, kQelValueLongLong);
QEL_PROPERTY_VALUE_TRAITS(unsigned long, kQelValueULongLong);
QEL_PROPERTY_VALUE_TRAITS(unsigned long long, kQelValueULongLong);
QEL_PROPERTY_VALUE_TRAITS(QelHalfFloat, kQelValueHalfFloat);
QEL_PROPERTY_VALUE_TRAITS(bool, kQelValueBool);
QEL_PROPERTY_VALUE_TRAITS(int, kQelValueInteger); // enum properties too
QEL_PROPERTY_VALUE_TRAITS(float, kQelValueFloat);
QEL_PROPERTY_VALUE_TRAITS(double, kQelValueNumber);
QEL_PROPERTY_VALUE_TRAITS(QelDouble2, kQelValueVector2);
QEL_PROPERTY_VALUE_TRAITS(QelDouble3, kQelValueVector);
QEL_PROPERTY_VALUE_TRAITS(QelDouble4, kQelValueVector4);
QEL_PROPERTY_VALUE_TRAITS(QelDouble4x4, kQelValueMatrix);
QEL_PROPERTY_VALUE_TRAITS(QelString, kQelValueString);
QEL_PROPERTY_VALUE_TRAITS(QelTime, kQelValueTime);
QEL_PROPERTY_VALUE_TRAITS(QelBlob, kQelValueBlob);
QEL_PROPERTY_VALUE_TRAITS(QelDistance, kQelValueDistance);
QEL_PROPERTY_VALUE_TRAITS(QelDateTime, kQelValueDateTime);
#undef QEL_PROPERTY_VALUE_TRAITS

class QelProperty {
public:
    QelProperty() = default;
    QelProperty(const QelProperty& other) = default;
    QelProperty(const QelPropertyHandle& handle) : mHandle(handle) {}
    QelProperty& operator=(const QelProperty& other) = default;

    const QelPropertyHandle& GetHandle() const { return mHandle; }
    operator const QelPropertyHandle&() const { return mHandle; }

    // Equal when page and id are; ordered by page address, then id.
    friend bool operator==(const QelProperty& a, const QelProperty& b) { return a.mHandle == b.mHandle; }
    friend bool operator!=(const QelProperty& a, const QelProperty& b) { return !(a == b); }
    friend bool operator<(const QelProperty& a, const QelProperty& b) { return a.mHandle < b.mHandle; }
    friend bool operator>(const QelProperty& a, const QelProperty& b) { return b.mHandle < a.mHandle; }
    friend bool operator==(const QelProperty& a, const QelPropertyHandle& b) { return a.mHandle == b; }
    friend bool operator==(const QelPropertyHandle& a, const QelProperty& b) { return a == b.mHandle; }
    friend bool operator!=(const QelProperty& a, const QelPropertyHandle& b) { return !(a.mHandle == b); }
    friend bool operator!=(const QelPropertyHandle& a, const QelProperty& b) { return !(a == b.mHandle); }

    // Identity and structure.
    bool IsValid() const { return mHandle.IsValid(); }
    // The page's owner; null for an invalid property and on class-template and data-type pages.
    QelObject* GetOwner() const;
    QelDataType GetDataType() const;
    QelProperty GetChild() const;
    QelProperty GetParent() const;  // invalid for the root
    QelProperty GetSibling() const;
    // Descendants in increasing id order; invalid at the end.
    QelProperty GetFirstDescendant() const;
    QelProperty GetNextDescendant(const QelProperty& previous) const;

    // Creation, lookup and destruction.
    // A child of the parent; with checkExisting an existing child of that name (any data type) is
    // returned and wasFound set. Invalid for an invalid parent or data type.
    static QelProperty Create(const QelProperty& parent, const QelDataType& dataType, const char* name,
                              const char* label = nullptr, bool checkExisting = true, bool* wasFound = nullptr);
    static QelProperty Create(QelObject* object, const QelDataType& dataType, const char* name,
                              const char* label = nullptr, bool checkExisting = true, bool* wasFound = nullptr);
    // A child shaped like the reference: name, data type, label, limits, flags and enum texts;
    // the value is not copied.
    static QelProperty Create(const QelProperty& parent, const QelProperty& reference, bool checkExisting = true);
    static QelProperty Create(QelObject* object, const QelProperty& reference, bool checkExisting = true);
    // The child of that name; exact compares case-sensitively.
    QelProperty Find(const char* name, bool exact = true) const;
    QelProperty Find(const char* name, const QelDataType& dataType, bool exact = true) const;
    // The descendant at a path of names separated by "|".
    QelProperty FindHierarchical(const char* path, bool exact = true) const;
    bool BeginBatchLookup() const;
    bool EndBatchLookup() const;
    // Disconnects every source and destination, then removes the entry; children stay.
    bool Destroy();
    // Children first (each recursively), then the property.
    bool DestroyRecursively();
    // Every child recursively; the property stays.
    bool DestroyChildren();

    // Names, label and user data.
    QelString GetName() const;
    // Valid until the name or the owner's name changes.
    const char* GetNameAsCStr() const;
    // The names from the topmost ancestor below the root down to this one, joined with "|".
    QelString GetHierarchicalName() const;
    QelString GetLabel(bool returnNameIfEmpty = false) const;
    bool SetLabel(const QelString& label);
    bool SetUserTag(int tag);
    int GetUserTag() const;
    // Kept in the definition, never freed by it.
    bool SetUserDataPtr(void* data);
    void* GetUserDataPtr() const;

    // Flags and inheritance.
    bool ModifyFlag(QelPropertyFlags flags, bool set);
    bool GetFlag(QelPropertyFlags flags) const;
    QelPropertyFlags GetFlags() const;
    int GetFlagInheritType(QelPropertyFlags flags) const; // 0 set on this page, 1 inherited
    bool SetFlagInheritType(QelPropertyFlags flags, int inheritType);
    bool ModifiedFlag(QelPropertyFlags flags) const;
    int GetValueInheritType() const;                       // 0 held here, 1 inherited
    bool SetInheritType(int inheritType);                  // 0 own copy, 1 back to inherited
    bool Modified() const;
    bool HasDefaultValue() const;

    // Limits, as doubles, stored in the property's value type and never enforced.
    bool SupportsLimits() const;
    bool HasMinLimit() const;
    bool HasMaxLimit() const;
    double GetMinLimit() const;
    double GetMaxLimit() const;
    bool SetMinLimit(double value);
    bool SetMaxLimit(double value);
    bool SetLimits(double minimum, double maximum);

    // Enum texts (value type 17 only).
    int AddEnumValue(const char* text);
    int InsertEnumValue(int index, const char* text);
    bool SetEnumValue(int index, const char* text);
    bool RemoveEnumValue(int index);
    int GetEnumCount() const;
    const char* GetEnumValue(int index) const;

    // Values. Get and Set ask and tell the owner when it takes part (notification bit set).
    bool Get(void* buffer, QelValueType valueType) const;
    bool Set(const void* value, QelValueType valueType, bool checkEqual);
    bool NotifySetRequest();
    bool NotifyValueSet();
    bool NotifyGetRequest() const;
    // The read result of the type when nothing is read; the value converted otherwise.
    template <typename T> T Get() const
    {
        T value{};
        Get(&value, QelPropertyValueTraits<T>::kType);
        return value;
    }
    // A check-equal write converted into the property's value type.
    template <typename T> bool Set(const T& value)
    {
        return Set(&value, QelPropertyValueTraits<T>::kType, true);
    }
    QelString GetString() const;
    // Source and this property must have the same value type (0 and 20 are never copied).
    bool CopyValue(const QelProperty& source);
    bool CompareValue(const QelProperty& other) const;

    // Animation, through the owner's evaluator (its scene's, else the manager's default one).
    // The property's curve node in the layer, made (QelAnimLayer::CreateCurveNode) when there is
    // none and create is set; null for an invalid property, one without owner or a null layer.
    QelAnimCurveNode* GetCurveNode(QelAnimLayer* layer, bool create = false) const;
    // QelAnimLayer::CreateCurveNode of the layer; null without a layer.
    QelAnimCurveNode* CreateCurveNode(QelAnimLayer* layer) const;
    // The first curve of a channel (null: channel 0) of the node that the curve-node name (not
    // empty) designates in the property's curve node in the layer (the curve node itself when the
    // name designates none). With create set the curve node and the curve are made when missing.
    QelAnimCurve* GetCurve(QelAnimLayer* layer, const char* curveNodeName, const char* channel, bool create) const;
    // The same for channel 0, under the property's own name.
    QelAnimCurve* GetCurve(QelAnimLayer* layer, bool create = false) const;
    // The value at the time, all layers of the current stack blended; owned by the evaluator and
    // valid until its next evaluation. Null without owner or evaluator.
    const QelValueHolder* EvaluateValue(const QelTime& time) const;

    // Connections to objects (an object stands for its root property).
    bool ConnectSourceObject(QelObject* object, QelConnectionType type = 0);
    bool ConnectDestinationObject(QelObject* object, QelConnectionType type = 0);
    bool DisconnectSourceObject(QelObject* object);
    bool DisconnectDestinationObject(QelObject* object);
    bool IsConnectedSourceObject(const QelObject* object) const;
    bool IsConnectedDestinationObject(const QelObject* object) const;
    bool DisconnectAllSourceObjects();
    bool DisconnectAllSourceObjects(const QelCriteria& criteria);
    bool DisconnectAllSourceObjects(const QelClassId& classId);
    bool DisconnectAllDestinationObjects();
    bool DisconnectAllDestinationObjects(const QelCriteria& criteria);
    bool DisconnectAllDestinationObjects(const QelClassId& classId);
    int GetSourceObjectCount() const;
    int GetSourceObjectCount(const QelCriteria& criteria) const;
    int GetSourceObjectCount(const QelClassId& classId) const;
    QelObject* GetSourceObject(int index = 0) const;
    QelObject* GetSourceObject(const QelCriteria& criteria, int index = 0) const;
    QelObject* GetSourceObject(const QelClassId& classId, int index = 0) const;
    QelObject* FindSourceObject(const char* name, int startIndex = 0) const;
    QelObject* FindSourceObject(const QelCriteria& criteria, const char* name, int startIndex = 0) const;
    QelObject* FindSourceObject(const QelClassId& classId, const char* name, int startIndex = 0) const;
    int GetDestinationObjectCount() const;
    int GetDestinationObjectCount(const QelCriteria& criteria) const;
    int GetDestinationObjectCount(const QelClassId& classId) const;
    QelObject* GetDestinationObject(int index = 0) const;
    QelObject* GetDestinationObject(const QelCriteria& criteria, int index = 0) const;
    QelObject* GetDestinationObject(const QelClassId& classId, int index = 0) const;
    QelObject* FindDestinationObject(const char* name, int startIndex = 0) const;
    QelObject* FindDestinationObject(const QelCriteria& criteria, const char* name, int startIndex = 0) const;
    QelObject* FindDestinationObject(const QelClassId& classId, const char* name, int startIndex = 0) const;
    // The reference-property setter: asks the owner (false when refused), disconnects every
    // source, connects the object (false when that fails, as for null), marks the value as the
    // property's own and tells the owner; the answer of that notification.
    bool SetReference(QelObject* object);

    // Connections to properties (sources and destinations that are not root properties).
    bool ConnectSourceProperty(const QelProperty& property);
    bool ConnectDestinationProperty(const QelProperty& property);
    bool DisconnectSourceProperty(const QelProperty& property);
    bool DisconnectDestinationProperty(const QelProperty& property);
    bool IsConnectedSourceProperty(const QelProperty& property) const;
    bool IsConnectedDestinationProperty(const QelProperty& property) const;
    int GetSourcePropertyCount() const;
    QelProperty GetSourceProperty(int index = 0) const;
    QelProperty FindSourceProperty(const char* name, int startIndex = 0) const;
    int GetDestinationPropertyCount() const;
    QelProperty GetDestinationProperty(int index = 0) const;
    QelProperty FindDestinationProperty(const char* name, int startIndex = 0) const;
    // Drops the filtered views of the nearest connection point; rebuilt on the next query.
    void ClearConnectCache();

    // The general forms under the object and property forms, with the owners' agreement.
    bool ConnectSrc(const QelProperty& source, QelConnectionType type = 0);
    bool ConnectDst(const QelProperty& destination, QelConnectionType type = 0);
    bool DisconnectSrc(const QelProperty& source);
    bool DisconnectDst(const QelProperty& destination);
    bool DisconnectAllSrc();
    bool DisconnectAllSrc(const QelCriteria& criteria);
    bool DisconnectAllDst();
    bool DisconnectAllDst(const QelCriteria& criteria);
    int GetSrcCount() const;
    int GetSrcCount(const QelCriteria& criteria) const;
    QelProperty GetSrc(int index = 0) const;
    QelProperty GetSrc(const QelCriteria& criteria, int index = 0) const;
    QelProperty FindSrc(const char* name, int startIndex = 0) const;
    QelProperty FindSrc(const QelCriteria& criteria, const char* name, int startIndex = 0) const;
    int GetDstCount() const;
    int GetDstCount(const QelCriteria& criteria) const;
    QelProperty GetDst(int index = 0) const;
    QelProperty GetDst(const QelCriteria& criteria, int index = 0) const;
    QelProperty FindDst(const char* name, int startIndex = 0) const;
    QelProperty FindDst(const QelCriteria& criteria, const char* name, int startIndex = 0) const;

private:
    QelPropertyHandle mHandle;
};

// Sent by an object's emitter after one of its property values was written.
class QelObjectPropertyChanged : public QelTypedEvent<QelObjectPropertyChanged> {
public:
    static constexpr const char* kEventName = "QelObjectPropertyChanged";
    explicit QelObjectPropertyChanged(const QelProperty& changed) : property(changed) {}
    QelProperty property;
};

// Text to value, as the readers of textual settings use it; each answers true (unparsable text
// gives 0).
bool QelTextToValue(double& value, const QelString& text);
bool QelTextToValue(bool& value, const QelString& text);
bool QelTextToValue(int& value, const QelString& text);
bool QelTextToValue(char& value, const QelString& text);
bool QelTextToValue(unsigned char& value, const QelString& text);
bool QelTextToValue(short& value, const QelString& text);
bool QelTextToValue(unsigned short& value, const QelString& text);
bool QelTextToValue(unsigned int& value, const QelString& text);
bool QelTextToValue(int64_t& value, const QelString& text);
bool QelTextToValue(uint64_t& value, const QelString& text);
bool QelTextToValue(QelHalfFloat& value, const QelString& text);
