/*
 * Feeds a message into the standalone holder's MIDI player as if it came from an input device.
 */
#include "synth/editor/StandaloneMidiInput.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

void sendToStandaloneMidiInput (const juce::MidiMessage& message)
{
    // The source device is null because the message comes from no real input.
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->player.handleIncomingMidiMessage (nullptr, message);
}
