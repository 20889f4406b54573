// QelBindingOperator: a binding table whose entries name the arguments of a function that
// computes a shader parameter from the shaded object ("AddOp", "ConditionalOperator" ...). An
// argument is the entry whose destination is the argument's name; its source is a property path
// on the shaded object, another operator of the same implementation, or a constant of it.
// Functions come from a process-wide registry (name -> creator), filled while the class table is
// registered and emptied when it is torn down; an operator makes its function object on first
// evaluation and keeps it until destructed.
// Evaluated values are (value type, QelValueAllocate'd pointer) pairs; receivers free them with
// FreeValue.
#pragma once

#include "sdk/object/QelValueType.h"
#include "sdk/shading/QelBindingTable.h"

class QelBindingOperator;
class QelImplementation;

class QelBindingOperatorFunction {
public:
    virtual ~QelBindingOperatorFunction() = default;
    virtual bool Evaluate(const QelBindingOperator* op, const QelObject* object, QelValueType* outType,
                          void** outValue) const = 0;
    // The argument value that makes the function yield the target; with set, written into the
    // argument's property. Functions without a reverse form answer false.
    virtual bool ReverseEvaluate(const QelBindingOperator* op, const QelObject* object, const void* target,
                                 void** outValue, QelValueType* outType, bool set, int mode) const = 0;
};

class QelBindingOperatorFunctionCreator {
public:
    virtual ~QelBindingOperatorFunctionCreator() = default;
    virtual const char* GetFunctionName() const = 0;
    // A new function object from the SDK allocator; null when memory runs out.
    virtual QelBindingOperatorFunction* CreateFunction() const = 0;
};

class QelBindingOperator : public QelBindingTableBase {
public:
    static QelClassId ClassId;

    static constexpr const char* kFunctionName = "FunctionName";
    static constexpr const char* kTargetName = "TargetName";

    // The registered functions, in registration order.
    static constexpr const char* kAssignOp = "AssignOp";
    static constexpr const char* kConditionalOperator = "ConditionalOperator";
    static constexpr const char* kSwitchOperator = "SwitchOperator";
    static constexpr const char* kTRSToMatrix = "TRSToMatrix";
    static constexpr const char* kAddOp = "AddOp";
    static constexpr const char* kSubstractOp = "SubstractOp";
    static constexpr const char* kMultiplyOp = "MultiplyOp";
    static constexpr const char* kMultiplyDistOp = "MultiplyDistOp";
    static constexpr const char* kOneOverXOp = "OneOverXOp";
    static constexpr const char* kPowerOp = "PowerOp";
    static constexpr const char* kDegreeToRadian = "DegreeToRadian";
    static constexpr const char* kVectorDegreeToVectorRadian = "VectorDegreeToVectorRadian";
    static constexpr const char* kSphericalToCartesian = "SphericalToCartesian";
    static constexpr const char* kIsSceneYUp = "IsSceneYUp";
    static constexpr const char* kSymbolIDOp = "SymbolIDOp";
    static constexpr const char* kSpotDistributionChooser = "SpotDistributionChooser";
    static constexpr const char* kNodePosition = "NodePosition";
    static constexpr const char* kNodeDirection = "NodeDirection";

    static QelBindingOperator* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelBindingOperator* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    void Destruct(bool recursive) override;

    // False for a null argument, without a function, or when the function fails.
    bool Evaluate(const QelObject* object, QelValueType* outType, void** outValue) const;
    bool ReverseEvaluate(const QelObject* object, const void* target, void** outValue, QelValueType* outType,
                         bool set = false, int mode = 0) const;
    // The value of the argument of that name, as a new value of its base type.
    bool EvaluateEntry(const QelObject* object, const char* argument, QelValueType* outType, void** outValue) const;
    // The property behind a property or constant argument (not "Reference" typed).
    bool GetEntryProperty(const QelObject* object, const char* argument, QelProperty& property) const;
    static void FreeValue(QelValueType type, void* value);

    // The implementation the operator belongs to: the first destination implementation.
    QelImplementation* GetImplementation() const;

    // Makes the function object from "FunctionName" when the registry knows the name.
    void InstantiateFunction() const;
    // Registers the 18 built-in functions once per process; Unregister removes their names.
    static void RegisterFunctions();
    static void UnregisterFunctions();
    static const QelBindingOperatorFunctionCreator* FindFunctionCreator(const char* name);

    QelProperty FunctionName;
    QelProperty TargetName;

protected:
    QelBindingOperator(QelManager* manager, const char* name);
    ~QelBindingOperator() override;

private:
    // Made on first evaluation; logically part of the operator's evaluation state.
    mutable QelBindingOperatorFunction* mFunction = nullptr;
};

// Argument conversions of the functions; false (and 0 / false / empty) for a type without rule.
bool QelBindingValueToInt(QelValueType type, const void* value, int& result);
bool QelBindingValueToFloat(QelValueType type, const void* value, float& result);
bool QelBindingValueToDouble3(QelValueType type, const void* value, double result[3]);
bool QelBindingValueToBool(QelValueType type, const void* value, bool& result);
bool QelBindingValueToText(QelValueType type, const void* value, QelString& result);
