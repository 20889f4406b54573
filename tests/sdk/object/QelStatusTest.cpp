#include "sdk/object/QelStatus.h"

#include <gtest/gtest.h>

#include <string>

TEST(QelStatusTest, DefaultMessagesByCode)
{
    struct Case {
        int code;
        int expectedCode;
        const char* message;
    } const cases[] = {
        {0, 0, ""},
        {1, 1, "Unknown error"},
        {2, 2, "Insufficient memory"},
        {3, 3, "Invalid parameter"},
        {4, 4, "Index out of range"},
        {5, 5, "Invalid password"},
        {6, 6, "Unsupported file version"},
        {7, 7, "Invalid file"},
        {8, 0, ""},
        {-1, 0, ""},
    };
    for (const Case& c : cases) {
        QelStatus status;
        status.SetCode(2); // something to overwrite
        status.SetCode(c.code);
        EXPECT_EQ(status.GetCode(), c.expectedCode) << c.code;
        EXPECT_STREQ(status.GetErrorString(), c.message) << c.code;
    }
}

TEST(QelStatusTest, ConstructionCopyAndClear)
{
    const QelStatus fresh;
    EXPECT_EQ(fresh.GetCode(), 0);
    EXPECT_STREQ(fresh.GetErrorString(), "");

    // A code alone does not bring its default message.
    const QelStatus six(6);
    EXPECT_EQ(six.GetCode(), 6);
    EXPECT_STREQ(six.GetErrorString(), "");

    QelStatus a;
    a.SetCode(3, "Bad %s", "x");
    QelStatus b(a);
    QelStatus c;
    c = a;
    a.Clear();
    EXPECT_EQ(a.GetCode(), 0);
    EXPECT_STREQ(a.GetErrorString(), "");
    for (const QelStatus* s : {&b, &c}) {
        EXPECT_EQ(s->GetCode(), 3);
        EXPECT_STREQ(s->GetErrorString(), "Bad x");
    }
}

TEST(QelStatusTest, FormattedMessages)
{
    QelStatus status;
    status.SetCode(3, "Bad %s", "x");
    EXPECT_EQ(status.GetCode(), 3);
    EXPECT_STREQ(status.GetErrorString(), "Bad x");

    // Any code is kept with a message, also one without a default text.
    status.SetCode(42, "Line %d", 17);
    EXPECT_EQ(status.GetCode(), 42);
    EXPECT_STREQ(status.GetErrorString(), "Line 17");

    // An empty or null format falls back to the default message.
    const std::string empty;
    status.SetCode(3, empty.c_str());
    EXPECT_STREQ(status.GetErrorString(), "Invalid parameter");
    status.SetCode(9, nullptr);
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_STREQ(status.GetErrorString(), "");
}

TEST(QelStatusTest, LongMessagesAreCutAt4096)
{
    const std::string longText(10000, 'q');
    QelStatus formatted;
    formatted.SetCode(1, "%s", longText.c_str());
    QelStatus verbatim;
    verbatim.SetCodeAndMessage(1, longText.c_str());
    for (const QelStatus* s : {&formatted, &verbatim}) {
        EXPECT_EQ(std::string(s->GetErrorString()), longText.substr(0, QelStatus::kMaxMessageLength));
    }
    const std::string exact(QelStatus::kMaxMessageLength, 'e');
    verbatim.SetCodeAndMessage(1, exact.c_str());
    EXPECT_EQ(std::string(verbatim.GetErrorString()), exact);
}

TEST(QelStatusTest, OutsideTextIsStoredVerbatim)
{
    // Text read from a file may carry conversion directives; it must never act as a format.
    const char* const hostile = "%s%n%x%p%%%d%n%s";
    QelStatus status;
    status.SetCodeAndMessage(7, hostile);
    EXPECT_EQ(status.GetCode(), 7);
    EXPECT_STREQ(status.GetErrorString(), hostile);

    // As an argument of a literal format it is copied as it stands too.
    status.SetCode(1, "Cannot read \"%s\"", hostile);
    EXPECT_EQ(std::string(status.GetErrorString()), std::string("Cannot read \"") + hostile + "\"");

    // No text: the default message.
    status.SetCodeAndMessage(4, nullptr);
    EXPECT_STREQ(status.GetErrorString(), "Index out of range");
    status.SetCodeAndMessage(12, "");
    EXPECT_EQ(status.GetCode(), 0);
}
