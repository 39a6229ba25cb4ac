/*
 * Sizes the effect strip's window from the processor's stored scale and writes the scale back
 * whenever a resize is accepted. The panel is always laid out at design size and drawn through a
 * scale transform, so its controls never lay out again. The size keeper decides which resizes
 * count as the player's.
 */
#include "fxstrip/Vireo_FXStrip_PluginEditor.h"

#include "fxstrip/FXStripLayout.h"
#include "fxstrip/Vireo_FXStrip_PluginProcessor.h"

#include <cmath>

namespace L = FXStripLayout;

VireoFXStripAudioProcessorEditor::VireoFXStripAudioProcessorEditor (VireoFXStripAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processor (p)
    , panel (p)
    , editorSize (&p.editorSize)
    , sizeKeeper (*this, [this] { return sizeForScale (*editorSize); })
{
    setWantsKeyboardFocus (false);
    addAndMakeVisible (panel);
    // The panel never leaves design size; resized() only changes its transform.
    panel.setBounds (0, 0, L::designWidth, L::designHeight);

    const auto size = sizeForScale (*editorSize);
    setResizable (true, true);
    setResizeLimits (L::minWidth, L::minHeight, L::designWidth, L::designHeight);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio (static_cast<double> (L::aspectRatio));
    setSize (size.x, size.y);
}

VireoFXStripAudioProcessorEditor::~VireoFXStripAudioProcessorEditor() = default;

juce::Point<int> VireoFXStripAudioProcessorEditor::sizeForScale (float scale)
{
    const float minScale = static_cast<float> (L::minWidth) / static_cast<float> (L::designWidth);
    // A stored scale that is NaN or infinite opens the window at full size.
    if (!std::isfinite (scale))
        scale = 1.0f;
    scale = juce::jlimit (minScale, 1.0f, scale);
    const int width = static_cast<int> (scale * static_cast<float> (L::designWidth));
    // Height comes from the truncated width, so the aspect holds. For example, a scale of 0.7
    // gives a width of 1190 and a height of 1190 * 414 / 1700 = 289.8, truncated to 289.
    const int height = static_cast<int> (static_cast<float> (width) * static_cast<float> (L::designHeight) /
                                         static_cast<float> (L::designWidth));
    return { width, height };
}

void VireoFXStripAudioProcessorEditor::resized()
{
    // When the keeper rejects a size, both the transform and the stored scale stay as they were.
    if (!sizeKeeper.accept())
        return; // a host's size below the limits is not the player's size
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const float dw = static_cast<float> (L::designWidth), dh = static_cast<float> (L::designHeight);
    // The axes are scaled separately and the fixed aspect ratio keeps them close. Only the width
    // ratio is stored as the scale.
    panel.setTransform (juce::AffineTransform::scale (w / dw, h / dh));
    *editorSize = w / dw;
}

int VireoFXStripAudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    // A control is matched to its parameter through a component ID equal to the parameter ID, so
    // an empty or unknown ID gives -1.
    const auto id = component.getComponentID();
    if (id.isEmpty())
        return -1;
    if (auto* parameter = processor.apvts.getParameter (id))
        return parameter->getParameterIndex();
    return -1;
}
