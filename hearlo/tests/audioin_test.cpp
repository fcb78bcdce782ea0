// The recording interface without a capture device: every device call fails with a reason the
// reading window can show, and the clocks answer 0.
#include "hearlo/AbstractAudioinClass2.h"

#include <gtest/gtest.h>

TEST(AudioinClass, DeviceCallsFailWithAReason)
{
    CAbstractAudioinClass2 recorder(1);
    EXPECT_LT(recorder.GetInterfaces(), 0);
    EXPECT_FALSE(recorder.m_strLastError.IsEmpty());
    EXPECT_LT(recorder.InitInputDevice(), 0);
    EXPECT_LT(recorder.BuildGraph(1, 2, "x.mpg", ""), 0);
    EXPECT_EQ(recorder.StartRecording(""), 0);

    __int64 now = 5;
    EXPECT_EQ(recorder.GetTime(now), 0);
    EXPECT_EQ(now, 0);
    double delay = -1;
    recorder.SetStartZeit();
    EXPECT_EQ(recorder.GetDelay(delay), 0) << "no onset mark";
    recorder.m_nStepMark = 1000;
    recorder.m_nOnsetMark = 1250;
    ASSERT_EQ(recorder.GetDelay(delay), 1);
    EXPECT_DOUBLE_EQ(delay, 0.25);
}
