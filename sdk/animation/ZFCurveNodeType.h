// ZFCurveNodeType: the data type of a curve node: channel count, value size, channel names and the
// text form of a value. 47 built-in types live for the whole process in a registry sorted by name
// (byte order); node code recognises a type by comparing pointers with the constants below.
// A value of n channels is n doubles; a "Time" value is one QelTime.
#pragma once

#include <cstdint>

class ZFCurveNodeType {
public:
    // Value kinds; Base is a type constructed without a kind.
    enum class Kind : uint8_t { Base, Number, Time, Vector, Vector4, Matrix };
    // Channel-name variants of the Vector and Vector4 kinds.
    enum class Names : uint8_t { None, Xyz, Xyzw, Rgb, Rgba, UV, HSB };

    static constexpr int kRegistryCapacity = 50;

    // A type with the base behaviour; with register set it enters the registry.
    ZFCurveNodeType(const char* name, bool registerIt);
    // A built-in kind; registers itself. base null: the type is its own base.
    ZFCurveNodeType(const char* name, Kind kind, Names names, const ZFCurveNodeType* base, bool discrete);
    virtual ~ZFCurveNodeType();
    ZFCurveNodeType(const ZFCurveNodeType&) = delete;
    ZFCurveNodeType& operator=(const ZFCurveNodeType&) = delete;

    virtual bool GetDefaultValue(void* value) const;
    virtual bool FromText(const char* text, void* value) const;
    // Cuts the text to size - 1 characters (Time: an empty text when it does not fit); false for size < 1.
    virtual bool ToText(char* buffer, int size, const void* value) const;
    virtual const char* GetChannelName(int index) const;

    const char* GetName() const { return mName; }
    int GetValueSize() const { return mValueSize; }
    int GetChannelCount() const { return mChannelCount; }
    const ZFCurveNodeType* GetBaseType() const { return mBaseType; }
    const ZFCurveNodeType* GetChannelType() const;
    bool IsDiscrete() const { return mDiscrete; }
    bool IsEqual(const void* a, const void* b, double tolerance) const;
    Kind GetKind() const { return mKind; }

    // Registry. Find: "Trigger" is "Action"; exact byte-wise match otherwise.
    static const ZFCurveNodeType* Find(const char* name);
    // Returns the type found under the same name before the addition (null for a new name). The
    // registry is fixed storage: past kRegistryCapacity entries a type is not added.
    static const ZFCurveNodeType* Register(const ZFCurveNodeType* type);
    static int GetTypeCount();
    static const ZFCurveNodeType* GetType(int index); // null outside 0..count-1

private:
    int32_t mValueSize = 0;
    int32_t mChannelCount = 0;
    const char* mName = "";
    const ZFCurveNodeType* mBaseType = nullptr;
    Kind mKind = Kind::Base;
    Names mNames = Names::None;
    bool mDiscrete = false;
};

// The built-in types.
extern const ZFCurveNodeType* const kZFTypeAction;
extern const ZFCurveNodeType* const kZFTypeBool;
extern const ZFCurveNodeType* const kZFTypeCameraIndex;
extern const ZFCurveNodeType* const kZFTypeColor;
extern const ZFCurveNodeType* const kZFTypeColorAndAlpha;
extern const ZFCurveNodeType* const kZFTypeConeAngle;
extern const ZFCurveNodeType* const kZFTypeEnum;
extern const ZFCurveNodeType* const kZFTypeFieldOfView;
extern const ZFCurveNodeType* const kZFTypeFieldOfViewX;
extern const ZFCurveNodeType* const kZFTypeFieldOfViewY;
extern const ZFCurveNodeType* const kZFTypeFloat;
extern const ZFCurveNodeType* const kZFTypeFog;
extern const ZFCurveNodeType* const kZFTypeHSB;
extern const ZFCurveNodeType* const kZFTypeIKReachRotation;
extern const ZFCurveNodeType* const kZFTypeIKReachTranslation;
extern const ZFCurveNodeType* const kZFTypeInteger;
extern const ZFCurveNodeType* const kZFTypeIntensity;
extern const ZFCurveNodeType* const kZFTypeLclQuaternion;
extern const ZFCurveNodeType* const kZFTypeLclRotation;
extern const ZFCurveNodeType* const kZFTypeLclScaling;
extern const ZFCurveNodeType* const kZFTypeLclTranslation;
extern const ZFCurveNodeType* const kZFTypeLookAt;
extern const ZFCurveNodeType* const kZFTypeMatrix;
extern const ZFCurveNodeType* const kZFTypeMatrixRotation;
extern const ZFCurveNodeType* const kZFTypeMatrixScaling;
extern const ZFCurveNodeType* const kZFTypeMatrixTransformation;
extern const ZFCurveNodeType* const kZFTypeMatrixTranslation;
extern const ZFCurveNodeType* const kZFTypeNumber;
extern const ZFCurveNodeType* const kZFTypeOcclusion;
extern const ZFCurveNodeType* const kZFTypeOpticalCenterX;
extern const ZFCurveNodeType* const kZFTypeOpticalCenterY;
extern const ZFCurveNodeType* const kZFTypeOrientation;
extern const ZFCurveNodeType* const kZFTypeQuaternion;
extern const ZFCurveNodeType* const kZFTypeReal;
extern const ZFCurveNodeType* const kZFTypeRoll;
extern const ZFCurveNodeType* const kZFTypeRotation;
extern const ZFCurveNodeType* const kZFTypeScaling;
extern const ZFCurveNodeType* const kZFTypeScalingUV;
extern const ZFCurveNodeType* const kZFTypeShape;
extern const ZFCurveNodeType* const kZFTypeTime;
extern const ZFCurveNodeType* const kZFTypeTimeWarp;
extern const ZFCurveNodeType* const kZFTypeTranslation;
extern const ZFCurveNodeType* const kZFTypeTranslationUV;
extern const ZFCurveNodeType* const kZFTypeVector;
extern const ZFCurveNodeType* const kZFTypeVector4;
extern const ZFCurveNodeType* const kZFTypeVisibility;
extern const ZFCurveNodeType* const kZFTypeWeight;
