/*
 * Draws and snaps a small horizontal slider that holds either whole-number steps from 0 to
 * stepCount - 1 or a free value from 0 to 1. snapValue rounds a dragged value to a step using the
 * same dot layout that paint draws, so a choice changes halfway across the gap between two dots.
 * getThumbCentreX gives the thumb position that paint uses for the line style. Colours come from
 * the Arpeggiator_LookAndFeel set on the slider.
 */
#include "synth/arpeggiator/Arpeggiator_Slider.h"

#include "synth/arpeggiator/Arpeggiator_LookAndFeel.h"

#include <cmath>

Arpeggiator_Slider::Arpeggiator_Slider (bool isStepped, int steps, bool dots)
    : stepped (isStepped)
    , stepCount (isStepped ? juce::jmax (2, steps) : 1)
    , showDots (dots)
{
    // A zero interval leaves the range continuous; stepping comes only from snapValue.
    setRange (0.0, stepped ? static_cast<double> (stepCount - 1) : 1.0, 0.0);
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setSliderSnapsToMousePosition (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

double Arpeggiator_Slider::snapValue (double attempted, DragMode)
{
    if (!stepped)
        return attempted;

    // For three steps there are five cells: dot, gap, dot, gap, dot.
    const int cells = 2 * stepCount - 1;
    const int w = getWidth(), h = getHeight();

    // Tall enough for the dots to fill the width: nearest whole step, halves going down.
    if (h >= w / cells)
        return std::ceil (attempted - 0.5);

    // The dots are squares of side h, centred; a choice changes at the middle of each gap.
    const double rowStart = w / 2.0 - cells * h / 2.0;
    const double rowEnd = w / 2.0 + cells * h / 2.0;
    const double p = getPositionOfValue (attempted) - getLocalBounds().getX();
    if (p <= rowStart)
        return 0.0;
    if (p >= rowEnd)
        return getMaximum();

    // Example: width 100, height 18, three steps: rowStart is 5 and rowEnd 95, the dots cover
    // 5..23, 41..59 and 77..95, and the boundaries fall at 32 and 68, so a position of 50 counts
    // one boundary and snaps to 1.
    int boundariesLeft = 0;
    for (int i = 0; i < stepCount - 1; ++i)
        if (rowStart + (2 * i + 1.5) * h < p)
            ++boundariesLeft;
    return static_cast<double> (boundariesLeft);
}

float Arpeggiator_Slider::getThumbCentreX()
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const float q = stepped ? static_cast<float> (getValue() / getMaximum())
                            : static_cast<float> (valueToProportionOfLength (getValue()));
    // Clamped so the whole thumb, a circle of diameter h, stays inside the slider; with width 100
    // and height 18, a value of 0 gives 9 rather than 0.
    return juce::jlimit (h * 0.5f, juce::jmax (h * 0.5f, w - h * 0.5f), q * w);
}

void Arpeggiator_Slider::paint (juce::Graphics& g)
{
    auto* lf = dynamic_cast<Arpeggiator_LookAndFeel*> (&getLookAndFeel());
    if (lf == nullptr)
        return;

    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());

    if (stepped && showDots)
    {
        const int cells = 2 * stepCount - 1;
        const float cell = w / static_cast<float> (cells);
        const float d = juce::jmin (cell, h);
        // When cells are wider than the height, the dots are h across and centred as a group,
        // matching snapValue; otherwise they are one cell across and fill the width from the left
        // edge.
        const float start = cell > h ? w * 0.5f - static_cast<float> (cells) * h * 0.5f : 0.0f;
        auto dotAt = [&] (int index) {
            return juce::Rectangle<float> (start + static_cast<float> (2 * index) * d, h * 0.5f - d * 0.5f, d,
                                           d);
        };

        g.setColour (lf->inactiveColour);
        for (int i = 0; i < stepCount; ++i)
            g.fillEllipse (dotAt (i));

        if (active)
        {
            g.setColour (lf->activeColour);
            // The value is truncated and clamped to a valid dot index.
            g.fillEllipse (dotAt (juce::jlimit (0, stepCount - 1, static_cast<int> (getValue()))));
        }
        return;
    }

    g.setColour (lf->inactiveColour);
    g.drawLine (0.0f, h * 0.5f, w, h * 0.5f, lf->lineThickness);

    if (active)
    {
        g.setColour (lf->activeColour);
        g.fillEllipse (getThumbCentreX() - h * 0.5f, 0.0f, h, h);
    }
    else
    {
        g.fillEllipse (0.0f, 0.0f, h, h);
    }
}
