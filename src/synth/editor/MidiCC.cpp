#include "synth/editor/MidiCC.h"

#include "common/ui/EmbeddedAssets.h"
#include "synth/editor/ThemePalette.h"

namespace
{
constexpr juce::uint32 outlineColour = 0xffd2d2d2;
constexpr juce::uint32 dividerColour = 0xffe6e6e6;
constexpr float learnTitleX = 288.0f; // left edge of the "midi learn" title
constexpr float labelGap = 4.0f;      // between a button label and its button
} // namespace

MidiCC::MidiCC (ScopeReadout& scopeReadout, std::atomic<bool>& midiLearn, std::atomic<int>& ccMode)
    : ccOff (scopeReadout, "MIDI CC: OFF")
    , ccDefault (scopeReadout, "MIDI CC: DEFAULT")
    , ccCustom (scopeReadout, "MIDI CC: CUSTOM")
    , learnOff (scopeReadout, "MIDI LEARN: OFF")
    , learnOn (scopeReadout, "MIDI LEARN: ON")
    , readout (scopeReadout)
    , learn (midiLearn)
    , mode (ccMode)
{
    setName ("midi");
    setComponentID ("CC");

    CircularBtn* ccButtons[] = { &ccOff, &ccDefault, &ccCustom };
    for (int i = 0; i < 3; ++i)
    {
        ccButtons[i]->onClick = [this, i, ccButtons]
        {
            mode = i;
            for (int j = 0; j < 3; ++j)
                ccButtons[j]->setSelected (j == i);
        };
    }
    learnOff.onClick = [this]
    {
        learn = false;
        learnOff.setSelected (true);
        learnOn.setSelected (false);
    };
    learnOn.onClick = [this]
    {
        learn = true;
        learnOn.setSelected (true);
        learnOff.setSelected (false);
    };

    for (auto* button : { &ccOff, &ccDefault, &ccCustom, &learnOff, &learnOn })
        addAndMakeVisible (button);
    resync();
}

void MidiCC::setThemeIndex (int index)
{
    themeIndex = juce::jlimit (0, ThemePalette::numThemes - 1, index);
    repaint();
}

void MidiCC::resync()
{
    const int m = mode.load();
    if (m >= 0 && m <= 2)
    {
        ccOff.setSelected (m == 0);
        ccDefault.setSelected (m == 1);
        ccCustom.setSelected (m == 2);
    }
    const bool on = learn.load();
    learnOn.setSelected (on);
    learnOff.setSelected (!on);
}

void MidiCC::resized()
{
    const int w = getWidth(), h = getHeight();
    const int side = w / 22;
    const int y = static_cast<int> (static_cast<float> (h) * 0.46f);
    const float wf = static_cast<float> (w);
    auto place = [&] (CircularBtn& button, float x)
    { button.setBounds (static_cast<int> (x), y, side, side); };
    place (ccOff, wf * 0.035f + static_cast<float> (w / 14));
    place (ccDefault, wf * 0.18f + static_cast<float> (ccOff.getRight()));
    place (ccCustom, wf * 0.185f + static_cast<float> (ccDefault.getRight()));
    place (learnOff, wf * 0.15f + static_cast<float> (ccCustom.getRight()));
    place (learnOn, wf * 0.115f + static_cast<float> (learnOff.getRight()));
}

void MidiCC::paint (juce::Graphics& g)
{
    // Values changed elsewhere (preset, reset, host state) show at the next paint.
    resync();

    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const juce::Rectangle<float> box (0.005f * w, 0.03f * h, 0.99f * w, 0.93f * h);
    g.setColour (juce::Colour (ThemePalette::get (themeIndex).panelColour));
    g.fillRoundedRectangle (box, 0.033f * w);
    g.setColour (juce::Colour (outlineColour));
    g.drawRoundedRectangle (box, 12.0f, 0.005f * w);

    g.setColour (juce::Colours::white);
    g.setFont (EmbeddedAssets::getFont (h / 2.3f));
    g.drawText ("midi control change", juce::Rectangle<float> (0.0f, 0.125f * h, 1.9f * w / 3.0f, h / 3.5f),
                juce::Justification::centred, false);
    g.drawText ("midi learn", juce::Rectangle<float> (learnTitleX, 0.125f * h, w / 3.0f, h / 3.5f),
                juce::Justification::centred, false);

    // Each button's label sits to its left.
    const std::pair<CircularBtn*, const char*> labels[] = {
        { &ccOff, "off" },    { &ccDefault, "default" }, { &ccCustom, "custom" },
        { &learnOff, "off" }, { &learnOn, "on" },
    };
    for (const auto& [button, text] : labels)
    {
        const auto b = button->getBounds().toFloat();
        const float width = 70.0f;
        g.drawText (text, juce::Rectangle<float> (b.getX() - labelGap - width, 0.33f * h, width, 0.6f * h),
                    juce::Justification::centredRight, false);
    }
}

void MidiCC::paintOverChildren (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    g.setColour (juce::Colour (dividerColour));
    g.drawLine (1.9f * w / 3.0f, 0.03f * h, 1.9f * w / 3.0f, 0.93f * h, 1.0f);
}

void MidiCC::mouseEnter (const juce::MouseEvent&)
{
    readout.show ("MIDI CC");
}

void MidiCC::mouseExit (const juce::MouseEvent&)
{
    readout.hide();
}
