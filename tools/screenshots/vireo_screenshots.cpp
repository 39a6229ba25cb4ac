// Writes pictures of the synthesizer's window, so a change can be looked at before it lands: every
// surface (panel, browser, arpeggiator strip, MIDI CC panel, LFO fade and chaos pop-ups, bypass
// cover, the save dialog's destination step, a pack's edit menu) open, in every theme, at the
// smallest, the default and the largest size; then the notices and questions at two sizes.
//   vireo_screenshots <output folder>
// Needs a display (run it under xvfb-run). It shows the data folder the program would use, so run
// it with XDG_DATA_HOME pointing at a scratch tree (tools/install-factory.sh lays the factory packs
// into it; a folder of your own under its preset root is a pack to save into). The oscilloscope is
// drawn by its software trace, since an OpenGL picture cannot be captured from an off-screen window.
#include "synth/editor/PanelLayout.h"
#include "synth/editor/PluginEditor.h"
#include "synth/editor/ThemePalette.h"
#include "synth/PluginProcessor.h"
#include "synth/presets/PackTile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <iostream>

namespace
{
// A short chord so the scope has a wave to show.
void playChord (TestSynthAudioProcessor& processor)
{
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 40; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            for (int note : { 48, 55, 60, 64 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: vireo_screenshots <output folder>\n";
        return 2;
    }
    ::setenv ("VIREO_NO_OPENGL", "1", 1);

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();

    TestSynthAudioProcessor processor;
    processor.startupAnimationRequested = false;
    playChord (processor);

    bool ok = true;
    // Every surface, open, in every theme at the smallest, the default and the largest size.
    struct Surface
    {
        const char* name;
        std::function<void (TopLevelComponent&)> open;
        std::function<void (TopLevelComponent&)> close;
    };
    const auto nothing = [] (TopLevelComponent&) {};
    const Surface surfaces[] = {
        { "panel", nothing, nothing },
        { "browser", [] (TopLevelComponent& panel) { panel.presetBar->openBrowser(); },
          [] (TopLevelComponent& panel) { panel.presetBar->closeBrowser(); } },
        { "arpeggiator", [] (TopLevelComponent& panel) { panel.toggleArpPanel(); },
          [] (TopLevelComponent& panel) { panel.closePopups(); } },
        { "midi-cc",
          [&processor] (TopLevelComponent& panel)
          {
              processor.synth.midiLearn = true; // shows the learn cue on the button too
              panel.toggleMidiCCPanel();
          },
          [&processor] (TopLevelComponent& panel)
          {
              panel.closePopups();
              processor.synth.midiLearn = false;
          } },
        { "lfo-fade", [] (TopLevelComponent& panel) { panel.lfoFadeToggle.onClick(); },
          [] (TopLevelComponent& panel) { panel.closePopups(); } },
        { "chaos", [] (TopLevelComponent& panel) { panel.chaosToggle.onClick(); },
          [] (TopLevelComponent& panel) { panel.closePopups(); } },
        { "bypass", [] (TopLevelComponent& panel) { panel.toggleBypass(); },
          [] (TopLevelComponent& panel) { panel.toggleBypass(); } },
        { "save-destination",
          [] (TopLevelComponent& panel)
          {
              auto& browser = panel.presetBar->getBrowser();
              panel.presetBar->openBrowser();
              browser.startSaveFlow();
              browser.panel.textField.setText ("Night Pad");
              browser.panel.onConfirm();
          },
          [] (TopLevelComponent& panel)
          {
              panel.presetBar->getBrowser().hidePanel();
              panel.presetBar->closeBrowser();
          } },
        { "pack-edit",
          [] (TopLevelComponent& panel)
          {
              auto& browser = panel.presetBar->getBrowser();
              panel.presetBar->openBrowser();
              if (auto* tile = dynamic_cast<PackTile*> (browser.packList.getComponentForRowNumber (0)))
                  tile->setEditing (true);
          },
          [] (TopLevelComponent& panel)
          {
              auto& browser = panel.presetBar->getBrowser();
              if (auto* tile = dynamic_cast<PackTile*> (browser.packList.getComponentForRowNumber (0)))
                  tile->setEditing (false);
              panel.presetBar->closeBrowser();
          } },
    };
    const int defaultWidth = static_cast<int> (TestSynthAudioProcessor().guiScale * PanelLayout::designWidth);
    for (int theme = 0; theme < ThemePalette::numThemes; ++theme)
    {
        for (int width : { PanelLayout::minWidth, defaultWidth, PanelLayout::designWidth })
        {
            processor.colourTheme = theme;
            processor.guiScale = static_cast<float> (width) / static_cast<float> (PanelLayout::designWidth);
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            auto& panel = dynamic_cast<TestSynthAudioProcessorEditor&> (*editor).panel;
            editor->createComponentSnapshot (editor->getLocalBounds()); // first paint applies the theme
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            panel.scope->readout.show ("CUTOFF: 72");

            const auto size = juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight());
            const auto themeName = juce::String (ThemePalette::get (theme).buttonName).toLowerCase();
            for (const auto& surface : surfaces)
            {
                surface.open (panel);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
                const auto file = folder.getChildFile (juce::String ("vireo-") + surface.name + "-" +
                                                       themeName + "-" + size + ".png");
                ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), file) && ok;
                std::cout << file.getFullPathName() << "\n";
                surface.close (panel);
            }
        }
    }

    // Files for the browser's questions and reports, outside the data folder (nothing is written there).
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("vireo-screenshots", "", false);
    scratch.createDirectory();
    const auto existingPreset = scratch.getChildFile ("RandB.tovu");
    existingPreset.replaceWithText ("<VRSY01/>");
    const auto damagedImage = scratch.getChildFile ("Cover.png");
    damagedImage.replaceWithData ("\x89PNG\r\n\x1a\n\0\0\0\x0dI$DR\0\0\0\x08\0\0\0\x08\x08\x02\0\0\0\0\0\0\0",
                                  33);
    const auto junkArchive = scratch.getChildFile ("Mixed Bag.ztovu");
    {
        juce::ZipFile::Builder zip;
        const char* names[] = { "Readme.txt", ".hidden.tovu", "Cover.gif", "Notes.rtf", "Broken.tovu" };
        for (const auto* name : names)
            zip.addEntry (new juce::MemoryInputStream ("x", 1, true), 0, name, {});
        juce::FileOutputStream out (junkArchive);
        zip.writeToStream (out, nullptr);
    }

    // The window's notices and pop-ups, dark theme, smallest and design size.
    processor.colourTheme = 0;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    TestSynthAudioProcessor standalone; // no audio device is open here: its window says so
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    standalone.startupAnimationRequested = false;
    for (int width : { PanelLayout::minWidth, PanelLayout::designWidth })
    {
        struct Scene
        {
            const char* name;
            TestSynthAudioProcessor* owner;
            std::function<void (TopLevelComponent&)> setUp;
        };
        const Scene scenes[] = {
            { "updates", &processor,
              [] (TopLevelComponent& panel)
              {
                  panel.toggleBypass();
                  panel.bypassOverlay.link.onClick();
              } },
            { "shop", &processor,
              [] (TopLevelComponent& panel)
              {
                  panel.presetBar->openBrowser();
                  panel.presetBar->getBrowser().shopButton.onClick();
              } },
            { "no-audio-output", &standalone, [] (TopLevelComponent&) {} },
            { "lfo-fade-popup", &processor,
              [] (TopLevelComponent& panel) { panel.lfoFadeToggle.onClick(); } },
            // The preset bar and browser: a preset that could not be loaded, the question before a
            // save replaces a file, a damaged image refused, an import that left files out.
            { "preset-load-failure", &processor,
              [] (TopLevelComponent& panel)
              { panel.presetBar->showFailure ("Warm Analog Strings v2 was not loaded: it is cut short"); } },
            { "browser-overwrite", &processor,
              [&] (TopLevelComponent& panel)
              {
                  panel.presetBar->openBrowser();
                  panel.presetBar->getBrowser().confirmOverwrite (existingPreset, [] {});
              } },
            { "browser-image-refused", &processor,
              [&] (TopLevelComponent& panel)
              {
                  auto& browser = panel.presetBar->getBrowser();
                  panel.presetBar->openBrowser();
                  browser.useFileChoosers = false;
                  browser.startPackAction (scratch.getChildFile ("Dusty Keys"), PackTile::Action::image);
                  browser.imageChosen (damagedImage);
              } },
            { "browser-import-report", &processor,
              [&] (TopLevelComponent& panel)
              {
                  auto& browser = panel.presetBar->getBrowser();
                  panel.presetBar->openBrowser();
                  browser.importArchives ({ junkArchive });
                  for (int i = 0; i < 50 && browser.isImporting(); ++i)
                      juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
              } },
        };
        for (const auto& scene : scenes)
        {
            scene.owner->guiScale =
                static_cast<float> (width) / static_cast<float> (PanelLayout::designWidth);
            std::unique_ptr<juce::AudioProcessorEditor> editor (scene.owner->createEditorIfNeeded());
            auto& panel = dynamic_cast<TestSynthAudioProcessorEditor&> (*editor).panel;
            editor->createComponentSnapshot (editor->getLocalBounds());
            scene.setUp (panel);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            const auto file = folder.getChildFile (juce::String ("vireo-") + scene.name + "-" +
                                                   juce::String (editor->getWidth()) + "x" +
                                                   juce::String (editor->getHeight()) + ".png");
            ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), file) && ok;
            std::cout << file.getFullPathName() << "\n";
            scene.owner->bypassed = false;
        }
    }

    scratch.deleteRecursively();
    processor.releaseResources();
    return ok ? 0 : 1;
}
