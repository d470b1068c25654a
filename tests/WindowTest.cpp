// The built plug-in in a real top-level window, as a Linux host shows it: the .vst3 loaded
// through JUCE's VST3 hosting, its editor embedded in a window on the X server, the window
// photographed with the server's own tools (ImageMagick's import) and clicked with xdotool.
// Runs under its own Xvfb (see tests/CMakeLists.txt) and exits 0 when every check passes.

#include "LoadedBinary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <iostream>

namespace
{
const juce::Colour background { 0xff0d0c0f };
const juce::Colour gold { 0xffe6b450 };

// Inside the "1/4" segment of the rate strip, clear of its label, and its centre for the click.
const juce::Point<int> quarterFill { 42, 152 };
const juce::Point<int> quarterCentre { 60, 162 };
// Inside the "1/16" segment, lit at the default rate.
const juce::Point<int> sixteenthFill { 198, 152 };

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Runs a tool to its end. The message thread may block here: the X server queues whatever
// the tool causes until the event loop picks it up again.
bool runTool (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        std::cout << "cannot start " << command[0] << "\n";
        return false;
    }

    const auto output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (20000) || process.getExitCode() != 0)
    {
        std::cout << command.joinIntoString (" ") << " failed: " << output << "\n";
        return false;
    }
    return true;
}

struct GestureCounter final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    int begins = 0, ends = 0;
};

class HostWindow final : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
        : DocumentWindow ("Wexo-Halcyra window test", juce::Colours::black, 0)
    {
        // Without a window manager a native title bar draws nothing, so the window is exactly
        // the size of the plug-in's view.
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    void closeButtonPressed() override {}
};
} // namespace

class WindowTestApp final : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "WexoWindowTest"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, WEXO_VST3_BUNDLE);
        if (found.isEmpty())
            return finish ("the plug-in was not found at " WEXO_VST3_BUNDLE);

        juce::String error;
        plugin = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
        if (plugin == nullptr)
            return finish ("the plug-in did not load: " + error);
        if (const auto others = wexohost::binariesNotFrom (WEXO_VST3_BUNDLE, "Wexo-Halcyra.so"); ! others.empty())
            return finish ("loaded " + juce::String (others) + " instead of the binary of " WEXO_VST3_BUNDLE);

        for (auto* p : plugin->getParameters())
            if (p->getName (100) == "Rate")
                rate = p;
        if (rate == nullptr)
            return finish ("no Rate parameter");
        rate->addListener (&gestures);

        editor.reset (plugin->createEditorIfNeeded());
        if (editor == nullptr)
            return finish ("the plug-in made no editor");
        window = std::make_unique<HostWindow> (*editor);

        renders.createDirectory();
        advance (0);
        startTimer (100);
    }

    void shutdown() override
    {
        window = nullptr;
        editor = nullptr;
        if (rate != nullptr)
            rate->removeListener (&gestures);
        plugin = nullptr;
    }

    void systemRequestedQuit() override { quit(); }

private:
    void timerCallback() override
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return finish ("timed out at stage " + juce::String (stage));

        switch (stage)
        {
            case 0: waitForFirstPaint(); break;
            case 1: checkWindow(); break;
            case 2: waitForParameter(); break;
            case 3: checkLitSegment(); break;
            default: break;
        }
    }

    // The plug-in paints on its own connection to the server; wait until its background shows.
    void waitForFirstPaint()
    {
        if (capture ("window") && shot.getWidth() > 995 && shot.getHeight() > 590
            && near (shot.getPixelAt (995, 590), background, 2))
            advance (1);
    }

    void checkWindow()
    {
        check (shot.getWidth() == 1000 && shot.getHeight() == 592,
               "the window is " + juce::String (shot.getWidth()) + " x " + juce::String (shot.getHeight()) + ", not 1000 x 592");
        check (near (shot.getPixelAt (995, 590), background, 2), "background at (995, 590)");
        check (near (shot.getPixelAt (350, 63), juce::Colour (0xff0f0e11), 3), "bottom of the header band");
        check (shot.getPixelAt (350, 64).getRed() > shot.getPixelAt (350, 66).getRed() + 40, "the gold line at y = 64");
        check (near (shot.getPixelAt (sixteenthFill.x, sixteenthFill.y), gold, 3), "the lit \"1/16\" segment");
        check (! near (shot.getPixelAt (quarterFill.x, quarterFill.y), gold, 60), "the unlit \"1/4\" segment");
        check (rate->getValue() > 0.5f, "the rate starts at 1/16");

        const auto id = juce::String ((juce::pointer_sized_uint) window->getPeer()->getNativeHandle());
        if (! runTool ({ "xdotool", "mousemove", "--window", id, juce::String (quarterCentre.x), juce::String (quarterCentre.y),
                         "click", "1" }))
            return finish ("xdotool could not click");
        advance (2);
    }

    void waitForParameter()
    {
        if (rate->getValue() < 0.01f)
        {
            check (gestures.begins == 1 && gestures.ends == 1,
                   "one gesture for one click, not " + juce::String (gestures.begins) + " begun and " + juce::String (gestures.ends) + " ended");
            std::cout << "the click set the rate to " << rate->getCurrentValueAsText() << "\n";
            advance (3);
        }
    }

    // The strip follows the parameter, so the segment under the click lights up.
    void checkLitSegment()
    {
        if (capture ("window_clicked") && near (shot.getPixelAt (quarterFill.x, quarterFill.y), gold, 3))
        {
            check (! near (shot.getPixelAt (sixteenthFill.x, sixteenthFill.y), gold, 60), "\"1/16\" went dark");
            finish ({});
        }
    }

    // Each stage gets a few seconds; a click that changes nothing ends the test soon.
    void advance (int next)
    {
        stage = next;
        deadline = juce::Time::getMillisecondCounter() + 10000;
    }

    bool capture (const juce::String& name)
    {
        const auto file = renders.getChildFile (name + ".png");
        const auto id = juce::String ((juce::pointer_sized_uint) window->getPeer()->getNativeHandle());
        file.deleteFile();
        if (! runTool ({ "import", "-window", id, file.getFullPathName() }))
            return false;
        shot = juce::ImageFileFormat::loadFrom (file).convertedToFormat (juce::Image::ARGB);
        return shot.isValid();
    }

    void check (bool ok, const juce::String& what)
    {
        if (! ok)
        {
            std::cout << "FAILED: " << what << "\n";
            ++failures;
        }
    }

    void finish (const juce::String& fatal)
    {
        stopTimer();
        if (fatal.isNotEmpty())
            check (false, fatal);
        std::cout << (failures == 0 ? "window test passed" : "window test failed")
                  << "; screenshots in " << renders.getFullPathName() << "\n";
        setApplicationReturnValue (failures == 0 ? 0 : 1);
        quit();
    }

    const juce::File renders { WEXO_RENDER_DIR };
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioProcessorParameter* rate = nullptr;
    GestureCounter gestures;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
    juce::Image shot;
    juce::uint32 deadline = 0;
    int stage = 0;
    int failures = 0;
};

START_JUCE_APPLICATION (WindowTestApp)
