/*
 * Checks that a capture object reports a begin or an end when its state really changes. Each case
 * is a string of calls, and two commands bound to SGestureLog write a letter per notification, so
 * the log shows both the number and the order of events.
 */
#include "Velmor/Core/CCapture.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <gtest/gtest.h>

#include <string>

using Velmor::Core::CCapture;

namespace
{

struct SGestureLog
{
    std::string log;
    void Begin() { log += 'B'; }
    void End() { log += 'E'; }
};

} // namespace

TEST(CCapture, NotifiesOnlyOnChangesOfState)
{
    // In "beee" the first e ends the capture and logs E; the other two find nothing to end, which
    // leaves "BE". A lone e logs nothing because capturing starts out off.
    const struct
    {
        const char* calls;
        const char* expected;
        bool capturingAfter;
    } cases[] = {
        {"bb", "B", true},
        {"e", "", false},
        {"bebe", "BEBE", false},
        {"beee", "BE", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.calls);
        SGestureLog gestures;
        // Both commands are declared before the capture, so they outlive the providers that hold
        // pointers to them.
        Velmor::Core::TCommand<SGestureLog> begin(&gestures, &SGestureLog::Begin);
        Velmor::Core::TCommand<SGestureLog> end(&gestures, &SGestureLog::End);
        CCapture capture;
        EXPECT_FALSE(capture.IsCapturing());
        capture.GetBeginCaptureEventProvider()->AddListener(&begin);
        capture.GetEndCaptureEventProvider()->AddListener(&end);
        for (const char* call = c.calls; *call != '\0'; ++call)
        {
            if (*call == 'b')
                capture.BeginCapture();
            else
                capture.EndCapture();
        }
        EXPECT_EQ(gestures.log, c.expected);
        EXPECT_EQ(capture.IsCapturing(), c.capturingAfter);
    }
}
