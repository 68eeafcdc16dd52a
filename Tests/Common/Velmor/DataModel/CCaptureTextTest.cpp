/*
 * Checks a text value that reads back as an empty string after null, and the begin and end events
 * of its capture gesture. Listeners append one letter per event to a shared log, so a single
 * string comparison proves both the number and the order of events.
 */
#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <gtest/gtest.h>

#include <string>

using Velmor::Core::TCommand;
using Velmor::DataModel::CCaptureText;

namespace
{
struct SLog
{
    std::string log;
    void Changed() { log += 'c'; }
    void Begin() { log += 'B'; }
    void End() { log += 'E'; }
};
} // namespace

TEST(CCaptureText, NeverAnswersNullAndNotifiesEveryWrite)
{
    CCaptureText text(nullptr);
    ASSERT_NE(text.GetValue(), nullptr);
    EXPECT_STREQ(text.GetValue(), "");

    SLog events;
    TCommand<SLog> changed(&events, &SLog::Changed);
    text.GetValueChangedEventProvider()->AddListener(&changed);
    text.SetValue("abc");
    text.SetValue("abc");
    // The argument points into the object's own text, so the old text must stay readable until the
    // new one is stored.
    text.SetValue(text.GetValue());
    EXPECT_STREQ(text.GetValue(), "abc");
    text.SetValue(nullptr);
    ASSERT_NE(text.GetValue(), nullptr);
    EXPECT_STREQ(text.GetValue(), "");
    // Four writes give four events, although two of them repeat the same text.
    EXPECT_EQ(events.log, "cccc");

    CCaptureText initial("start");
    EXPECT_STREQ(initial.GetValue(), "start");
}

TEST(CCaptureText, GestureIsAFlag)
{
    CCaptureText text;
    SLog events;
    TCommand<SLog> begin(&events, &SLog::Begin);
    TCommand<SLog> end(&events, &SLog::End);
    text.GetBeginCaptureEventProvider()->AddListener(&begin);
    text.GetEndCaptureEventProvider()->AddListener(&end);
    text.EndCapture();
    text.BeginCapture();
    text.BeginCapture();
    EXPECT_TRUE(text.IsCapturing());
    text.EndCapture();
    text.EndCapture();
    EXPECT_FALSE(text.IsCapturing());
    // Five calls leave two events: the end without a begin, the repeated begin and the repeated
    // end are silent.
    EXPECT_EQ(events.log, "BE");
}
