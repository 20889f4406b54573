#include "QelPropertyTestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelDateTime.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"
#include "sdk/object/QelProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::pair<QelPropertyNotifyType, std::string>>;

QelProperty Make(QelObject* owner, QelStandardDataType type, const char* name)
{
    return QelProperty::Create(owner, QelGetStandardDataType(type), name);
}

} // namespace

// Every typed write is converted into the property's own value type.
TEST_F(PropertyTest, TypedWritesConvertIntoTheStoredType)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    struct Case {
        const char* what;
        QelStandardDataType type;
        std::function<bool(QelProperty&)> write;
        bool written;
        std::function<void(const QelProperty&)> check;
    };
    const Case cases[] = {
        {"double into Bool", kQelDataTypeBool, [](QelProperty& p) { return p.Set(0.25); }, true,
         [](const QelProperty& p) { EXPECT_TRUE(p.Get<bool>()); }},
        {"int into ZString", kQelDataTypeZString, [](QelProperty& p) { return p.Set(42); }, true,
         [](const QelProperty& p) { EXPECT_STREQ(p.GetString().Buffer(), "42"); }},
        {"text into Number", kQelDataTypeNumber, [](QelProperty& p) { return p.Set(QelString("3.5abc")); }, true,
         [](const QelProperty& p) { EXPECT_DOUBLE_EQ(p.Get<double>(), 3.5); }},
        {"unparsable text into Integer", kQelDataTypeInteger, [](QelProperty& p) { return p.Set(QelString("x")); },
         true, [](const QelProperty& p) { EXPECT_EQ(p.Get<int>(), 0); }},
        {"double into Time", kQelDataTypeTime, [](QelProperty& p) { return p.Set(1.5); }, false,
         [](const QelProperty& p) { EXPECT_EQ(p.Get<QelTime>().Get(), 0); }},
        {"double into Integer", kQelDataTypeInteger, [](QelProperty& p) { return p.Set(-7.9); }, true,
         [](const QelProperty& p) { EXPECT_EQ(p.Get<int>(), -7); EXPECT_DOUBLE_EQ(p.Get<double>(), -7.0); }},
        {"int into Float", kQelDataTypeFloat, [](QelProperty& p) { return p.Set(3); }, true,
         [](const QelProperty& p) { EXPECT_FLOAT_EQ(p.Get<float>(), 3.0f); }},
        {"int64 into ULongLong", kQelDataTypeULongLong, [](QelProperty& p) { return p.Set(int64_t(1) << 40); }, true,
         [](const QelProperty& p) { EXPECT_EQ(p.Get<uint64_t>(), uint64_t(1) << 40); }},
        {"int into UByte", kQelDataTypeUByte, [](QelProperty& p) { return p.Set(200); }, true,
         [](const QelProperty& p) { EXPECT_EQ(p.Get<unsigned char>(), 200); }},
        {"short into UByte (a narrowing gap)", kQelDataTypeUByte, [](QelProperty& p) { return p.Set(short(20)); },
         false, [](const QelProperty& p) { EXPECT_EQ(p.Get<unsigned char>(), 0); }},
        {"half float into Number", kQelDataTypeNumber, [](QelProperty& p) { return p.Set(QelHalfFloat(0.5f)); },
         true, [](const QelProperty& p) { EXPECT_DOUBLE_EQ(p.Get<double>(), 0.5); }},
        {"vector into Vector", kQelDataTypeVector, [](QelProperty& p) { return p.Set(QelDouble3(1, 2, 3)); }, true,
         [](const QelProperty& p) { EXPECT_EQ(p.Get<QelDouble3>(), QelDouble3(1, 2, 3)); }},
        {"time into Time", kQelDataTypeTime, [](QelProperty& p) { return p.Set(QelTime(12345)); }, true,
         [](const QelProperty& p) { EXPECT_EQ(p.Get<QelTime>().Get(), 12345); }},
        {"text into Bool", kQelDataTypeBool, [](QelProperty& p) { return p.Set(QelString("true")); }, true,
         [](const QelProperty& p) { EXPECT_TRUE(p.Get<bool>()); EXPECT_EQ(p.Get<int>(), 1); }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QelProperty property = Make(lamp, c.type, ("P" + std::to_string(index++)).c_str());
        ASSERT_TRUE(property.IsValid());
        lamp->log.clear();
        EXPECT_EQ(c.write(property), c.written);
        c.check(property);
        // A refused conversion gets as far as the request and stops before the notice.
        const Log expected = c.written ? Log{{kQelPropertyNotifySetRequest, property.GetNameAsCStr()},
                                             {kQelPropertyNotifySet, property.GetNameAsCStr()},
                                             {kQelPropertyNotifyGetRequest, property.GetNameAsCStr()}}
                                       : Log{{kQelPropertyNotifySetRequest, property.GetNameAsCStr()}};
        ASSERT_GE(lamp->log.size(), expected.size());
        EXPECT_EQ(Log(lamp->log.begin(), lamp->log.begin() + long(expected.size())), expected);
    }
}

TEST_F(PropertyTest, EnumsGoThroughTheIntForm)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    QelProperty mode = lamp->FindProperty("Mode");
    EXPECT_EQ(mode.Get<int>(), kLampModeDefault);
    EXPECT_STREQ(mode.GetEnumValue(mode.Get<int>()), "On");
    EXPECT_TRUE(mode.Set(2));
    EXPECT_EQ(mode.Get<int>(), 2);
    EXPECT_TRUE(mode.Set(17)) << "an index outside the list is stored as given";
    EXPECT_EQ(mode.Get<int>(), 17);
    EXPECT_EQ(mode.GetEnumValue(mode.Get<int>()), nullptr);
}

TEST_F(PropertyTest, CheckEqualWritesAgainstTheInheritedValue)
{
    QelLampObject* first = NewLamp("first");
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_TRUE(first && lamp);
    QelProperty intensity = lamp->FindProperty("Intensity");

    // The value it already inherits: nothing stored, no notice.
    lamp->log.clear();
    EXPECT_FALSE(intensity.Set(kLampIntensityDefault));
    EXPECT_EQ(intensity.GetValueInheritType(), 1);
    EXPECT_EQ(lamp->log, (Log{{kQelPropertyNotifySetRequest, "Intensity"}}));

    // The generic write without check-equal stores an own copy and notifies.
    lamp->log.clear();
    EXPECT_TRUE(intensity.Set(&kLampIntensityDefault, kQelValueNumber, false));
    EXPECT_EQ(intensity.GetValueInheritType(), 0);
    EXPECT_EQ(lamp->log, (Log{{kQelPropertyNotifySetRequest, "Intensity"}, {kQelPropertyNotifySet, "Intensity"}}));

    // An own value written back to the inherited one is dropped.
    EXPECT_TRUE(intensity.Set(1.0));
    EXPECT_EQ(intensity.GetValueInheritType(), 0);
    EXPECT_TRUE(intensity.Set(kLampIntensityDefault));
    EXPECT_EQ(intensity.GetValueInheritType(), 1);
    EXPECT_TRUE(intensity.HasDefaultValue());
}

TEST_F(PropertyTest, OwnerVetoesWritesAndRefusesReads)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    QelProperty intensity = lamp->FindProperty("Intensity");
    QelProperty url = lamp->FindProperty("Url");
    ASSERT_TRUE(url.Set(QelString("file.png")));

    lamp->vetoWrites = true;
    lamp->log.clear();
    EXPECT_FALSE(intensity.Set(5.0));
    EXPECT_FALSE(intensity.Set(&kLampIntensityDefault, kQelValueNumber, false));
    EXPECT_FALSE(url.Set(QelString("other.png")));
    EXPECT_EQ(lamp->log, (Log{{kQelPropertyNotifySetRequest, "Intensity"},
                              {kQelPropertyNotifySetRequest, "Intensity"},
                              {kQelPropertyNotifySetRequest, "Url"}}));
    lamp->vetoWrites = false;
    EXPECT_DOUBLE_EQ(intensity.Get<double>(), kLampIntensityDefault);
    EXPECT_EQ(intensity.GetValueInheritType(), 1);

    lamp->refuseReads = true;
    EXPECT_DOUBLE_EQ(intensity.Get<double>(), 0.0) << "the read result of the table";
    EXPECT_FALSE(lamp->FindProperty("Visibility").Get<bool>());
    EXPECT_STREQ(url.GetString().Buffer(), "");
    double untouched = -1.0;
    EXPECT_FALSE(intensity.Get(&untouched, kQelValueNumber));
    EXPECT_DOUBLE_EQ(untouched, -1.0);
    lamp->refuseReads = false;

    // The read happens after the answer: what the owner writes while answering is read.
    lamp->fillOnRead = true;
    lamp->fillValue = 77.0;
    EXPECT_DOUBLE_EQ(intensity.Get<double>(), 77.0);
    lamp->fillOnRead = false;

    // With its notification bit clear the owner takes no part.
    lamp->SetObjectFlags(kQelObjectFlagNotify, false);
    lamp->vetoWrites = true;
    lamp->log.clear();
    EXPECT_TRUE(intensity.Set(6.0));
    EXPECT_DOUBLE_EQ(intensity.Get<double>(), 6.0);
    EXPECT_TRUE(lamp->log.empty());
    EXPECT_TRUE(intensity.NotifySetRequest());
}

TEST_F(PropertyTest, WrittenValuesReachTheEmitter)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    struct Seen {
        std::vector<QelProperty> properties;
        static void Record(const QelObjectPropertyChanged* event, void* self)
        {
            static_cast<Seen*>(self)->properties.push_back(event->property);
        }
    } seen;
    auto* handler = QelNew<QelFunctionEventHandler<QelObjectPropertyChanged>>(&Seen::Record, &seen);
    ASSERT_NE(handler, nullptr);
    lamp->GetEmitter().AddListener(*handler);

    QelProperty intensity = lamp->FindProperty("Intensity");
    EXPECT_TRUE(intensity.Set(3.0));
    EXPECT_TRUE(intensity.Set(kLampIntensityDefault)) << "back to the inherited value";
    lamp->vetoWrites = true;
    EXPECT_FALSE(intensity.Set(4.0));
    lamp->vetoWrites = false;
    intensity.Get<double>();
    // Written twice (the second write dropped the own value); the vetoed one and the read send nothing.
    ASSERT_EQ(seen.properties.size(), 2u);
    EXPECT_EQ(seen.properties[0], intensity);
}

TEST_F(PropertyTest, TemplatePropertiesHaveNoOwnerToAsk)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    lamp->vetoWrites = true;
    QelProperty templateIntensity = QelProperty(lamp->GetClassRootProperty()).Find("Intensity");
    ASSERT_TRUE(templateIntensity.IsValid());
    EXPECT_EQ(templateIntensity.GetOwner(), nullptr);
    EXPECT_TRUE(templateIntensity.Set(9.0));
    lamp->vetoWrites = false;
    EXPECT_DOUBLE_EQ(lamp->FindProperty("Intensity").Get<double>(), 9.0) << "the object follows its template";
}

TEST_F(PropertyTest, InvalidPropertiesReadTheTableDefaults)
{
    const QelProperty invalid;
    EXPECT_EQ(invalid.Get<int>(), 0);
    EXPECT_FALSE(invalid.Get<bool>());
    EXPECT_DOUBLE_EQ(invalid.Get<double>(), 0.0);
    EXPECT_EQ(invalid.Get<QelDouble4x4>(), QelDouble4x4());
    EXPECT_EQ(invalid.Get<QelHalfFloat>().GetBits(), 0);
    EXPECT_EQ(invalid.Get<QelBlob>().GetSize(), 0);
    EXPECT_STREQ(invalid.GetString().Buffer(), "");
    QelProperty writable;
    EXPECT_FALSE(writable.Set(1.0));
    EXPECT_FALSE(writable.CopyValue(invalid));
    EXPECT_FALSE(invalid.CompareValue(invalid));
}

TEST_F(PropertyTest, CopyAndCompareValues)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    QelProperty vector = Make(lamp, kQelDataTypeVector, "Vec");
    QelProperty color = lamp->FindProperty("Color");
    QelProperty number = Make(lamp, kQelDataTypeNumber, "Num");
    QelProperty single = Make(lamp, kQelDataTypeFloat, "Flt");
    QelProperty refA = Make(lamp, kQelDataTypeReference, "RefA");
    QelProperty refB = Make(lamp, kQelDataTypeReference, "RefB");

    ASSERT_TRUE(vector.Set(QelDouble3(0.1, 0.2, 0.3)));
    EXPECT_FALSE(color.CompareValue(vector));
    EXPECT_TRUE(color.CopyValue(vector)) << "Vector and Color are both three doubles";
    EXPECT_EQ(color.Get<QelDouble3>(), QelDouble3(0.1, 0.2, 0.3));
    EXPECT_TRUE(color.CompareValue(vector));

    ASSERT_TRUE(number.Set(2.0));
    EXPECT_FALSE(single.CopyValue(number)) << "Number and Float differ in value type";
    EXPECT_FLOAT_EQ(single.Get<float>(), 0.0f);
    ASSERT_TRUE(single.Set(2.0f));
    EXPECT_TRUE(number.CompareValue(single)) << "compared in this property's type";
    EXPECT_FALSE(refA.CopyValue(refB));
    EXPECT_FALSE(refA.CompareValue(refB));
    EXPECT_FALSE(refA.CompareValue(refA));

    ASSERT_TRUE(number.Set(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(number.CompareValue(number)) << "a NaN equals nothing";

    QelProperty blobA = Make(lamp, kQelDataTypeBlob, "BlobA");
    QelProperty blobB = Make(lamp, kQelDataTypeBlob, "BlobB");
    QelBlob bytes;
    bytes.Assign("abc", 3);
    ASSERT_TRUE(blobA.Set(bytes));
    EXPECT_FALSE(blobA.CompareValue(blobB));
    EXPECT_TRUE(blobB.CopyValue(blobA));
    EXPECT_TRUE(blobA.CompareValue(blobB));
    EXPECT_EQ(blobB.Get<QelBlob>().GetSize(), 3);

    // The copy reads the source with a read request and writes with a set request.
    QelLampObject* other = NewLamp("other");
    ASSERT_NE(other, nullptr);
    other->log.clear();
    lamp->log.clear();
    EXPECT_TRUE(lamp->FindProperty("Intensity").CopyValue(QelProperty::Create(other, number)));
    EXPECT_EQ(other->log, (Log{{kQelPropertyNotifyGetRequest, "Num"}}));
    EXPECT_EQ(lamp->log, (Log{{kQelPropertyNotifySetRequest, "Intensity"}, {kQelPropertyNotifySet, "Intensity"}}));
}

TEST(QelTextToValueTest, ParsesLikeTheCRuntime)
{
    double d = -1;
    EXPECT_TRUE(QelTextToValue(d, QelString("2.5e1x")));
    EXPECT_DOUBLE_EQ(d, 25.0);
    bool b = true;
    EXPECT_TRUE(QelTextToValue(b, QelString("True")));
    EXPECT_FALSE(b) << "only the exact text \"true\"";
    EXPECT_TRUE(QelTextToValue(b, QelString("true")));
    EXPECT_TRUE(b);
    int i = -1;
    EXPECT_TRUE(QelTextToValue(i, QelString("junk")));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(QelTextToValue(i, QelString("-12x")));
    EXPECT_EQ(i, -12);
    char c = 0;
    EXPECT_TRUE(QelTextToValue(c, QelString("300")));
    EXPECT_EQ(c, char(300 & 0xFF)) << "truncated to the target width";
    unsigned short us = 0;
    EXPECT_TRUE(QelTextToValue(us, QelString("65537")));
    EXPECT_EQ(us, 1);
    unsigned int u = 0;
    EXPECT_TRUE(QelTextToValue(u, QelString("4000000000")));
    EXPECT_EQ(u, 4000000000u);
    int64_t ll = 0;
    EXPECT_TRUE(QelTextToValue(ll, QelString("-9000000000")));
    EXPECT_EQ(ll, -9000000000LL);
    uint64_t ull = 0;
    EXPECT_TRUE(QelTextToValue(ull, QelString("18000000000000000000")));
    EXPECT_EQ(ull, 18000000000000000000ULL);
    QelHalfFloat h;
    EXPECT_TRUE(QelTextToValue(h, QelString("1.5")));
    EXPECT_FLOAT_EQ(h.ToFloat(), 1.5f);
}
