/*
 * A GoogleTest suite that drives the FX strip editor through a fixture, reaching the plugin only
 * as a host or a mouse would. Each test calls openEditor, then works through panel(): it sets
 * parameters from the host side with setPlain, reads them back with plain or normalised, and
 * clicks or drags with MouseDriver. It then checks what the panel shows, including controls, the
 * value bubble, the bypass cover and the echo art. Some tests save state, close the editor and
 * swap in a new processor before reopening, so the editor is always closed before processor is
 * replaced.
 */
#include "common/ui/HorizontalCustomSwitch.h"
#include "common/ui/VerticalCustomSlider.h"
#include "common/ui/VerticalCustomSwitch.h"
#include "helpers/FXStripEditorFixture.h"
#include "helpers/MouseDriver.h"

#include <gtest/gtest.h>

namespace L = FXStripLayout;

using FXStripEditorTest = FXStripEditorFixture;

namespace
{
// A point centred across the component, 2 pixels below its top edge, in the component's own
// coordinates.
juce::Point<float> nearTop (juce::Component& c)
{
    return { c.getWidth() * 0.5f, 2.0f };
}
juce::Point<float> nearBottom (juce::Component& c)
{
    // The mirror of nearTop: for a 260-pixel-high slider this gives y = 258. A drag between the
    // two covers all but 4 pixels of the height.
    return { c.getWidth() * 0.5f, c.getHeight() - 2.0f };
}

// How many pixels of two same-sized images differ inside an area.
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Compares colours exactly, pixel by pixel. Callers pass an area that lies inside both
    // snapshots.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++n;
    return n;
}
} // namespace

// Walks every entry of the layout table, so a control added to L::controls is checked here without
// a new test.
TEST_F (FXStripEditorTest, EveryControlSitsAtItsSpotAndMovesItsParameter)
{
    openEditor();
    for (const auto& spot : L::controls)
    {
        const juce::String id (spot.parameterId);
        SCOPED_TRACE (id);
        // Each layout id must name a real parameter before the control for it is looked up.
        ASSERT_NE (processor->apvts.getParameter (id), nullptr);
        auto* control = panel().getControl (id);
        ASSERT_NE (control, nullptr);
        EXPECT_EQ (control->getComponentID(), id);
        // Position comes from the layout table alone, so the panel cannot drift from the art it is
        // drawn over.
        EXPECT_EQ (control->getBounds(), spot.bounds());
        EXPECT_EQ (control->getParentComponent(), &panel());
        // The editor must report, for each control, the same index the host knows that parameter
        // by.
        EXPECT_EQ (editor->getControlParameterIndex (*control),
                   processor->apvts.getParameter (id)->getParameterIndex());

        // The synced echo length is only on the panel while the echo is synced.
        setPlain ("DELAYSYNC", spot.shown == L::Shown::whenSyncOn ? 1.0f : 0.0f);
        // Visibility is required before any mouse input, since the sync setting above decides
        // which length fader is on the panel.
        ASSERT_TRUE (control->isVisible());

        if (spot.kind == L::Kind::slider)
        {
            auto* slider = dynamic_cast<VerticalCustomSlider*> (control);
            ASSERT_NE (slider, nullptr);
            EXPECT_TRUE (slider->isPlugInVariant());
            // Dragging from near the bottom to near the top drives the value to its top. The 0.02
            // tolerance allows for the 2-pixel margins at each end.
            MouseDriver::drag (*slider, nearBottom (*slider), nearTop (*slider));
            EXPECT_NEAR (normalised (id), 1.0f, 0.02f);
            MouseDriver::drag (*slider, nearTop (*slider), nearBottom (*slider));
            EXPECT_NEAR (normalised (id), 0.0f, 0.02f);
            // A double-click puts the parameter back to its default, read here from the parameter
            // itself.
            MouseDriver::doubleClick (*slider);
            EXPECT_NEAR (normalised (id), processor->apvts.getParameter (id)->getDefaultValue(), 0.01f);
        }
        else
        {
            auto* button = dynamic_cast<juce::Button*> (control);
            ASSERT_NE (button, nullptr);
            // Switches store 0 or 1, so one click must give exactly 1 - before (0 becomes 1), and
            // a second click must restore it.
            const float before = normalised (id);
            MouseDriver::click (*button);
            EXPECT_EQ (normalised (id), 1.0f - before);
            MouseDriver::click (*button);
            EXPECT_EQ (normalised (id), before);
        }
    }
}

TEST_F (FXStripEditorTest, HostChangesMoveTheControls)
{
    openEditor();
    setPlain ("CUTOFF", 60.0f);
    // The slider holds the plain value, 60, not the normalised one.
    EXPECT_DOUBLE_EQ (dynamic_cast<juce::Slider*> (panel().getControl ("CUTOFF"))->getValue(), 60.0);
    setPlain ("SPEAKER", 1.0f);
    EXPECT_TRUE (dynamic_cast<juce::Button*> (panel().getControl ("SPEAKER"))->getToggleState());
}

TEST_F (FXStripEditorTest, BubbleShowsTheHoveredControlsValueAtItsPlace)
{
    struct Case
    {
        const char* id;
        float plainValue;
        const char* text;
    };
    // Each row pairs a plain value with the exact bubble text. DARK and CHORUS show a sign and the
    // others do not. DARK gives 00 at 1.0, +99 at 10 and -99 at 0.1. The synced length shows note
    // names, and the switches show words.
    const Case cases[] = {
        { "DARK", 1.0f, "00" },           { "DARK", 10.0f, "+99" },         { "DARK", 0.1f, "-99" },
        { "BRIGHT", 10.0f, "+99" },       { "MIX", 1.0f, "100" },           { "MIX", 0.0f, "00" },
        { "DRIVEAMT", 1.0f, "00" },       { "DRIVEAMT", 30.0f, "99" },      { "CUTOFF", 18000.0f, "99" },
        { "RESONANCE", 0.1f, "00" },      { "DELAYAMT", 0.4f, "99" },       { "DELAYLENGTH", 0.05f, "00" },
        { "DELAYLENGTHS", 1.0f, "1/16" }, { "DELAYLENGTHS", 4.0f, "1/8D" }, { "DELAYLENGTHS", 8.0f, "1/2" },
        { "REVAMT", 0.8f, "99" },         { "REVLENGTH", 0.25f, "00" },     { "CHORUS", 0.0f, "+00" },
        { "CHORUS", 1.0f, "+99" },        { "VOL", 12.0f, "99" },           { "DRIVEMODE", 1.0f, "circuit" },
        { "DRIVEMODE", 0.0f, "od" },      { "DELAYSYNC", 1.0f, "on" },      { "DELAYSYNC", 0.0f, "off" },
        { "SPEAKER", 0.0f, "off" },       { "SPEAKER", 1.0f, "on" },
    };
    openEditor();
    for (const auto& c : cases)
    {
        const juce::String id (c.id);
        SCOPED_TRACE (id + " = " + juce::String (c.plainValue));
        // A linear search of the layout table. The last match wins, and a missing id leaves the
        // pointer null.
        const L::ControlSpot* spot = nullptr;
        for (auto& s : L::controls)
            if (id == s.parameterId)
                spot = &s;
        ASSERT_NE (spot, nullptr);
        // Conditional controls need the matching sync state first. Otherwise the other length
        // fader sits at that spot and the hit test finds it instead.
        if (spot->shown != L::Shown::always)
            setPlain ("DELAYSYNC", spot->shown == L::Shown::whenSyncOn ? 1.0f : 0.0f);
        setPlain (id, c.plainValue);

        // What the pointer finds over the control's middle.
        auto* under = panel().getComponentAt (spot->bounds().getCentre());
        ASSERT_NE (under, nullptr);
        panel().updateTooltip (under);
        EXPECT_TRUE (panel().tooltip.isVisible());
        EXPECT_EQ (panel().tooltip.getText(), juce::String (c.text));
        EXPECT_EQ (panel().tooltip.getBounds(), spot->tooltipBounds());

        // Off the controls the bubble goes away and forgets its text.
        panel().updateTooltip (panel().getComponentAt (juce::Point<int> (200, 40)));
        EXPECT_FALSE (panel().tooltip.isVisible());
        EXPECT_TRUE (panel().tooltip.getText().isEmpty());
    }
}

TEST_F (FXStripEditorTest, BubbleFollowsThePointerOnItsTimer)
{
    openEditor();
    // The bubble is driven by this timer, not by mouse events, so the checks below run the timer
    // with pump instead of moving a mouse.
    EXPECT_TRUE (panel().isTimerRunning());
    EXPECT_EQ (panel().getTimerInterval(), 83);
    EXPECT_FALSE (panel().tooltip.isVisible());

    juce::Component* pointerOver = panel().getControl ("MIX");
    // The lambda captures pointerOver by reference, so assigning it later changes what the panel
    // sees without reinstalling the callback.
    panel().componentUnderMouse = [&] { return pointerOver; };
    pump (200);
    EXPECT_TRUE (panel().tooltip.isVisible());
    EXPECT_EQ (panel().tooltip.getText(), "100");

    pointerOver = nullptr;
    pump (200);
    EXPECT_FALSE (panel().tooltip.isVisible());

    // Over the bypass cover nothing below it counts.
    MouseDriver::click (panel().bypassButtonLeft);
    // With the cover up, the hit test over MIX finds the cover itself. The timer must then hide
    // the bubble rather than show MIX's value.
    pointerOver = panel().getComponentAt (panel().getControl ("MIX")->getBounds().getCentre());
    EXPECT_EQ (pointerOver, &panel().bypassOverlay);
    pump (200);
    EXPECT_FALSE (panel().tooltip.isVisible());
}

TEST_F (FXStripEditorTest, FaderGrabsThePointerOnlyOverItsSlot)
{
    openEditor();
    auto* slider = dynamic_cast<VerticalCustomSlider*> (panel().getControl ("CUTOFF"));
    ASSERT_NE (slider, nullptr);
    struct Case
    {
        float y;
        bool hovered;
    };
    // At x = 15, y from 10 to 240 is inside the slot and 241 and below is not, so the slot's lower
    // edge is at 240 inclusive. The final 120 checks that the hover comes back after leaving.
    for (const auto& c : { Case{ 10.0f, true }, Case{ 240.0f, true }, Case{ 241.0f, false },
                           Case{ 260.0f, false }, Case{ 120.0f, true } })
    {
        SCOPED_TRACE (c.y);
        slider->mouseMove (MouseDriver::event (*slider, { 15.0f, c.y }));
        EXPECT_EQ (slider->isHovered(), c.hovered);
        // The pointing-hand cursor must match the hover state in both directions.
        EXPECT_EQ (slider->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor),
                   c.hovered);
    }
}

TEST_F (FXStripEditorTest, BypassAreasSwitchTheStripAndShowTheCover)
{
    openEditor();
    // A non-zero MIX shows that bypass drops MIX to 0 and that ending it brings back the exact
    // earlier value.
    setPlain ("MIX", 0.6f);
    for (auto* button : { &panel().bypassButtonLeft, &panel().bypassButtonRight })
    {
        EXPECT_EQ (button->getBounds(),
                   button == &panel().bypassButtonLeft ? L::bypassButtonLeft : L::bypassButtonRight);
        ASSERT_FALSE (panel().bypassOverlay.isVisible());
        MouseDriver::click (*button);
        // Either button sets the processor's atomic bypassed flag and zeroes MIX. The cover then
        // spans the panel's whole local area.
        EXPECT_TRUE (processor->bypassed.load());
        EXPECT_FLOAT_EQ (plain ("MIX"), 0.0f);
        EXPECT_TRUE (panel().bypassOverlay.isVisible());
        EXPECT_EQ (panel().bypassOverlay.getBounds(), panel().getLocalBounds());
        // The cover lies over everything, so the panel cannot be used while bypassed.
        EXPECT_EQ (panel().getComponentAt (panel().getControl ("VOL")->getBounds().getCentre()),
                   &panel().bypassOverlay);

        // A click on the cover (away from its link) ends the bypass.
        MouseDriver::click (panel().bypassOverlay, { 100.0f, 100.0f });
        EXPECT_FALSE (panel().bypassOverlay.isVisible());
        EXPECT_FALSE (processor->bypassed.load());
        // MIX returns to 0.6, not to 0, so the value from before the bypass is kept while
        // bypassed.
        EXPECT_NEAR (plain ("MIX"), 0.6f, 1.0e-6f);
    }

    // A window opened on a bypassed strip shows the cover, so the next click still ends the bypass.
    MouseDriver::click (panel().bypassButtonRight);
    closeEditor();
    openEditor();
    EXPECT_TRUE (panel().bypassOverlay.isVisible());
    MouseDriver::click (panel().bypassOverlay, { 100.0f, 100.0f });
    EXPECT_FALSE (processor->bypassed.load());
    EXPECT_NEAR (plain ("MIX"), 0.6f, 1.0e-6f);
}

TEST_F (FXStripEditorTest, TheUpdatesLinkShowsItsNoticeOnTheCover)
{
    // No page to open: the notice says so in the window, and the strip stays bypassed.
    openEditor();
    MouseDriver::click (panel().bypassButtonLeft);
    auto& cover = panel().bypassOverlay;
    // The link does not end the bypass. It opens a notice that must fit inside the cover.
    MouseDriver::click (cover.link);
    EXPECT_TRUE (cover.notice.isVisible());
    EXPECT_TRUE (cover.notice.getText().contains ("no download page"));
    EXPECT_TRUE (cover.getLocalBounds().contains (cover.notice.getBounds()));
    // Clicking the notice hides only the notice. The cover stays and the strip stays bypassed.
    MouseDriver::click (cover.notice);
    EXPECT_FALSE (cover.notice.isVisible());
    EXPECT_TRUE (cover.isVisible());
    EXPECT_TRUE (processor->bypassed.load());
}

TEST_F (FXStripEditorTest, ABypassedProjectReopensWithTheCoverAndItsMix)
{
    // Bypass, save, open the project again: the cover is there and a click on it gives MIX back.
    setPlain ("MIX", 0.6f);
    openEditor();
    MouseDriver::click (panel().bypassButtonLeft);
    juce::MemoryBlock project;
    // The state is saved while bypassed with MIX at 0. Getting 0.6 back later shows the pre-bypass
    // MIX travels in the state too.
    processor->getStateInformation (project);
    closeEditor();

    // A fresh processor stands for the project being loaded again. The old editor was closed
    // first, so nothing still points at the old processor.
    processor = std::make_unique<VireoFXStripAudioProcessor>();
    processor->setStateInformation (project.getData(), (int) project.getSize());
    openEditor();
    EXPECT_TRUE (panel().bypassOverlay.isVisible());
    EXPECT_FLOAT_EQ (plain ("MIX"), 0.0f);
    MouseDriver::click (panel().bypassOverlay, { 100.0f, 100.0f });
    EXPECT_FALSE (processor->bypassed.load());
    EXPECT_NEAR (plain ("MIX"), 0.6f, 1.0e-6f);

    // A project restored while the window is open: the cover follows at the next timer tick.
    processor->setStateInformation (project.getData(), (int) project.getSize());
    panel().timerCallback();
    EXPECT_TRUE (panel().bypassOverlay.isVisible());
    MouseDriver::click (panel().bypassOverlay, { 100.0f, 100.0f });
    EXPECT_NEAR (plain ("MIX"), 0.6f, 1.0e-6f);
}

TEST_F (FXStripEditorTest, EchoSyncSwapsTheLengthFaderAndTheArt)
{
    openEditor();
    auto* free = panel().getControl ("DELAYLENGTH");
    auto* synced = panel().getControl ("DELAYLENGTHS");
    EXPECT_FALSE (panel().showsSyncArt());
    EXPECT_TRUE (free->isVisible());
    EXPECT_FALSE (synced->isVisible());
    // Snapshots are in the panel's own coordinates, so the areas below are panel pixels whatever
    // the window scale.
    const auto before = panel().createComponentSnapshot (panel().getLocalBounds());

    MouseDriver::click (*panel().getControl ("DELAYSYNC"));
    EXPECT_TRUE (panel().showsSyncArt());
    EXPECT_FALSE (free->isVisible());
    EXPECT_TRUE (synced->isVisible());
    const auto after = panel().createComponentSnapshot (panel().getLocalBounds());

    // The scale beside the length fader changes; the other sections stay as they were.
    EXPECT_GT (differingPixels (before, after, { 990, 100, 50, 240 }), 50);
    EXPECT_EQ (differingPixels (before, after, { 600, 100, 150, 240 }), 0);

    // A change from the host swaps them back.
    setPlain ("DELAYSYNC", 0.0f);
    EXPECT_FALSE (panel().showsSyncArt());
    EXPECT_TRUE (free->isVisible());
    EXPECT_FALSE (synced->isVisible());
}

TEST_F (FXStripEditorTest, KeysGoOnToTheHost)
{
    openEditor();
    // The editor refuses focus. Each switch below must also return false from keyPressed, so
    // space, return and letters reach the host.
    EXPECT_FALSE (editor->getWantsKeyboardFocus());
    for (const auto& spot : L::controls)
    {
        if (spot.kind == L::Kind::slider)
            continue;
        SCOPED_TRACE (spot.parameterId);
        auto* control = panel().getControl (spot.parameterId);
        const float before = normalised (spot.parameterId);
        for (const auto& key : { juce::KeyPress (juce::KeyPress::spaceKey),
                                 juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress ('a') })
            EXPECT_FALSE (control->keyPressed (key));
        // Refusing a key must not toggle the switch on the side.
        EXPECT_EQ (normalised (spot.parameterId), before);
    }
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
}

TEST_F (FXStripEditorTest, ScaleFollowsTheWindowWithinLimitsAndAspect)
{
    openEditor();
    EXPECT_TRUE (editor->isResizable());
    auto* limits = editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    // 1700 / 414 = 4.1062801, the ratio of the largest size, to which every size is held.
    EXPECT_NEAR (limits->getFixedAspectRatio(), 4.1062803, 1.0e-6);

    struct Case
    {
        int requestedWidth, requestedHeight;
        int width, height;
    };
    // 400 x 100 is raised to the minimum 850 x 207, and 3000 x 900 is cut to the maximum 1700 x
    // 414. 1275 x 310 fits the ratio within a pixel, so it stays, giving editorSize 1275 / 1700 =
    // 0.75.
    const Case cases[] = {
        { 400, 100, 850, 207 }, { 3000, 900, 1700, 414 }, { 1700, 414, 1700, 414 }, { 1275, 310, 1275, 310 }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.requestedWidth) + " x " + juce::String (c.requestedHeight));
        limits->setBoundsForComponent (editor.get(), { 0, 0, c.requestedWidth, c.requestedHeight }, false,
                                       false, true, true);
        EXPECT_NEAR (editor->getWidth(), c.width, 1);
        EXPECT_NEAR (editor->getHeight(), c.height, 1);
        EXPECT_FLOAT_EQ (processor->editorSize, static_cast<float> (editor->getWidth()) / 1700.0f);
        // The panel fills the window at one uniform scale.
        const auto panelArea = panel().getBounds().toFloat().transformedBy (panel().getTransform());
        EXPECT_NEAR (panelArea.getWidth(), editor->getWidth(), 0.5);
        EXPECT_NEAR (panelArea.getHeight(), editor->getHeight(), 0.5);
    }
}

TEST_F (FXStripEditorTest, SizeIsKeptInTheStateAndRestoredOnReopening)
{
    openEditor();
    // 1700 x 0.7 = 1190 and 414 x 0.7 = 289.8, which becomes 289.
    EXPECT_EQ (editor->getWidth(), 1190); // the default scale 0.7
    EXPECT_EQ (editor->getHeight(), 289);

    editor->setSize (850, 207);
    // A direct setSize also updates the processor's scale: 850 / 1700 = 0.5.
    EXPECT_FLOAT_EQ (processor->editorSize, 0.5f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    closeEditor();

    auto restored = std::make_unique<VireoFXStripAudioProcessor>();
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_FLOAT_EQ (restored->editorSize, 0.5f);
    // The caller owns the editor from createEditorIfNeeded here, so it is released before the test
    // ends.
    std::unique_ptr<juce::AudioProcessorEditor> reopened (restored->createEditorIfNeeded());
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getWidth(), 850);
    EXPECT_EQ (reopened->getHeight(), 207);
    reopened.reset();
}

TEST_F (FXStripEditorTest, SizeForScaleStaysInsideTheLimits)
{
    struct Case
    {
        float scale;
        int width, height;
    };
    // Scales are clamped to 0.5 to 1.0 by size: 0.1 gives the minimum, 7.0 the maximum. NaN gives
    // the maximum rather than a size from a NaN product.
    const Case cases[] = { { 0.5f, 850, 207 },  { 1.0f, 1700, 414 },
                           { 0.7f, 1190, 289 }, { 0.1f, 850, 207 },
                           { 7.0f, 1700, 414 }, { std::numeric_limits<float>::quiet_NaN(), 1700, 414 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        const auto size = VireoFXStripAudioProcessorEditor::sizeForScale (c.scale);
        EXPECT_EQ (size.x, c.width);
        EXPECT_EQ (size.y, c.height);
    }
}

TEST_F (FXStripEditorTest, PanelPaintsItsArtAtTheSmallestSize)
{
    openEditor();
    editor->setSize (850, 207);
    const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
    ASSERT_EQ (shot.getWidth(), 850);
    // Not one flat colour: the panel art and the caps are there.
    juce::Array<juce::Colour> seen;
    // Sampling every 7th pixel each way is enough to tell the art from a flat fill. More than 50
    // distinct colours are required.
    for (int y = 0; y < shot.getHeight(); y += 7)
        for (int x = 0; x < shot.getWidth(); x += 7)
            seen.addIfNotAlreadyThere (shot.getPixelAt (x, y));
    EXPECT_GT (seen.size(), 50);
}

TEST_F (FXStripEditorTest, CapsAndHandlesSitAtTheEndsOfTheirTravel)
{
    openEditor();
    auto* slider = dynamic_cast<VerticalCustomSlider*> (panel().getControl ("REVAMT"));
    auto* drive = dynamic_cast<VerticalCustomSwitch*> (panel().getControl ("DRIVEMODE"));
    auto* speaker = dynamic_cast<HorizontalCustomSwitch*> (panel().getControl ("SPEAKER"));
    ASSERT_TRUE (slider != nullptr && drive != nullptr && speaker != nullptr);

    // 262 - 68 = 194 pixels of travel for the cap; 66 - 46 = 20 and 70 - 54 = 16 for the handles.
    setPlain ("REVAMT", 0.8f);
    // The cap sits at the top at the highest value, 0.8, and at the bottom at 0.0. So 0.4 is half
    // the travel: 194 / 2 = 97.
    EXPECT_EQ (slider->getCapOffset(), 0);
    setPlain ("REVAMT", 0.0f);
    EXPECT_EQ (slider->getCapOffset(), 194);
    setPlain ("REVAMT", 0.4f);
    EXPECT_EQ (slider->getCapOffset(), 97);

    setPlain ("DRIVEMODE", 1.0f);
    // The drive handle is at offset 0 for plain value 1 and moves 20 pixels for 0.
    EXPECT_EQ (drive->getHandleOffset(), 0);
    setPlain ("DRIVEMODE", 0.0f);
    EXPECT_EQ (drive->getHandleOffset(), 20);

    setPlain ("SPEAKER", 0.0f);
    // The speaker runs the other way from the drive switch: offset 0 when off and 16 when on.
    EXPECT_EQ (speaker->getHandleOffset(), 0);
    setPlain ("SPEAKER", 1.0f);
    EXPECT_EQ (speaker->getHandleOffset(), 16);
}
