// An object class that declares its properties the way every SDK class does (QelProperty::Create
// with check-existing, defaults written only when asked or new, Declared on every one), logs the
// property notifications it receives and can refuse writes and reads.
#pragma once

#include "QelObjectTestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelProperty.h"

#include <string>
#include <utility>
#include <vector>

inline constexpr double kLampIntensityDefault = 100.0;
inline constexpr int kLampModeDefault = 1;
inline const char* const kLampModes[] = {"Off", "On", "Auto"};

class QelLampObject : public QelObject {
public:
    inline static QelClassId ClassId;
    inline static int sLive = 0;
    inline static std::vector<bool> sConstructCalls;

    QelClassId GetClassId() const override { return ClassId; }

    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(QelLampObject));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) QelLampObject(manager, name), source);
    }

    void ConstructProperties(bool first) override
    {
        sConstructCalls.push_back(first);
        QelObject::ConstructProperties(first);
        const bool on = true;
        Declare(kQelDataTypeBool, "Visibility", on, first, kQelPropertyFlagAnimatable);
        QelProperty intensity =
            Declare(kQelDataTypeNumber, "Intensity", kLampIntensityDefault, first, kQelPropertyFlagAnimatable);
        if (first) intensity.SetLimits(0.0, 200.0);
        QelProperty mode = Declare(kQelDataTypeEnum, "Mode", kLampModeDefault, first);
        for (const char* text : kLampModes) enumAdds.push_back(mode.AddEnumValue(text));
        Declare(kQelDataTypeZString, "Url", QelString(""), first);
        Declare(kQelDataTypeColor, "Color", QelDouble3(1.0, 1.0, 1.0), first);
        // A nested level: "Shape|Radius".
        bool found = false;
        QelProperty shape = QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeCompound), "Shape",
                                                nullptr, true, &found);
        shape.ModifyFlag(kQelPropertyFlagDeclared, true);
        QelProperty radius = QelProperty::Create(shape, QelGetStandardDataType(kQelDataTypeFloat), "Radius",
                                                 "Lamp radius", true, &found);
        if (first || !found) {
            const float r = 0.5f;
            radius.Set(&r, kQelValueFloat, false);
        }
        radius.ModifyFlag(kQelPropertyFlagDeclared, true);
    }

    bool PropertyNotify(QelPropertyNotifyType type, QelProperty& property) override
    {
        log.emplace_back(type, property.GetName().Buffer());
        if (type == kQelPropertyNotifySetRequest && vetoWrites) return false;
        if (type == kQelPropertyNotifyGetRequest) {
            if (refuseReads) return false;
            // An owner may fill the value in while it answers; the read sees it.
            if (fillOnRead) property.GetHandle().Set(&fillValue, kQelValueNumber, false);
        }
        return QelObject::PropertyNotify(type, property);
    }

    std::vector<std::pair<QelPropertyNotifyType, std::string>> log;
    std::vector<int> enumAdds;
    bool vetoWrites = false;
    bool refuseReads = false;
    bool fillOnRead = false;
    double fillValue = 0.0;

protected:
    QelLampObject(QelManager* manager, const char* name) : QelObject(manager, name) { ++sLive; }
    ~QelLampObject() override { --sLive; }

private:
    template <typename T>
    QelProperty Declare(QelStandardDataType type, const char* name, const T& value, bool first,
                        QelPropertyFlags flags = kQelPropertyFlagNone)
    {
        bool found = false;
        QelProperty property = QelProperty::Create(this, QelGetStandardDataType(type), name, nullptr, true, &found);
        if (first || !found) {
            property.ModifyFlag(flags, true);
            property.Set(&value, QelPropertyValueTraits<T>::kType, false);
        }
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        return property;
    }
};

class PropertyTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        QelLampObject::ClassId =
            manager->RegisterRuntimeClass("QelLampObject", QelObject::ClassId, &QelLampObject::Allocate, "Lamp", nullptr);
        ASSERT_TRUE(QelLampObject::ClassId.IsValid());
        QelLampObject::sConstructCalls.clear();
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        EXPECT_EQ(QelLampObject::sLive, 0);
    }

    QelLampObject* NewLamp(const char* name, const QelObject* source = nullptr)
    {
        return static_cast<QelLampObject*>(manager->CreateObject(QelLampObject::ClassId, name, nullptr, source));
    }
};
