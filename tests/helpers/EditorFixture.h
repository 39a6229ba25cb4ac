#pragma once

#include "synth/editor/PluginEditor.h"
#include "synth/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

// A real synthesizer processor with its editor open, for window tests (run under a virtual display).
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override { processor = std::make_unique<TestSynthAudioProcessor>(); }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    void openEditor()
    {
        editor.reset (dynamic_cast<TestSynthAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    // Paints the whole window once into an image (runs the panel's first-paint work).
    juce::Image paintOnce() { return editor->createComponentSnapshot (editor->getLocalBounds()); }

    // Lets queued asynchronous updates (attachments, async notifications) run.
    static void pump (int milliseconds = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    float normalised (const juce::String& id) const { return processor->apvts.getParameter (id)->getValue(); }

    void setNormalised (const juce::String& id, float value)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
        pump();
    }

    TopLevelComponent& panel() { return editor->panel; }

    std::unique_ptr<TestSynthAudioProcessor> processor;
    std::unique_ptr<TestSynthAudioProcessorEditor> editor;
};
