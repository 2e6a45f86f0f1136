#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

// Runs the tests on the message thread with JUCE initialised.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

#if JUCE_LINUX
    // JUCE installs its forgiving X error handler only inside a JUCE application; without a
    // window manager (Xvfb) some window hints fail harmlessly, and Xlib's default would exit.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
#endif

    return RUN_ALL_TESTS();
}
