#include "synth/engine/HeldNoteStack.h"

#include <gtest/gtest.h>

TEST (HeldNoteStack, ReleasingTheTopNoteRevealsThePreviousOne)
{
    HeldNoteStack stack;
    stack.push (60, 100);
    stack.push (64, 90);
    stack.push (67, 80);

    EXPECT_FALSE (stack.remove (64)); // a note under the top: no change of pitch
    EXPECT_EQ (stack.top().note, 67);
    EXPECT_TRUE (stack.remove (67));
    EXPECT_EQ (stack.top().note, 60);
    EXPECT_EQ (stack.top().velocity, 100);
    EXPECT_FALSE (stack.remove (50)); // not held at all
    EXPECT_EQ (stack.size(), 1);
}

TEST (HeldNoteStack, RepeatedNotesMoveToTheTopAndStorageNeverOverflows)
{
    HeldNoteStack stack;
    stack.push (60, 10);
    stack.push (64, 20);
    stack.push (60, 30); // pressed again
    EXPECT_EQ (stack.size(), 2);
    EXPECT_EQ (stack.top().note, 60);
    EXPECT_EQ (stack.top().velocity, 30);
    EXPECT_TRUE (stack.remove (60)); // every entry of the note goes
    EXPECT_EQ (stack.top().note, 64);

    for (int i = 0; i < 1000; ++i)
        stack.push (i, i);
    EXPECT_EQ (stack.size(), HeldNoteStack::capacity);
    EXPECT_EQ (stack.top().note, 999 % 128);
    EXPECT_EQ (stack.top().velocity, 127); // clamped to MIDI range

    stack.push (-1, -5); // wrapped and clamped, never out of range
    EXPECT_EQ (stack.top().note, 127);
    EXPECT_EQ (stack.top().velocity, 0);

    stack.clear();
    EXPECT_TRUE (stack.isEmpty());
}
