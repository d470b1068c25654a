// The preset bar: the list of factory and user presets, stepping, and the save menu.

#include "PluginEditor.h"

using wexo3::utf8;

namespace
{
constexpr int firstUserId = 1001;

const char* const defaultPresetName = "Iniziale";

// Where the preset goes, said the way users of each system say it.
#if JUCE_MAC
const char* const savePromptMessage = "Il preset viene salvato sul Mac e lo ritrovi in tutte le sessioni.\n"
                                      "Se il nome esiste già, viene sostituito.";
#else
const char* const savePromptMessage = "Il preset viene salvato su questo computer e lo ritrovi in tutte le sessioni.\n"
                                      "Se il nome esiste già, viene sostituito.";
#endif
}

void WexoArpeggioEditor::refreshPresetList()
{
    presetBox.clear (juce::dontSendNotification);

    const auto& factory = WexoArpeggioProcessor::factoryNames();
    for (int i = 0; i < factory.size(); ++i)
        presetBox.addItem (factory[i], i + 1);

    juce::StringArray names;
    for (const auto& file : proc.userPresetFolder().findChildFiles (juce::File::findFiles, false, "*.wexoap"))
        names.add (file.getFileNameWithoutExtension());
    names.sortNatural();
    userPresetNames = names;

    if (! userPresetNames.isEmpty())
    {
        presetBox.addSeparator();
        presetBox.addSectionHeading ("I MIEI PRESET");
        for (int j = 0; j < userPresetNames.size(); ++j)
            presetBox.addItem (userPresetNames[j], firstUserId + j);
    }

    shownPresetName = proc.getCurrentPresetName();

    // A user preset wins over a factory one of the same name; a name in neither list (a
    // preset deleted elsewhere, say) is still shown, as text.
    if (const auto j = userPresetNames.indexOf (shownPresetName); j >= 0)
        presetBox.setSelectedId (firstUserId + j, juce::dontSendNotification);
    else if (const auto i = factory.indexOf (shownPresetName); i >= 0)
        presetBox.setSelectedId (i + 1, juce::dontSendNotification);
    else
        presetBox.setText (shownPresetName, juce::dontSendNotification);
}

void WexoArpeggioEditor::presetChosen()
{
    const auto id = presetBox.getSelectedId();

    if (id >= firstUserId)
    {
        if (juce::isPositiveAndBelow (id - firstUserId, userPresetNames.size()))
            proc.loadUserPreset (userPresetNames[id - firstUserId]);
    }
    else if (id >= 1)
    {
        proc.loadFactory (id - 1);
    }
    else
    {
        return;
    }

    refreshPresetList();
}

void WexoArpeggioEditor::stepPreset (int delta)
{
    const auto factoryCount = WexoArpeggioProcessor::factoryNames().size();
    const auto total = factoryCount + userPresetNames.size();
    if (total == 0)
        return;

    // Nothing selected (a name in neither list) counts as the first factory preset.
    const auto id = presetBox.getSelectedId();
    const auto position = id >= firstUserId ? factoryCount + id - firstUserId : juce::jmax (0, id - 1);
    const auto next = ((position + delta) % total + total) % total;

    if (next < factoryCount)
        proc.loadFactory (next);
    else
        proc.loadUserPreset (userPresetNames[next - factoryCount]);

    refreshPresetList();
}

juce::PopupMenu WexoArpeggioEditor::saveMenu (const juce::String& presetName) const
{
    // Only the user's own presets can be overwritten or deleted.
    const auto isUserPreset = userPresetNames.contains (presetName);

    // A menu that is not a combo box's list draws with JUCE's stock colours unless told otherwise.
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (1, utf8 ("Salva con nome…"));
    menu.addItem (2, utf8 ("Sovrascrivi «") + presetName + utf8 ("»"), isUserPreset);
    menu.addItem (3, utf8 ("Elimina «") + presetName + utf8 ("»"), isUserPreset);
    menu.addSeparator();
    menu.addItem (4, "Apri la cartella dei preset");
    return menu;
}

void WexoArpeggioEditor::savePresetMenu()
{
    // The name as it is now: the answer may come after the current preset has changed.
    const auto presetName = proc.getCurrentPresetName();

    saveMenu (presetName).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&saveButton),
                                         [safe = juce::Component::SafePointer<WexoArpeggioEditor> (this), presetName] (int result)
                                         {
                                             if (safe != nullptr)
                                                 safe->saveMenuChosen (result, presetName);
                                         });
}

void WexoArpeggioEditor::saveMenuChosen (int result, const juce::String& presetName)
{
    switch (result)
    {
        case 1:
            askPresetName();
            break;

        case 2:
            savePreset (presetName);
            break;

        case 3:
        {
            // Only a file directly inside the preset folder is ever deleted.
            const auto file = proc.userPresetFile (presetName);
            if (file != juce::File())
                file.deleteFile();

            if (proc.getCurrentPresetName() == presetName)
                proc.setCurrentPresetName (defaultPresetName);

            refreshPresetList();
            break;
        }

        case 4:
        {
            const auto folder = proc.userPresetFolder();
            folder.createDirectory();
            revealFolder (folder);
            break;
        }

        default:
            break;
    }
}

void WexoArpeggioEditor::askPresetName()
{
    const auto current = proc.getCurrentPresetName();

    auto* prompt = new juce::AlertWindow ("Salva preset", utf8 (savePromptMessage), juce::MessageBoxIconType::NoIcon, this);
    prompt->setLookAndFeel (&lnf);
    // A user preset's own name is offered, so Return overwrites it.
    prompt->addTextEditor ("name", userPresetNames.contains (current) ? current : juce::String(), {}, false);
    prompt->addButton ("Salva", 1, juce::KeyPress (juce::KeyPress::returnKey));
    prompt->addButton ("Annulla", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window gives the field a colour of its own; the look and feel's border is wanted.
    auto* field = prompt->getTextEditor ("name");
    field->removeColour (juce::TextEditor::outlineColourId);

    showDialog (prompt, [safe = juce::Component::SafePointer<WexoArpeggioEditor> (this),
                         window = juce::Component::SafePointer<juce::AlertWindow> (prompt)] (int result)
                {
                    if (result == 1 && safe != nullptr && window != nullptr)
                        safe->savePreset (window->getTextEditorContents ("name"));
                });

    // The window would hand its focus to the first button; the name is what the user types.
    field->grabKeyboardFocus();
}

void WexoArpeggioEditor::savePreset (const juce::String& name)
{
    // A name with nothing usable left in it saves nothing, and that is no failure to report.
    const auto safeName = juce::File::createLegalFileName (name.trim());
    if (safeName.isEmpty())
        return;

    const auto saved = proc.saveUserPreset (safeName);
    refreshPresetList();

    if (! saved)
        showSaveFailed (safeName);
}

void WexoArpeggioEditor::showSaveFailed (const juce::String& name)
{
    auto* alert = new juce::AlertWindow ("Salva preset",
                                         utf8 ("Impossibile salvare il preset «") + name + utf8 ("».\n")
                                             + "Controlla che la cartella dei preset sia scrivibile.",
                                         juce::MessageBoxIconType::NoIcon, this);
    alert->setLookAndFeel (&lnf);
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    showDialog (alert, {});
}

void WexoArpeggioEditor::showDialog (juce::AlertWindow* dialog, std::function<void (int)> onResult)
{
    // One dialog at a time: a new one replaces whatever was still open.
    delete openDialog.getComponent();
    openDialog = dialog;
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([onResult] (int result)
                                                                        {
                                                                            if (onResult)
                                                                                onResult (result);
                                                                        }),
                             true);
}
