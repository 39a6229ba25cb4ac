/*
 * Shows and sets two engine values through five round buttons in two rows. The first three buttons
 * write the controller mode (0, 1, 2) into the shared atomic. The last two write the learn flag.
 * Each handler also selects its own button and deselects its siblings at once. The atomics stay
 * the source of truth: resync re-reads them at construction and at every paint. This lets changes
 * made elsewhere replace the buttons' state. choices() supplies the same button order and names to
 * layout, theming and painting.
 */
#include "synth/editor/MidiCC.h"

#include "common/ui/EmbeddedAssets.h"
#include "synth/editor/SurfaceStyle.h"
#include "synth/editor/ThemePalette.h"

namespace
{
// Rows of the panel in design pixels: a title, its choices, a divider, a title, its choices.
constexpr int margin = 20;
constexpr int rowHeight = 40;
// Each title and choice row is rowHeight tall from its y. The divider is a line between the two
// blocks.
constexpr int ccTitleY = 10, ccChoicesY = 54, dividerY = 104, learnTitleY = 110, learnChoicesY = 152;
constexpr int ringSize = 28, ringGap = 10, choiceGap = 26;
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
        // The pointer array is captured by value, so each handler keeps valid pointers to the
        // member buttons after the constructor returns.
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
    setThemeIndex (0);
    // Selects the buttons that match the engine's current values before the panel is first shown.
    resync();
}

std::array<std::pair<CircularBtn*, const char*>, 5> MidiCC::choices()
{
    return { { { &ccOff, "OFF" },
               { &ccDefault, "DEFAULT" },
               { &ccCustom, "CUSTOM" },
               { &learnOff, "OFF" },
               { &learnOn, "ON" } } };
}

void MidiCC::setThemeIndex (int index)
{
    // Clamped rather than ignored, so an out-of-range index takes the nearest theme.
    themeIndex = juce::jlimit (0, ThemePalette::numThemes - 1, index);
    const auto& colours = SurfaceStyle::get (themeIndex);
    for (const auto& [button, text] : choices())
    {
        button->ringColour = juce::Colour (colours.dim);
        button->selectedColour = juce::Colour (colours.title);
        button->repaint();
    }
    repaint();
}

void MidiCC::resync()
{
    const int m = mode.load();
    // A mode outside 0..2 leaves all three CC buttons as they were.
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
    // Each choice is its ring and its name, left to right in its row; the whole width is clickable.
    const auto font = EmbeddedAssets::getFont (SurfaceStyle::textHeight);
    int x = margin;
    int row = ccChoicesY;
    for (const auto& [button, text] : choices())
    {
        // The first learn choice starts the second row at the left margin again.
        if (button == &learnOff)
        {
            x = margin;
            row = learnChoicesY;
        }
        // The width covers the ring, the gap and the name plus 2 px, so the name is clickable. A
        // 50 px name gives 28 + 10 + 50 + 2 = 90, and the next choice starts at 20 + 90 + 26 =
        // 136.
        const int width = ringSize + ringGap + juce::roundToInt (font.getStringWidthFloat (text)) + 2;
        // Centres the 28 px ring in its 40 px row: (40 − 28) / 2 = 6, so CC choices sit at y 60.
        button->setBounds (x, row + (rowHeight - ringSize) / 2, width, ringSize);
        x += width + choiceGap;
    }
}

void MidiCC::paint (juce::Graphics& g)
{
    // Values changed elsewhere (preset, reset, host state) show at the next paint.
    resync();

    const auto& colours = SurfaceStyle::get (themeIndex);
    SurfaceStyle::paintBox (g, getLocalBounds().toFloat(), colours);

    const int w = getWidth();
    g.setFont (EmbeddedAssets::getFont (SurfaceStyle::titleHeight));
    g.setColour (juce::Colour (colours.title));
    g.drawText ("MIDI CONTROL CHANGE", juce::Rectangle<int> (margin, ccTitleY, w - 2 * margin, rowHeight),
                juce::Justification::centredLeft, false);
    g.drawText ("MIDI LEARN", juce::Rectangle<int> (margin, learnTitleY, w - 2 * margin, rowHeight),
                juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (colours.edge).withAlpha (0.5f));
    g.fillRect (juce::Rectangle<float> ((float) margin, (float) dividerY, (float) (w - 2 * margin), 1.5f));

    // Each choice's name sits right of its ring, inside the button.
    g.setFont (EmbeddedAssets::getFont (SurfaceStyle::textHeight));
    g.setColour (juce::Colour (colours.text));
    for (const auto& [button, text] : choices())
    {
        const auto b = button->getBounds();
        // The name box starts after ring and gap. It is grown to the full row height around the
        // button, so the text centres on the ring.
        g.drawText (text,
                    b.withTrimmedLeft (ringSize + ringGap)
                        .withSizeKeepingCentre (b.getWidth() - ringSize - ringGap, rowHeight),
                    juce::Justification::centredLeft, false);
    }
}

void MidiCC::mouseEnter (const juce::MouseEvent&)
{
    readout.show ("MIDI CC");
}

void MidiCC::mouseExit (const juce::MouseEvent&)
{
    readout.hide();
}
