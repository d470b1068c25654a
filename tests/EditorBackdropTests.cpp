// The window painted from its cached backdrop must look exactly as when every layer is drawn
// afresh, one over the other (the reference painting, kept in the editor for contexts the
// backdrop cannot serve): compared pixel for pixel at the display scales a host can ask for,
// in every state the centre can show, and after the parts drawn over the backdrop change.

#include "EditorTestSupport.h"

#include <functional>

using namespace editortest;

namespace
{
struct Difference
{
    int most = 0;   // the largest difference of one channel
    int pixels = 0; // pixels that differ at all
    juce::Point<int> at;
};

Difference compare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    Difference d;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y);
            const auto cb = pb.getPixelColour (x, y);
            const auto channel = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v); };
            const auto most = std::max ({ channel (ca.getRed(), cb.getRed()), channel (ca.getGreen(), cb.getGreen()),
                                          channel (ca.getBlue(), cb.getBlue()), channel (ca.getAlpha(), cb.getAlpha()) });
            if (most > 0)
                ++d.pixels;
            if (most > d.most)
            {
                d.most = most;
                d.at = { x, y };
            }
        }
    }
    return d;
}

::testing::AssertionResult same (const juce::Image& reference, const juce::Image& painted, juce::Rectangle<int> area)
{
    if (reference.getBounds() != painted.getBounds())
        return ::testing::AssertionFailure() << "sizes differ: " << reference.getBounds().toString() << " and "
                                             << painted.getBounds().toString();
    const auto d = compare (reference, painted, area);
    // One level of one channel is what a renderer's rounding may leave; anything more shows.
    if (d.most <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << d.pixels << " pixels differ, the most by " << d.most << " at "
                                         << d.at.toString() << " (" << reference.getPixelAt (d.at.x, d.at.y).toDisplayString (true)
                                         << " and " << painted.getPixelAt (d.at.x, d.at.y).toDisplayString (true) << ")";
}

struct State
{
    const char* name;
    std::function<void (WexoArpeggioProcessor&)> set;
};

void keyMode (WexoArpeggioProcessor& p, float on)
{
    auto* param = p.apvts.getParameter ("keyOn");
    param->setValueNotifyingHost (param->convertTo0to1 (on));
}

// Every look of the centre: resting and running, each dot lit in turn, key mode's texts.
std::vector<State> states()
{
    std::vector<State> s {
        { "nothing held", [] (auto& p) { publish (p, -1, -1, 0, 0, false, false); } },
        { "a chord held, stopped", [] (auto& p) { publish (p, 0, 0, 3, 5, false, false); } },
        { "key mode, one note held", [] (auto& p) { keyMode (p, 1.0f); publish (p, 2, 1, 3, 3, true, true); } },
        { "key mode, out of key", [] (auto& p) { publish (p, 1, 0, 3, 4, true, true); } },
        { "key mode, nothing held", [] (auto& p) { publish (p, -1, -1, 0, 0, false, false); } },
    };
    for (int step = 1; step <= 8; ++step)
        s.push_back ({ "a chord running", [step] (auto& p) { keyMode (p, 0.0f); publish (p, 7, 6, 4, step, true, false); } });
    return s;
}

class EditorBackdrop : public EditorTest
{
protected:
    // The window as a host's peer paints it: into a canvas at the display's scale, within
    // a clip, over what the canvas held before.
    void paint (juce::Image& canvas, float scale, juce::Rectangle<int> clip, bool fromBackdrop)
    {
        editor->paintFromBackdrop = fromBackdrop;
        juce::Graphics g (canvas);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (clip);
        editor->paintEntireComponent (g, true);
        editor->paintFromBackdrop = true;
    }

    juce::Image canvas (float scale) const
    {
        return { juce::Image::ARGB, juce::roundToInt (1000 * scale), juce::roundToInt (592 * scale), true };
    }

    juce::Image reference (float scale)
    {
        auto image = canvas (scale);
        paint (image, scale, editor->getLocalBounds(), false);
        return image;
    }
};
} // namespace

TEST_F (EditorBackdrop, LooksAsEveryLayerDrawnAfresh)
{
    open();

    // The scale changes between passes, and comes back: the backdrop is made again each time.
    for (const auto scale : { 1.0f, 2.0f, 1.5f, 1.0f })
    {
        for (const auto& state : states())
        {
            state.set (proc);
            editor->timerCallback();

            const auto expected = reference (scale);
            auto painted = canvas (scale);
            paint (painted, scale, editor->getLocalBounds(), true);
            EXPECT_TRUE (same (expected, painted, painted.getBounds())) << state.name << " at scale " << scale;

            if (scale == 2.0f && state.name == std::string ("key mode, one note held"))
            {
                writeRender (expected, "backdrop_reference_2x");
                writeRender (painted, "backdrop_2x");
            }
        }
    }
}

TEST_F (EditorBackdrop, RepaintsOfPartsMatchTheWholeWindow)
{
    open();
    const auto all = states();

    // What the timer repaints, a strip's area, and one across the ring's edge and a box.
    const juce::Rectangle<int> areas[] { WexoArpeggioEditor::liveArea, editor->keySeg.getBounds(), { 301, 201, 197, 233 } };

    for (const auto scale : { 1.0f, 2.0f })
    {
        // Each state painted in part over the whole window as it was in the state before.
        auto painted = canvas (scale);
        all.back().set (proc);
        editor->timerCallback();
        paint (painted, scale, editor->getLocalBounds(), true);

        for (size_t i = 0; i < all.size(); ++i)
        {
            all[i].set (proc);
            editor->timerCallback();
            const auto area = areas[i % std::size (areas)];
            paint (painted, scale, area, true);

            const auto expected = reference (scale);
            const auto pixels = (area.toFloat() * scale).getSmallestIntegerContainer();
            EXPECT_TRUE (same (expected, painted, pixels)) << all[i].name << " in " << area.toString() << " at scale " << scale;

            // Bring the rest of the window to this state too, as the next part starts from it.
            paint (painted, scale, editor->getLocalBounds(), true);
        }
    }
}

TEST_F (EditorBackdrop, FollowsTheLogo)
{
    open();
    editor->timerCallback();
    auto painted = canvas (1.0f);
    paint (painted, 1.0f, editor->getLocalBounds(), true);

    editor->logo = {};
    const auto expected = reference (1.0f);
    paint (painted, 1.0f, editor->getLocalBounds(), true);
    EXPECT_TRUE (same (expected, painted, painted.getBounds()));
}

// Between two looks of the centre nothing changes outside what the timer repaints: a step
// moving on, a chord starting or ending, key mode's texts, in the order a player meets them.
TEST_F (EditorBackdrop, WhatTheTimerRepaintsHoldsAllThatChanges)
{
    open();
    std::vector<State> played { { "nothing held", [] (auto& p) { publish (p, -1, -1, 0, 0, false, false); } },
                                { "a chord held, stopped", [] (auto& p) { publish (p, 0, 0, 3, 5, false, false); } } };
    for (int step = 1; step <= 9; ++step)
        played.push_back ({ "a chord running", [step] (auto& p) { publish (p, 7, 6, 4, step, true, false); } });
    played.push_back ({ "released", [] (auto& p) { publish (p, -1, -1, 0, 0, false, false); } });
    played.push_back ({ "key mode, one note held", [] (auto& p) { keyMode (p, 1.0f); publish (p, 11, 2, 3, 3, true, true); } });
    played.push_back ({ "key mode, out of key", [] (auto& p) { publish (p, 6, 0, 3, 4, true, true); } });
    played.push_back ({ "key mode, released", [] (auto& p) { publish (p, -1, -1, 0, 0, false, false); } });

    for (const auto scale : { 1.0f, 2.0f })
    {
        keyMode (proc, 0.0f);
        auto painted = canvas (scale);
        for (size_t i = 0; i < played.size(); ++i)
        {
            // Key mode dims its strips, which repaint themselves: that look starts whole.
            const bool whole = i == 0 || played[i].name == std::string ("key mode, one note held");
            played[i].set (proc);
            editor->timerCallback();
            paint (painted, scale, whole ? editor->getLocalBounds() : WexoArpeggioEditor::liveArea, true);
            EXPECT_TRUE (same (reference (scale), painted, painted.getBounds())) << played[i].name << " at scale " << scale;
        }
    }
}
