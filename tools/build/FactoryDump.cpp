// Writes the factory presets, as the plug-in's own loadFactory sets them, into a C++ table
// that halcyra-host compiles in. The formats give a host no way to reach these presets (the
// plug-in shows the host one nameless program), so the host applies them parameter by
// parameter, and this keeps its table equal to the plug-in's by construction.
//
// Usage: wexo_factory_dump OUT.inc

#include "processor/PluginProcessor.h"

#include <iostream>

namespace
{
juce::String octal (int c)
{
    juce::String s;
    for (int i = 0; i < 3; ++i, c /= 8)
        s = juce::String (c % 8) + s;
    return s;
}

// Escapes every byte outside printable ASCII, so the names' UTF-8 survives any compiler.
juce::String cLiteral (const juce::String& text)
{
    juce::String out ("\"");
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;
        if (c == '"' || c == '\\')
            out << "\\" << juce::String::charToString ((juce::juce_wchar) c);
        else if (c < 0x20 || c >= 0x7f)
            out << "\\" << octal ((int) c);
        else
            out << juce::String::charToString ((juce::juce_wchar) c);
    }
    return out + "\"";
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: wexo_factory_dump OUT.inc\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInit;
    WexoArpeggioProcessor proc;

    juce::String table;
    table << "// Generated at build time by wexo_factory_dump from the plug-in's loadFactory. Do not edit.\n";

    const auto& names = WexoArpeggioProcessor::factoryNames();
    for (int i = 0; i < names.size(); ++i)
    {
        proc.loadFactory (i);
        table << "{ " << cLiteral (names[i]) << ", {";
        const char* separator = " ";
        for (auto* p : proc.getParameters())
        {
            if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
            {
                const auto plain = param->convertFrom0to1 (param->getValue());
                table << separator << "{ \"" << param->paramID << "\", " << juce::String (plain, 6) << "f }";
                separator = ", ";
            }
        }
        table << " } },\n";
    }

    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    out.getParentDirectory().createDirectory();
    if (! out.replaceWithText (table, false, false, "\n"))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
