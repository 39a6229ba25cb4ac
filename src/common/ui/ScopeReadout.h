#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The one-line readout shown over the synthesizer's oscilloscope: a text, the opacity of the black
// veil drawn behind it and the opacity of the text itself. Controls write it while the mouse is over
// them or drags them; the scope draws it. Message thread only.
struct ScopeReadout
{
    static constexpr float shownVeilLevel = 0.65f; // veil opacity while a readout is shown
    static constexpr float shownTextLevel = 1.0f;  // text opacity while a readout is shown

    juce::String text;
    float veilLevel = 0.0f; // 0..1; 0.65 darkens the trace under the text
    float textLevel = 1.0f; // 0..1

    // Called after every change made through show, hide or clear (the scope repaints).
    std::function<void()> onChange;

    // Shows newText over a 65 % black veil.
    void show (const juce::String& newText)
    {
        text = newText;
        veilLevel = shownVeilLevel;
        textLevel = shownTextLevel;
        changed();
    }

    // Hides veil and text; the text is kept.
    void hide()
    {
        veilLevel = 0.0f;
        textLevel = 0.0f;
        changed();
    }

    // Hides veil and text and forgets the text.
    void clear()
    {
        text.clear();
        veilLevel = 0.0f;
        textLevel = 0.0f;
        changed();
    }

    bool isShown() const noexcept { return textLevel > 0.0f && text.isNotEmpty(); }

private:
    void changed()
    {
        if (onChange != nullptr)
            onChange();
    }
};
