/*
 * Both functions reach the standalone holder singleton and report false or do nothing when it does
 * not exist, as inside a plugin host.
 */
#include "synth/editor/StandaloneAudioOutput.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

bool standaloneAudioOutputIsOpen()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr)
        return false;
    auto* device = holder->deviceManager.getCurrentAudioDevice();
    // Every condition must hold: an open device that is stopped, or has all outputs disabled,
    // counts as not open.
    return device != nullptr && device->isOpen() && device->isPlaying() &&
           device->getActiveOutputChannels().countNumberOfSetBits() > 0;
}

void showStandaloneAudioSettings()
{
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->showAudioSettingsDialog();
}
