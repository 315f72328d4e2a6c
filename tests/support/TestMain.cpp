#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE's message manager and GUI classes need their initialiser; components are
// built without showing them on screen unless a test asks for a window.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
