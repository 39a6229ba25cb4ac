/*
 * A hand-cursor hit area that calls onClick on mouse down.
 */
#include "common/ui/LinkComponent.h"

LinkComponent::LinkComponent()
{
    setComponentID ("UPDATES");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void LinkComponent::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
