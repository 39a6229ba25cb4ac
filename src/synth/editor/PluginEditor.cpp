/*
 * Hosts the main panel at its fixed design size and scales it to the window with a transform,
 * while the OpenGL scope is a direct child of the editor placed in window pixels. The window size
 * comes from the processor's guiScale through sizeForScale, and each accepted resize writes the
 * new scale back to guiScale and to the state's SIZE property. A timer runs once per editor to
 * nudge the window by a pixel after the panel's first paint, then stops. Host parameter lookups go
 * by component ID.
 */
#include "synth/editor/PluginEditor.h"

#include "synth/editor/PanelLayout.h"
#include "synth/PluginProcessor.h"

#include <cmath>

namespace
{
// Period of the one-time size nudge check in timerCallback.
constexpr int nudgeIntervalMs = 200;
}

TestSynthAudioProcessorEditor::TestSynthAudioProcessorEditor (TestSynthAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processor (p)
    , panel (p, p.guiScale, p.colourTheme, p.lfoFadeTime)
    , sizeKeeper (*this, [this] { return sizeForScale (processor.guiScale); })
{
    startTimer (nudgeIntervalMs);
    addAndMakeVisible (panel);
    // The panel always keeps its design bounds; resized only changes its transform.
    panel.setBounds (0, 0, PanelLayout::designWidth, PanelLayout::designHeight);

    // The size comes from the stored scale, so a reopened window matches the last one.
    const auto size = sizeForScale (processor.guiScale);
    setSize (size.x, size.y);

    setResizable (true, true);
    setResizeLimits (PanelLayout::minWidth, PanelLayout::minHeight, PanelLayout::designWidth,
                     PanelLayout::designHeight);
    // Locks corner drags to the design proportions; skipped when the base class has no
    // constrainer.
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio (static_cast<double> (PanelLayout::aspectRatio));

    // Added to the editor itself, so the scope sits outside the panel's transform and resized
    // places it in window pixels.
    addAndMakeVisible (*panel.scope);
    // Runs the layout again now that the scope is a child of the editor.
    resized();
}

TestSynthAudioProcessorEditor::~TestSynthAudioProcessorEditor()
{
    // Stops the nudge timer in case the editor closes before the nudge was done.
    stopTimer();
}

juce::Point<int> TestSynthAudioProcessorEditor::sizeForScale (float scale)
{
    // A restored state may hold any number: keep the window within its limits.
    const float minScale =
        static_cast<float> (PanelLayout::minWidth) / static_cast<float> (PanelLayout::designWidth);
    // NaN or infinity falls back to full size.
    if (!std::isfinite (scale))
        scale = 1.0f;
    // E.g. a scale of 3 is clamped to 1 and gives the full design width; a width of 1000 gives a
    // height of 384 (384.5 truncated).
    scale = juce::jlimit (minScale, 1.0f, scale);
    const int width = static_cast<int> (scale * static_cast<float> (PanelLayout::designWidth));
    const int height = static_cast<int> (static_cast<float> (width) * 0.3845f);
    return { width, height };
}

void TestSynthAudioProcessorEditor::resized()
{
    if (!sizeKeeper.accept())
        return; // a host's size below the limits is not the player's size
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const float dw = static_cast<float> (PanelLayout::designWidth),
                dh = static_cast<float> (PanelLayout::designHeight);

    // The scope's bounds are its design rectangle scaled separately in x and y by the window's
    // ratio to the design size.
    if (auto* scope = panel.getScope())
    {
        // While the first-paint nudge is pending the scope is flagged as resizing; timerCallback
        // clears the flag.
        if (panel.sizeNudgePending)
            scope->resizing = true;
        const auto& r = PanelLayout::scope;
        scope->setBounds (static_cast<int> (static_cast<float> (r.getX()) * w / dw),
                          static_cast<int> (static_cast<float> (r.getY()) * h / dh),
                          static_cast<int> (static_cast<float> (r.getWidth()) * w / dw),
                          static_cast<int> (static_cast<float> (r.getHeight()) * h / dh));
    }

    panel.setTransform (juce::AffineTransform::scale (w / dw, h / dh));

    // The scale is taken from the width alone, so half the design width stores 0.5; writing it to
    // both the processor and the saved state lets a reopened editor or restored session get the
    // same size.
    const float scale = w / dw;
    processor.guiScale = scale;
    processor.apvts.state.setProperty ("SIZE", static_cast<double> (scale), nullptr);
}

void TestSynthAudioProcessorEditor::timerCallback()
{
    // Once the nudge is done, or was never pending, the timer has no more work.
    if (!panel.sizeNudgePending)
    {
        stopTimer(); // done once per editor
        return;
    }
    // Keeps polling every nudgeIntervalMs until the panel's first paint has cleared this flag.
    if (panel.firstPaint)
        return;

    // One pixel wider and back again makes the OpenGL scope lay itself out once the window is up.
    const auto bounds = getBounds();
    // Both setBounds calls run resized, so the scope is laid out twice and the window ends at its
    // original size.
    setBounds (bounds.withSize (bounds.getWidth() + 1, bounds.getHeight() + 1));
    setBounds (bounds);
    if (auto* scope = panel.getScope())
        scope->resizing = false;
    panel.sizeNudgePending = false;
    stopTimer();
}

int TestSynthAudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    // Maps a control to its host parameter through its component ID, which must equal a parameter
    // ID in apvts; -1 means no parameter.
    const auto id = component.getComponentID();
    if (id.isEmpty())
        return -1;
    if (auto* parameter = processor.apvts.getParameter (id))
        return parameter->getParameterIndex();
    return -1;
}

void TestSynthAudioProcessorEditor::setPresetLfoFade (float value)
{
    // Preset settings that are not parameters go straight to the panel.
    panel.setLfoFade (value);
}

void TestSynthAudioProcessorEditor::setPresetChaos (float value)
{
    panel.setChaos (value);
}

void TestSynthAudioProcessorEditor::updateArp (float isOn, float speedSync, float sync, float speed,
                                               float pattern, float range)
{
    panel.updateArp (isOn, speedSync, sync, speed, pattern, range);
}
