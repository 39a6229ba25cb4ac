/*
 * Gives each window test a fresh effect-strip processor from SetUp and an editor opened on demand.
 * Parameters can be read as 0..1 positions or plain values, and set in plain units inside a change
 * gesture followed by a message-loop pump. TearDown destroys the editor before the processor it
 * belongs to.
 */
#pragma once

#include "fxstrip/Vireo_FXStrip_PluginEditor.h"
#include "fxstrip/Vireo_FXStrip_PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

// A real effect-strip processor with its editor open, for window tests (run under a virtual display).
class FXStripEditorFixture : public ::testing::Test
{
protected:
    void SetUp() override { processor = std::make_unique<VireoFXStripAudioProcessor>(); }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    void openEditor()
    {
        // dynamic_cast yields null if the processor's editor is of another type; the assertion
        // then fails the test and returns from openEditor.
        editor.reset (dynamic_cast<VireoFXStripAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    void closeEditor() { editor.reset(); }

    // Lets queued asynchronous updates (attachments) run.
    static void pump (int milliseconds = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    float normalised (const juce::String& id) const { return processor->apvts.getParameter (id)->getValue(); }
    float plain (const juce::String& id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    void setPlain (const juce::String& id, float value)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->beginChangeGesture();
        // The plain value is converted to its 0..1 position and sent inside a begin/end gesture,
        // as a drag would be; pump then lets attachments reach the editor.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
        pump();
    }

    fxstrip::TopLevelComponent& panel() { return editor->panel; }

    std::unique_ptr<VireoFXStripAudioProcessor> processor;
    std::unique_ptr<VireoFXStripAudioProcessorEditor> editor;
};
