// What the editor paints under its controls, and the timer that keeps the live chord
// display in step with the audio thread.

#include "PluginEditor.h"

#include "engine/Chords.h"
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

using wexo3::font;
using wexo3::utf8;
namespace col = wexo3::col;

namespace
{
// The centre column's dots, disc and status lines: all that the timer ever repaints.
const juce::Rectangle<int> liveArea { 370, 130, 260, 360 };

juce::Colour alpha (juce::Colour c, int a) { return c.withAlpha ((juce::uint8) a); }

void sectionBox (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& title)
{
    const auto r = box.toFloat();
    const auto x = r.getX();
    const auto y = r.getY();

    g.setColour (alpha (juce::Colours::black, 0x73));
    g.fillRoundedRectangle (r.translated (0.0f, 4.0f), 12.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a181c), x, y, juce::Colour (0xff111013), x, r.getBottom(), false));
    g.fillRoundedRectangle (r, 12.0f);

    g.setColour (col::border);
    g.drawRoundedRectangle (r.reduced (0.5f), 12.0f, 1.0f);

    g.setColour (alpha (col::gold, 0x8c));
    g.fillRect (x + 16.0f, y + 36.0f, 28.0f, 2.0f);

    g.setColour (col::gold);
    g.setFont (font (15.0f, true));
    g.drawText (title, box.getX() + 16, box.getY() + 12, 200, 24, juce::Justification::centredLeft);
}

void fieldLabel (juce::Graphics& g, const char* text, int x, int y)
{
    g.drawText (utf8 (text), x, y, 260, 14, juce::Justification::centredLeft);
}

void paintBackground (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0d0c0f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff221e24), 500.0f, 284.16f,
                                             juce::Colour (0x000d0c0f), 1060.0f, 284.16f, true));
    g.fillAll();

    g.setColour (alpha (col::gold, 0x09));
    for (int x = 7; x < 1000; x += 14)
        g.fillRect (x, 64, 1, 528);
}

void paintHeader (juce::Graphics& g, const juce::Image& logo)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff19171c), 0.0f, 0.0f, juce::Colour (0xff0f0e11), 0.0f, 64.0f, false));
    g.fillRect (0, 0, 1000, 64);
    g.setColour (alpha (col::gold, 0x73));
    g.fillRect (0, 64, 1000, 1);

    g.setColour (col::gold);
    g.setFont (font (30.0f, true));
    g.drawText ("HALCYRA", 22, 6, 300, 36, juce::Justification::centredLeft);

    g.setColour (col::dim);
    g.setFont (font (11.0f, true));
    g.drawText (utf8 ("WEXO AUDIO PLUGINS  ·  ARPEGGIATORE"), 24, 41, 300, 16, juce::Justification::centredLeft);

    if (! logo.isValid())
        return;

    const auto lw = 40.0f * (float) logo.getWidth() / (float) logo.getHeight();
    const juce::Rectangle<float> plate (978.0f - lw - 10.0f, 12.0f, lw + 10.0f, 40.0f);
    g.setColour (juce::Colour (0xff141110));
    g.fillRoundedRectangle (plate, 7.0f);
    g.drawImage (logo, plate.reduced (5.0f, 4.0f), juce::RectanglePlacement::centred);
}

void paintLabels (juce::Graphics& g, juce::Rectangle<int> L, juce::Rectangle<int> R)
{
    g.setColour (col::dim);
    g.setFont (font (11.5f, true));
    fieldLabel (g, "RATE", L.getX() + 16, L.getY() + 46);
    fieldLabel (g, "MODO", L.getX() + 16, L.getY() + 112);
    fieldLabel (g, "OTTAVE", L.getX() + 16, L.getY() + 178);
    fieldLabel (g, "HOLD", L.getX() + 192, L.getY() + 178);
    fieldLabel (g, "TONICA", R.getX() + 16, R.getY() + 60);
    fieldLabel (g, "SCALA", R.getX() + 16, R.getY() + 166);
    fieldLabel (g, "ACCORDO", R.getX() + 16, R.getY() + 236);
}
} // namespace

void WexoArpeggioEditor::paint (juce::Graphics& g)
{
    const auto& L = leftPanel;
    const auto& R = rightPanel;

    paintBackground (g);
    paintHeader (g, logo);

    sectionBox (g, L, "ARPEGGIO");
    sectionBox (g, R, utf8 ("TONALITÀ"));
    paintLabels (g, L, R);

    g.setColour (alpha (col::dim, 0xd9));
    g.setFont (font (12.0f, false));
    g.drawFittedText (utf8 ("Con una nota sola costruisce l'accordo della tonalità.\nCon più note arpeggia quello che suoni."),
                      R.getX() + 16, R.getY() + 304, R.getWidth() - 32, 40, juce::Justification::topLeft, 3, 0.0f);

    g.setColour (col::dim);
    g.setFont (font (11.5f, true));
    g.drawText ("IN ARPEGGIO", 400, 144, 200, 14, juce::Justification::centred);

    // Dot 0 at the top, clockwise; the dot of the step that fired last is lit.
    for (int i = 0; i < 8; ++i)
    {
        const auto angle = (float) i * juce::MathConstants<float>::twoPi / 8.0f;
        const juce::Point<float> centre (500.0f + 126.0f * std::sin (angle), 300.0f - 126.0f * std::cos (angle));
        const auto lit = shownActive && shownStep > 0 && i == (int) ((shownStep - 1) % 8);
        const auto d = lit ? 11.0f : 8.0f;
        g.setColour (lit ? col::gold : juce::Colour (0xff2e2a31));
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (centre));
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1f1c22), 500.0f, 196.0f, juce::Colour (0xff09080a), 500.0f, 404.0f, false));
    g.fillEllipse (396.0f, 196.0f, 208.0f, 208.0f);
    g.setColour (alpha (col::gold, shownActive ? 0xe6 : 0x73));
    g.drawEllipse (396.0f, 196.0f, 208.0f, 208.0f, 2.0f);
    g.setColour (col::border);
    g.drawEllipse (402.0f, 202.0f, 196.0f, 196.0f, 1.0f);

    juce::String sub;
    const auto main = chordText (sub);
    const auto holding = shownNoteCount > 0;
    g.setColour (holding ? col::text : col::dim);
    g.setFont (holding ? font (44.0f, true) : font (17.0f, true));
    g.drawFittedText (main, 414, 276, 172, 48, juce::Justification::centred, 2, 0.7f);
    g.setColour (col::dim);
    g.setFont (font (12.5f, false));
    g.drawFittedText (sub, 360, 444, 280, 34, juce::Justification::centredTop, 2, 0.0f);

    g.setColour (alpha (col::dim, 0xb2));
    g.setFont (font (10.5f, true));
    g.drawText (utf8 ("v1.0  ·  wexo.example"), 22, 558, 260, 16, juce::Justification::centredLeft);
}

juce::String WexoArpeggioEditor::chordText (juce::String& sub) const
{
    static const char* const scaleName[] { "maggiore", "minore naturale", "minore armonica" };
    static const char* const roman[] { "I", "II", "III", "IV", "V", "VI", "VII" };

    const auto key = (int) proc.apvts.getRawParameterValue ("key")->load();
    const auto scale = juce::jlimit (0, 2, (int) proc.apvts.getRawParameterValue ("scale")->load());
    const auto keyOn = proc.apvts.getRawParameterValue ("keyOn")->load() > 0.5f;
    const auto tonality = keyLabels()[key] + " " + scaleName[scale];

    if (shownNoteCount <= 0 || shownRoot < 0)
    {
        sub = keyOn ? utf8 ("Tonalità: ") + tonality : juce::String ("Arpeggia le note che suoni");
        return keyOn ? "Premi una nota" : "Suona un accordo";
    }

    auto main = keyLabels()[shownRoot % 12];
    if (shownQuality >= 0)
        main += utf8 (wexoarp::chordTypeName (shownQuality));

    if (shownKeyChord)
    {
        const auto interval = ((shownRoot - key) % 12 + 12) % 12;
        const auto& steps = wexoarp::scaleSteps (scale);
        const auto degree = (int) (std::find (steps.begin(), steps.end(), interval) - steps.begin());

        sub = degree < 7 ? juce::String (roman[degree]) + utf8 (" grado  ·  ") + tonality
                         : utf8 ("fuori tonalità · ") + tonality;
    }
    else if (shownNoteCount == 1)
    {
        sub = "Nota singola";
    }
    else
    {
        sub = shownQuality == wexoarp::ChordQuality::unrecognised ? "Note suonate (accordo libero)" : "Accordo suonato";
    }

    return main;
}

void WexoArpeggioEditor::timerCallback()
{
    const int root = proc.liveRoot.load();
    const int quality = proc.liveQuality.load();
    const int noteCount = proc.liveNoteCount.load();
    const int64_t step = proc.liveStep.load();
    const bool active = proc.liveActive.load();
    const bool keyChord = proc.liveKeyChord.load();

    const bool keyOn = proc.apvts.getRawParameterValue ("keyOn")->load() > 0.5f;
    const int key = (int) proc.apvts.getRawParameterValue ("key")->load();
    const int scale = (int) proc.apvts.getRawParameterValue ("scale")->load();

    if (root != shownRoot || quality != shownQuality || noteCount != shownNoteCount
        || step != shownStep || active != shownActive || keyChord != shownKeyChord
        || keyOn != shownKeyOn || key != shownKey || scale != shownScale)
    {
        shownRoot = root;
        shownQuality = quality;
        shownNoteCount = noteCount;
        shownStep = step;
        shownActive = active;
        shownKeyChord = keyChord;
        shownKeyOn = keyOn;
        shownKey = key;
        shownScale = scale;
        repaint (liveArea);
    }

    // Dimmed key strips stay clickable: choosing a key while key mode is off is allowed.
    const auto keyAlpha = keyOn ? 1.0f : 0.4f;
    for (auto* strip : { &keySeg, &scaleSeg, &chordSeg })
        strip->setAlpha (keyAlpha);

    if (proc.getCurrentPresetName() != shownPresetName)
        refreshPresetList();
}
