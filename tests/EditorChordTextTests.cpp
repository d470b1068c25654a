// The centre's two lines of text for every kind of published status.

#include "EditorTestSupport.h"

using namespace editortest;

TEST_F (EditorTest, ChordTextForEveryStatus)
{
    struct Case
    {
        bool keyOn; int key, scale;
        int root, quality, notes; bool keyChord;
        const char* main; const char* sub;
    };

    const Case cases[] {
        // Nothing held.
        { false, 0, 0, -1, -1, 0, false, "Suona un accordo", "Arpeggia le note che suoni" },
        { true, 0, 0, -1, -1, 0, false, "Premi una nota", "Tonalità: C maggiore" },
        { true, 3, 1, -1, -1, 0, false, "Premi una nota", "Tonalità: E♭ minore naturale" },
        // A published root with no notes (or notes with no root) still counts as nothing held.
        { false, 0, 0, 4, 0, 0, false, "Suona un accordo", "Arpeggia le note che suoni" },
        // Played as held, key mode off.
        { false, 0, 0, 0, 0, 3, false, "C", "Accordo suonato" },
        { false, 0, 0, 7, 6, 4, false, "G7", "Accordo suonato" },
        { false, 0, 0, 10, 7, 4, false, "B♭maj7", "Accordo suonato" },
        { false, 0, 0, 6, 9, 4, false, "F♯m7♭5", "Accordo suonato" },
        { false, 0, 0, 2, -1, 1, false, "D", "Nota singola" },
        { false, 0, 0, 0, -2, 3, false, "C", "Note suonate (accordo libero)" },
        // Key mode builds the chord from one note: its degree, or out of key.
        { true, 0, 0, 2, 1, 3, true, "Dm", "II grado  ·  C maggiore" },
        { true, 0, 0, 1, 0, 3, true, "C♯", "fuori tonalità · C maggiore" },
        { true, 9, 2, 11, 2, 3, true, "Bdim", "II grado  ·  A minore armonica" },
        { true, 9, 2, 8, 10, 4, true, "A♭dim7", "VII grado  ·  A minore armonica" },
        { true, 4, 1, 4, 8, 4, true, "Em7", "I grado  ·  E minore naturale" },
        // Several notes held with key mode on are played as they are.
        { true, 0, 0, 0, 0, 3, false, "C", "Accordo suonato" },
    };

    auto& e = open();
    for (const auto& c : cases)
    {
        setValue ("keyOn", c.keyOn ? 1.0f : 0.0f);
        setValue ("key", (float) c.key);
        setValue ("scale", (float) c.scale);
        e.shownRoot = c.root;
        e.shownQuality = c.quality;
        e.shownNoteCount = c.notes;
        e.shownKeyChord = c.keyChord;

        juce::String sub;
        EXPECT_EQ (e.chordText (sub), utf8 (c.main)) << c.main << " / " << c.sub;
        EXPECT_EQ (sub, utf8 (c.sub)) << c.main << " / " << c.sub;
    }
}

TEST_F (EditorTest, TimerCopiesThePublishedStatus)
{
    auto& e = open();
    e.timerCallback();
    EXPECT_EQ (e.shownRoot, -1);
    EXPECT_EQ (e.shownNoteCount, 0);

    proc.liveRoot = 4;
    proc.liveQuality = 1;
    proc.liveNoteCount = 3;
    proc.liveStep = 12;
    proc.liveActive = true;
    proc.liveKeyChord = true;
    e.timerCallback();
    EXPECT_EQ (e.shownRoot, 4);
    EXPECT_EQ (e.shownQuality, 1);
    EXPECT_EQ (e.shownNoteCount, 3);
    EXPECT_EQ (e.shownStep, 12);
    EXPECT_TRUE (e.shownActive);
    EXPECT_TRUE (e.shownKeyChord);
}

TEST_F (EditorTest, KeyStripsDimWithinOneTick)
{
    auto& e = open();
    e.timerCallback();
    for (auto* strip : { &e.keySeg, &e.scaleSeg, &e.chordSeg })
        EXPECT_FLOAT_EQ (strip->getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ (e.keyOnSeg.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (e.rateSeg.getAlpha(), 1.0f);

    setValue ("keyOn", 1.0f);
    e.timerCallback();
    for (auto* strip : { &e.keySeg, &e.scaleSeg, &e.chordSeg })
    {
        EXPECT_FLOAT_EQ (strip->getAlpha(), 1.0f);
        EXPECT_TRUE (strip->isEnabled());
    }
}
