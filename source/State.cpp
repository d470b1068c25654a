#include "PluginProcessor.h"

#include <cctype>
#include <cmath>
#include <string>

namespace
{
const char* const defaultPresetName = "Iniziale";
constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!", as copyXmlToBinary writes it

bool isContinuation (juce::uint8 b) { return (b & 0xc0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of `d` (at most `left` bytes),
// or 0 when there is none: no overlong forms, no surrogates, nothing above U+10FFFF.
size_t utf8SequenceLength (const juce::uint8* d, size_t left)
{
    const auto b = d[0];
    if (b < 0x80)
        return 1;

    const size_t n = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
    if (n == 0 || left < n)
        return 0;

    for (size_t i = 1; i < n; ++i)
        if (! isContinuation (d[i]))
            return 0;

    const auto second = d[1];
    if ((b == 0xe0 && second < 0xa0) || (b == 0xed && second > 0x9f) || (b == 0xf0 && second < 0x90) || (b == 0xf4 && second > 0x8f))
        return 0;
    return n;
}

// Each byte that does not start a well-formed sequence becomes U+FFFD.
std::string validUtf8 (const juce::uint8* bytes, size_t size)
{
    std::string text;
    text.reserve (size);
    for (size_t i = 0; i < size;)
    {
        if (const auto n = utf8SequenceLength (bytes + i, size - i); n > 0)
        {
            text.append (reinterpret_cast<const char*> (bytes + i), n);
            i += n;
        }
        else
        {
            text += "\xef\xbf\xbd";
            ++i;
        }
    }
    return text;
}

// Replaces each run that starts with `open` by a space, so that what stood either side cannot
// join into something new. `end` gives the position just past a run, or npos for one left
// open: from there on the text stays as it is.
template <typename FindEnd>
std::string withoutRuns (const std::string& text, const char* open, FindEnd end)
{
    std::string kept;
    kept.reserve (text.size());
    size_t from = 0;
    for (auto start = text.find (open); start != std::string::npos; start = text.find (open, from))
    {
        const auto stop = end (start);
        if (stop == std::string::npos)
            break;
        kept.append (text, from, start - from);
        kept += ' ';
        from = stop;
    }
    kept.append (text, from, std::string::npos);
    return kept;
}

bool isNameStart (char c) { return std::isalpha ((unsigned char) c) != 0 || c == '_' || c == ':'; }
bool isNameChar (char c) { return std::isalnum ((unsigned char) c) != 0 || c == '_' || c == ':' || c == '.' || c == '-'; }

// Whether the '&' at `i` starts a character reference or an entity reference ending in ';'.
bool isReference (const std::string& t, size_t i)
{
    size_t j = i + 1;
    if (j < t.size() && t[j] == '#')
    {
        const bool hex = ++j < t.size() && (t[j] == 'x' || t[j] == 'X');
        j += hex ? 1 : 0;
        const auto digits = j;
        while (j < t.size() && (hex ? std::isxdigit ((unsigned char) t[j]) : std::isdigit ((unsigned char) t[j])) != 0)
            ++j;
        return j > digits && j < t.size() && t[j] == ';';
    }

    if (j >= t.size() || ! isNameStart (t[j]))
        return false;
    while (j < t.size() && isNameChar (t[j]))
        ++j;
    return j < t.size() && t[j] == ';';
}

// JUCE's parser is not safe on just any text, so text from outside is first made into what it
// reads safely:
// - valid UTF-8: given broken UTF-8 it steps over the end of its text;
// - no processing instructions, which it ignores anyway: one followed by text inside an
//   element makes it roll back to it for ever;
// - no document type declaration, and every '&' that starts no reference written as "&amp;":
//   the text of an entity, a declared one or an unknown "name" that runs to the next ';',
//   is parsed again as markup when it starts with '<', and read past its end;
// - zeros after the end, where it stops when it still steps a little past it (an unfinished
//   character reference at the very end did it).
// None of this changes what is read from a file or a state that this plug-in writes.
juce::String safeXmlText (const void* data, size_t size)
{
    const auto valid = validUtf8 (static_cast<const juce::uint8*> (data), size);

    // Its end found as the parser finds it, by counting angle brackets.
    const auto noDoctype = withoutRuns (valid, "<!DOCTYPE", [&valid] (size_t start) {
        int depth = 1;
        for (auto i = start + 9; i < valid.size(); ++i)
            if ((depth += valid[i] == '<' ? 1 : valid[i] == '>' ? -1 : 0) == 0)
                return i + 1;
        return std::string::npos;
    });

    std::string escaped;
    escaped.reserve (noDoctype.size() + 32);
    for (size_t i = 0; i < noDoctype.size(); ++i)
    {
        if (noDoctype[i] == '&' && ! isReference (noDoctype, i))
            escaped += "&amp;";
        else
            escaped += noDoctype[i];
    }

    // Last, so that no step after it can bring a "<?" and a "?>" together again. The end is
    // looked for after the "<?", as the parser does.
    auto text = withoutRuns (escaped, "<?", [&escaped] (size_t start) {
        const auto end = escaped.find ("?>", start + 2);
        return end == std::string::npos ? end : end + 2;
    });

    text.append (16, '\0');
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

bool isSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool isDigit (char c) { return c >= '0' && c <= '9'; }

// JUCE reads the exponent of a number into an int without a bound, which overflows past nine
// digits (undefined behaviour, and a wrong value). An exponent that long means infinity or
// zero, as 99999 does, so a longer one is cut to that before any value tree reads it.
juce::String withBoundedExponent (const juce::String& text)
{
    const auto s = text.toStdString();
    size_t i = 0;
    while (i < s.size() && isSpace (s[i]))
        ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    for (bool point = false; i < s.size() && (isDigit (s[i]) || (! point && s[i] == '.')); ++i)
        point = point || s[i] == '.';
    if (i >= s.size() || (s[i] != 'e' && s[i] != 'E'))
        return text;

    if (++i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    while (i < s.size() && s[i] == '0')
        ++i;
    const auto first = i;
    while (i < s.size() && isDigit (s[i]))
        ++i;
    return i - first <= 5 ? text : juce::String::fromUTF8 ((s.substr (0, first) + "99999" + s.substr (i)).c_str());
}

// Value trees read XML in two ways that its text can turn against them. An attribute named
// "base64:..." is decoded into binary data of the size its text claims, allocated before the
// data is read: a claim beyond the data, or below zero, would have it allocate without limit.
// Such attributes are dropped (true ones still come back as they were written). And a "value"
// is read as a number, whose exponent is bounded first.
void makeSafeForValueTrees (juce::XmlElement& element)
{
    juce::StringArray falseOnes;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto value = element.getAttributeValue (i);
        const int dot = value.indexOfChar ('.');
        if (! element.getAttributeName (i).startsWith ("base64:") || dot < 0)
            continue;

        const auto claimed = value.substring (0, dot).getLargeIntValue();
        const auto room = (juce::int64) (value.length() - dot - 1) * 6 / 8 + 1;
        if (claimed < 0 || claimed > room)
            falseOnes.add (element.getAttributeName (i));
    }

    // By name, which removes the first of repeated ones: so every copy goes.
    for (const auto& name : falseOnes)
        while (element.hasAttribute (name))
            element.removeAttribute (name);

    if (element.hasAttribute ("value"))
        element.setAttribute ("value", withBoundedExponent (element.getStringAttribute ("value")));

    for (auto* child : element.getChildIterator())
        makeSafeForValueTrees (*child);
}

// What getXmlFromBinary accepts (the header, a positive length, the text cut at the end of
// the data), parsed from text made safe for the parser.
std::unique_ptr<juce::XmlElement> xmlFromBlob (const void* data, int size)
{
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != blobMagic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return {};

    return WexoArpeggioProcessor::parseOutsideXml (juce::addBytesToPointer (data, 8), (size_t) std::min (length, size - 8));
}

// The parameter state binds each parameter to the last child of any tag that carries its
// ID, and sends one without such a child back to its default; every other reader takes the
// first "PARAM" child. So each parameter keeps exactly one child: its first "PARAM" child, or
// a new one holding its current value, since a stored state that lists only some parameters
// must leave the others as they are. Other children with its ID would set it, or pass into the
// next blob and preset file as stale copies, so they go.
void keepOneChildPerParameter (juce::ValueTree& tree, const juce::String& paramID, float currentValue)
{
    juce::ValueTree kept;
    for (int i = 0; i < tree.getNumChildren();)
    {
        const auto child = tree.getChild (i);
        if (child.getProperty ("id").toString() != paramID)
            ++i;
        else if (! kept.isValid() && child.hasType ("PARAM"))
            kept = tree.getChild (i++);
        else
            tree.removeChild (i, nullptr);
    }

    if (! kept.isValid())
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", paramID, nullptr);
        child.setProperty ("value", currentValue, nullptr);
        tree.appendChild (child, nullptr);
    }
}

// Broken XML may repeat an attribute. The tree reads the first, but XML written from it keeps
// the last, so the next stored state would differ from what was restored: only the first stays.
void dropRepeatedProperties (juce::ValueTree& tree)
{
    juce::NamedValueSet first;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (const auto name = tree.getPropertyName (i); ! first.contains (name))
            first.set (name, tree.getProperty (name));

    if (first.size() == tree.getNumProperties())
        return;

    tree.removeAllProperties (nullptr);
    for (const auto& property : first)
        tree.setProperty (property.name, property.value, nullptr);
}

// A value that is not a number would pass the parameters' range clamp, so it reads as 0,
// like any other text that is not a number.
void prepareForRestore (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts, const juce::Array<juce::AudioProcessorParameter*>& params)
{
    dropRepeatedProperties (tree);
    for (auto child : tree)
    {
        dropRepeatedProperties (child);
        if (child.hasProperty ("value") && std::isnan ((double) child.getProperty ("value")))
            child.setProperty ("value", 0.0f, nullptr);
    }

    for (auto* p : params)
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (auto* raw = apvts.getRawParameterValue (param->paramID))
                keepOneChildPerParameter (tree, param->paramID, raw->load());
}

// JUCE's parameter state passes a restored value on only where it differs from the plain value
// it holds; a switch keeps whatever in-between value the host gave it (0.4 reads as off), so
// after a restore to off the host would still see 0.4. Each parameter is given exactly the
// value it now holds.
void settleHostValues (juce::AudioProcessorValueTreeState& apvts, const juce::Array<juce::AudioProcessorParameter*>& params)
{
    for (auto* p : params)
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (auto* raw = apvts.getRawParameterValue (param->paramID))
                if (const auto restored = param->convertTo0to1 (raw->load()); param->getValue() != restored)
                    param->setValueNotifyingHost (restored);
}
} // namespace

void WexoArpeggioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The name goes on the copy only: the live tree stays as the parameters keep it.
    auto state = apvts.copyState();
    state.setProperty ("preset", getCurrentPresetName(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> WexoArpeggioProcessor::parseOutsideXml (const void* utf8, size_t size)
{
    auto xml = juce::parseXML (safeXmlText (utf8, size));
    if (xml != nullptr)
        makeSafeForValueTrees (*xml);
    return xml;
}

void WexoArpeggioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = xmlFromBlob (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType().toString()))
        return;

    // The tag matches in any case, but what is written from the restored tree keeps ours.
    xml->setTagName (apvts.state.getType().toString());
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    prepareForRestore (tree, apvts, getParameters());

    // The name first, so anything that reacts to the parameter changes already sees it.
    setCurrentPresetName (tree.hasProperty ("preset") ? tree.getProperty ("preset").toString() : juce::String (defaultPresetName));
    apvts.replaceState (tree);
    settleHostValues (apvts, getParameters());
}
