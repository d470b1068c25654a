// JUCE's parameter state and editors need a message manager; this gives the tests one
// without a display.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
// Keeps JUCE's timer thread alive for the whole run, as any host's own timers do. JUCE 8 stops
// that thread when its last timer goes, waiting for it each time, and the tests create and
// delete processors one after another.
struct TimerThreadKeeper final : juce::Timer
{
    void timerCallback() override {}
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    const TimerThreadKeeper keeper;
    return RUN_ALL_TESTS();
}
