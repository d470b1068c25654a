// The parameters as a host lists and shows them: order, automation, ranges, steps, defaults,
// and every value's text both ways.

#include "../Contract.h"
#include "Validation.h"

namespace wexohost::validation
{
namespace
{
juce::String rangeText (const ParamDef& def)
{
    auto text = def.kind == Kind::choice ? juce::String (def.numSteps()) + " choices, " : juce::String();
    return text + def.textFor (def.minimum) + " to " + def.textFor (def.maximum) + ", default " + def.textFor (def.defaultValue);
}

void parameterListCheck (const Context& c, Failures& f)
{
    auto p = c.fresh (f);
    std::vector<juce::AudioProcessorParameter*> hosted;
    if (p == nullptr || ! c.hostedParams (*p, hosted, f))
        return;

    const auto& all = p->getParameters();
    for (size_t i = 0; i < hosted.size(); ++i)
        f.expect (hosted[i]->isAutomatable(), params()[i].displayName() + " is not automatable");
    f.expect (p->getBypassParameter() != nullptr, "no bypass parameter for the host");

    if (c.host.isLv2())
        return; // LV2 hosts order the parameters themselves

    for (size_t i = 0; i < hosted.size(); ++i)
        f.expect (hosted[i] == all[(int) i], params()[i].displayName() + " is not at place " + juce::String ((int) i + 1));
    const auto bypassAt = (int) params().size();
    if (f.expect (all.size() > bypassAt, "nothing after the plug-in's own parameters"))
        f.expect (all[bypassAt] == p->getBypassParameter(),
                  "parameter " + juce::String (bypassAt + 1) + " is " + all[bypassAt]->getName (100).quoted() + ", not the bypass");
    // JUCE's VST3 wrapper adds hidden controller parameters after those; none may be automatable.
    for (int i = bypassAt + 1; i < all.size(); ++i)
        if (! f.expect (! all[i]->isAutomatable(), "an extra automatable parameter " + all[i]->getName (100).quoted()))
            break;
}

// What the host shows for a plain value: LV2 carries only the choice texts, and shows numbers bare.
juce::String expectedText (const Context& c, const ParamDef& def, int plain)
{
    if (c.host.isLv2() && (def.kind == Kind::integer || def.kind == Kind::percent))
        return juce::String (plain);
    return def.textFor (plain);
}

// JUCE 7's LV2 hosting reads choice labels byte by byte as Latin-1, so a label that the
// bundle holds in correct UTF-8, such as "C♯", reaches it as "Câ\u0099¯". Either form
// means the bundle is right; anything else is a wrong label.
bool sameText (const Context& c, const juce::String& shown, const juce::String& expected)
{
    if (shown == expected)
        return true;
    if (! c.host.isLv2())
        return false;
    juce::String bytewise;
    for (auto* ch = expected.toRawUTF8(); *ch != 0; ++ch)
        bytewise += juce::String::charToString ((juce::juce_wchar) (unsigned char) *ch);
    return shown == bytewise;
}

void parameterCheck (const Context& c, size_t index, Failures& f)
{
    auto p = c.fresh (f);
    std::vector<juce::AudioProcessorParameter*> hosted;
    if (p == nullptr || ! c.hostedParams (*p, hosted, f))
        return;
    const auto& def = params()[index];
    auto* param = hosted[index];

    f.expect (std::abs (param->getDefaultValue() - def.normalised (def.defaultValue)) < 1.0e-4f,
              "default " + juce::String (param->getDefaultValue(), 4) + " (normalised), expected " + juce::String (def.normalised (def.defaultValue), 4));
    f.expect (std::abs (param->getValue() - def.normalised (def.defaultValue)) < 1.0e-4f, "does not start at its default");

    const bool discrete = def.kind == Kind::choice || def.kind == Kind::toggle;
    if (discrete)
        f.expect (param->getNumSteps() == def.numSteps(), juce::String (param->getNumSteps()) + " steps, expected " + juce::String (def.numSteps()));

    // Every legal value: its text, and the text read back to the same value.
    for (int v = def.minimum; v <= def.maximum; ++v)
    {
        const auto norm = def.normalised (v);
        const auto text = param->getText (norm, 100);
        const auto expected = expectedText (c, def, v);
        if (! f.expect (sameText (c, text, expected), "value " + juce::String (v) + " shows " + text.quoted() + ", expected " + expected.quoted()))
            continue;
        const auto back = def.plainFromNormalised (param->getValueForText (text));
        f.expect (back == v, "text " + text.quoted() + " reads back as " + juce::String (back) + ", not " + juce::String (v));
    }

    // Between two legal values the plug-in snaps to one; its text shows which.
    if (! discrete && ! c.host.isLv2())
    {
        for (int v = def.minimum; v < def.maximum; v += std::max (1, (def.maximum - def.minimum) / 7))
        {
            const auto between = (def.normalised (v) * 0.7f + def.normalised (v + 1) * 0.3f);
            const auto text = param->getText (between, 100);
            f.expect (text == def.textFor (v), "a value just above " + juce::String (v) + " shows " + text.quoted());
        }
    }
}
} // namespace

std::vector<Check> parameterChecks (const Context& c)
{
    std::vector<Check> checks { { "the ten parameters are there" + juce::String (c.host.isLv2() ? "" : ", in order, then the host's bypass"),
                                  parameterListCheck } };
    for (size_t i = 0; i < params().size(); ++i)
        checks.push_back ({ "parameter " + params()[i].displayName() + ": " + rangeText (params()[i]),
                            [i] (const Context& context, Failures& f) { parameterCheck (context, i, f); } });
    return checks;
}
} // namespace wexohost::validation
