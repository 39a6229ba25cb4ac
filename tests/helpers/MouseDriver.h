#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drives a component through its own mouse handlers with synthetic events, as the framework would
// deliver them (positions in the component's own coordinates).
namespace MouseDriver
{
inline juce::MouseEvent event (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {},
                               juce::Point<float> downPos = {}, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, downPos, now, clicks, dragged);
}

inline juce::Point<float> centreOf (juce::Component& c)
{
    return c.getLocalBounds().getCentre().toFloat();
}

inline void enter (juce::Component& c)
{
    c.mouseEnter (event (c, centreOf (c)));
}

inline void exit (juce::Component& c)
{
    c.mouseExit (event (c, centreOf (c)));
}

// Press and release at a point (the centre when not given).
inline void click (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {})
{
    const auto down = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (event (c, pos, down, pos));
    c.mouseUp (event (c, pos, mods, pos));
}

inline void click (juce::Component& c)
{
    click (c, centreOf (c));
}

inline void doubleClick (juce::Component& c)
{
    const auto pos = centreOf (c);
    c.mouseDoubleClick (event (c, pos, juce::ModifierKeys::leftButtonModifier, pos, 2));
}

// Press at from, drag to to in a few steps, release.
inline void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                  juce::ModifierKeys mods = {}, int steps = 8)
{
    const auto held = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (event (c, from, held, from));
    for (int i = 1; i <= steps; ++i)
    {
        const auto p = from + (to - from) * (static_cast<float> (i) / static_cast<float> (steps));
        c.mouseDrag (event (c, p, held, from, 1, true));
    }
    c.mouseUp (event (c, to, mods, from, 1, true));
}
} // namespace MouseDriver
