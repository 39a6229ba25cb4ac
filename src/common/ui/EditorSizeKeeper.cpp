#include "common/ui/EditorSizeKeeper.h"

EditorSizeKeeper::EditorSizeKeeper (juce::AudioProcessorEditor& e, std::function<juce::Point<int>()> wanted)
    : editor (e)
    , wantedSize (std::move (wanted))
{
}

EditorSizeKeeper::~EditorSizeKeeper()
{
    cancelPendingUpdate();
}

bool EditorSizeKeeper::accept()
{
    const auto* limits = editor.getConstrainer();
    const bool tooSmall = limits != nullptr && (editor.getWidth() < limits->getMinimumWidth() ||
                                                editor.getHeight() < limits->getMinimumHeight());
    if (!tooSmall || requestsInARow >= maxRequestsInARow)
    {
        // A usable size from elsewhere (the player, or the host on its own) ends a row of requests;
        // the size the keeper asked for itself does not.
        if (!tooSmall && !restoring)
            requestsInARow = 0;
        return true;
    }

    ++requestsInARow;
    triggerAsyncUpdate();
    return false;
}

void EditorSizeKeeper::handleAsyncUpdate()
{
    const auto size = wantedSize();
    const juce::ScopedValueSetter<bool> asking (restoring, true);
    editor.setSize (size.x, size.y);
}
