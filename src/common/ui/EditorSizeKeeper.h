#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Keeps a resizable plug-in window at a usable size. Some hosts hand an embedded editor whatever size
// their own window happens to have before it is shown (often 1 x 1), without asking the editor's
// limits first, and the window then opens as a sliver. The keeper refuses such a size and asks for
// the player's size again, from the message loop, where the plug-in wrapper passes the request on to
// the host. A host that insists gets its way after a few tries instead of a tug of war.
class EditorSizeKeeper : private juce::AsyncUpdater
{
public:
    // wantedSize gives the size to ask for (the player's last size).
    EditorSizeKeeper (juce::AudioProcessorEditor& editor, std::function<juce::Point<int>()> wantedSize);
    ~EditorSizeKeeper() override;

    // Call first thing in the editor's resized(): true when the new size lies within the editor's
    // limits (lay out and keep it); false when it is below them (leave everything as it was; the
    // keeper asks for the wanted size again).
    bool accept();

    // The most size requests made in a row before a host's size is accepted as it is.
    static constexpr int maxRequestsInARow = 3;

private:
    void handleAsyncUpdate() override;

    juce::AudioProcessorEditor& editor;
    std::function<juce::Point<int>()> wantedSize;
    int requestsInARow = 0;
    bool restoring = false; // inside the keeper's own size request
};
