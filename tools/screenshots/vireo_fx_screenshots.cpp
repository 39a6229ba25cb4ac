// Writes pictures of the effect strip's window at the smallest and the design size, with the echo free
// and synced, a value bubble showing, and the bypass cover, so a change to the panel can be looked at
// before it lands:
//   vireo_fx_screenshots <output folder>
// Needs a display (run it under xvfb-run).
#include "fxstrip/FXStripLayout.h"
#include "fxstrip/Vireo_FXStrip_PluginEditor.h"
#include "fxstrip/Vireo_FXStrip_PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
// Deletes the old file first, because a JUCE FileOutputStream opened on an existing file writes
// from its end, which would append to an earlier picture.
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// Takes the value in the parameter's own units and maps it through that parameter's range to the
// 0..1 value the host sees, notifying listeners as a move from the host would.
void setPlain (VireoFXStripAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A plausible setting: every fader somewhere along its travel.
void dialIn (VireoFXStripAudioProcessor& processor, bool synced)
{
    setPlain (processor, "DRIVEAMT", 6.0f);
    setPlain (processor, "DRIVEMODE", 1.0f);
    setPlain (processor, "CUTOFF", 4200.0f);
    setPlain (processor, "RESONANCE", 0.35f);
    setPlain (processor, "DARK", 2.0f);
    setPlain (processor, "BRIGHT", 0.6f);
    setPlain (processor, "DELAYAMT", 0.15f);
    setPlain (processor, "DELAYLENGTH", 0.4f);
    setPlain (processor, "DELAYLENGTHS", 6.0f);
    setPlain (processor, "DELAYSYNC", synced ? 1.0f : 0.0f);
    setPlain (processor, "REVAMT", 0.3f);
    setPlain (processor, "REVLENGTH", 0.6f);
    setPlain (processor, "CHORUS", 0.45f);
    setPlain (processor, "SPEAKER", 1.0f);
    setPlain (processor, "MIX", 0.8f);
    setPlain (processor, "VOL", -2.2f);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: vireo_fx_screenshots <output folder>\n";
        return 2;
    }
    // Must exist before any component is built and outlive every editor created below.
    juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument is resolved against the working directory; an absolute one is used as
    // given.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();

    bool ok = true;
    struct Shot
    {
        const char* name;
        bool synced, bubble, bypassed, updatesNotice;
    };
    // The updates shot also sets bypassed, since the link it clicks lives on the bypass cover.
    for (const auto& shot :
         { Shot{ "free", false, false, false, false }, Shot{ "synced", true, true, false, false },
           Shot{ "bypassed", false, false, true, false }, Shot{ "updates", false, false, true, true } })
    {
        for (int width : { FXStripLayout::minWidth, FXStripLayout::designWidth })
        {
            // A fresh processor for each picture, so bypass, sync or an opened notice from one
            // shot never carries into the next.
            VireoFXStripAudioProcessor processor;
            dialIn (processor, shot.synced);
            if (shot.bypassed)
                processor.switchBypass();
            // The scale is the width over the design width: designWidth gives 1.0, minWidth gives
            // minWidth / designWidth.
            processor.editorSize =
                static_cast<float> (width) / static_cast<float> (FXStripLayout::designWidth);
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            auto& panel = dynamic_cast<VireoFXStripAudioProcessorEditor&> (*editor).panel;
            // Lets queued asynchronous updates run so the panel has settled before the bubble is
            // raised and the snapshot taken.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            if (shot.bubble)
                panel.updateTooltip (panel.getControl ("DELAYLENGTHS"));
            // onClick is checked first because calling an empty std::function throws.
            if (shot.updatesNotice && panel.bypassOverlay.link.onClick)
                panel.bypassOverlay.link.onClick();

            const auto name = juce::String ("vireo-fx-") + shot.name + "-" +
                              juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight()) +
                              ".png";
            const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
            // Writing comes before && ok, so one failed file does not stop the remaining pictures.
            ok = writePng (picture, folder.getChildFile (name)) && ok;
            std::cout << folder.getChildFile (name).getFullPathName() << "\n";
        }
    }
    // Exit code 1 means at least one picture failed to write; 2 is kept for bad usage.
    return ok ? 0 : 1;
}
