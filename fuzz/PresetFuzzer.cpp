// Any bytes as a user preset file, loaded by name from a throw-away preset folder. Nothing
// crashes; a file that is not XML changes nothing; any other leaves every parameter legal,
// keeps the parameters it does not list, and makes its name the current preset name.

#include "FuzzSupport.h"

namespace
{
using namespace fuzzsupport;

// HOME and XDG_CONFIG_HOME point at a folder of our own for the whole run, so the user's real
// presets are never touched; it is removed when the run ends.
struct PresetHome
{
    PresetHome()
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("wexo-fuzz-home", "", false);
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    ~PresetHome() { home.deleteRecursively(); }

    juce::File home;
};

const char* const presetName = "Fuzz";

// Whether the file is XML, read as JUCE reads an XML file (UTF-16 after its byte order mark,
// else UTF-8 after an optional one), parsed as the processor parses XML from outside, since
// JUCE's parser is not safe on just any text.
std::unique_ptr<juce::XmlElement> parsePresetFile (const uint8_t* data, size_t size)
{
    const auto* d = reinterpret_cast<const char*> (data);
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (d) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (d)))
    {
        const auto text = juce::String::createStringFromData (d, (int) size);
        return WexoArpeggioProcessor::parseOutsideXml (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    const size_t skip = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (d) ? 3 : 0;
    return WexoArpeggioProcessor::parseOutsideXml (d + skip, size - skip);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuce();
    static const PresetHome presetHome;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    WexoArpeggioProcessor proc;
    paramvalues::setAll (proc, paramvalues::moved);
    proc.setCurrentPresetName ("Prima");
    const auto before = paramvalues::valuesOf (proc);

    const auto folder = proc.userPresetFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (juce::String (presetName) + ".wexoap");
    if (! file.replaceWithData (data, size))
        fail ("could not write the preset file " + file.getFullPathName().toStdString());

    proc.loadUserPreset (presetName);

    const auto xml = parsePresetFile (data, size);
    if (xml == nullptr)
    {
        if (paramvalues::valuesOf (proc) != before || proc.getCurrentPresetName() != "Prima")
            fail ("a preset file that is not XML changed something");
        return 0;
    }

    expectLegalValues (proc, "a loaded preset");
    if (proc.getCurrentPresetName() != presetName)
        fail ("a loaded preset did not become the current preset");

    const auto tree = juce::ValueTree::fromXml (*xml);
    for (auto* id : paramvalues::ids)
        if (! tree.getChildWithProperty ("id", id).isValid() && paramvalues::plain (proc, id) != before.at (id))
            fail (std::string ("a preset that does not list \"") + id + "\" changed it");
    return 0;
}
