#include "common/ui/LinkComponent.h"

LinkComponent::LinkComponent (juce::URL page)
    : openPage ([] (const juce::URL& u) { u.launchInDefaultBrowser(); })
    , url (std::move (page))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void LinkComponent::mouseDown (const juce::MouseEvent&)
{
    if (openPage)
        openPage (url);
}
