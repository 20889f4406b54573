#include "sdk/object/QelValueHolder.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelString.h"

#include <gtest/gtest.h>

TEST(QelValueHolder, HoldsTheTypesDefaultAndConvertsBothWays)
{
    QelValueHolder* vector = QelValueHolder::Create(kQelValueVector);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->GetValueType(), kQelValueVector);
    EXPECT_EQ(vector->GetComponentCount(), 3);
    EXPECT_EQ(vector->Get<QelDouble3>(), QelDouble3(0.0, 0.0, 0.0));
    const QelDouble3 v(1.5, -2.0, 3.0);
    EXPECT_TRUE(vector->Set(&v, kQelValueVector));
    EXPECT_EQ(vector->Get<QelDouble3>(), v);
    QelValueHolder::Destroy(vector);

    QelValueHolder* number = QelValueHolder::Create(kQelValueNumber);
    ASSERT_NE(number, nullptr);
    const int three = 3;
    EXPECT_TRUE(number->Set(&three, kQelValueInteger));
    EXPECT_DOUBLE_EQ(number->Get<double>(), 3.0);
    float f = 0.0f;
    EXPECT_TRUE(number->Get(&f, kQelValueFloat));
    EXPECT_EQ(f, 3.0f);
    QelValueHolder::Destroy(number);

    QelValueHolder* text = QelValueHolder::Create(kQelValueString);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetComponentCount(), 0);
    QelValueHolder::Destroy(text);
}

TEST(QelValueHolder, TypesWithoutStorageGiveNoHolder)
{
    EXPECT_EQ(QelValueHolder::Create(kQelValueUndefined), nullptr);
    EXPECT_EQ(QelValueHolder::Create(QelValueType(99)), nullptr);
    QelValueHolder::Destroy(nullptr);
}
