// The oscilloscope: theme colours, the overlays its paint draws (software trace, readout and veil,
// covered screen, start-up animation) and the OpenGL path under Mesa, including a shader that does
// not compile. Runs under a virtual X server on a real processor.
#include "synth/editor/WaveScope.h"

#include "helpers/XlibForTests.h"
#include "synth/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
constexpr int scopeWidth = 378, scopeHeight = 245; // the scope's design size

// Every scope made inside one of these draws in software.
struct SoftwareOnly
{
    SoftwareOnly() { WaveScope::setOpenGLAllowed (false); }
    ~SoftwareOnly() { WaveScope::setOpenGLAllowed (true); }
};

std::unique_ptr<WaveScope> makeSoftwareScope (TestSynthAudioProcessor& processor)
{
    SoftwareOnly softwareOnly;
    auto scope = std::make_unique<WaveScope> (processor);
    scope->setBounds (0, 0, scopeWidth, scopeHeight);
    return scope;
}

juce::Image snapshot (WaveScope& scope)
{
    return scope.createComponentSnapshot (scope.getLocalBounds(), true, 1.0f);
}

// Writes one block of samples f(i), i = 0..n-1, into the processor's display ring.
void writeRing (TestSynthAudioProcessor& processor, int n, const std::function<float (int)>& f)
{
    juce::AudioBuffer<float> block (1, n);
    for (int i = 0; i < n; ++i)
        block.setSample (0, i, f (i));
    processor.visualization.ringBuffer.writeSamples (block, n);
}

void writeSilence (TestSynthAudioProcessor& processor)
{
    writeRing (processor, 256, [] (int) { return 0.0f; });
}

float brightness (juce::Colour c)
{
    return static_cast<float> (c.getRed() + c.getGreen() + c.getBlue());
}

bool isBlack (juce::Colour c)
{
    return c.getRed() == 0 && c.getGreen() == 0 && c.getBlue() == 0;
}

int countNonBlack (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += isBlack (image.getPixelAt (x, y)) ? 0 : 1;
    return count;
}

// Where a column is brightest: the mean row of its pixels within 10 % of its brightest one (a
// steep trace fills a few rows of a column), and that brightest colour.
std::pair<float, juce::Colour> brightestInColumn (const juce::Image& image, int x)
{
    juce::Colour best = image.getPixelAt (x, 0);
    for (int y = 1; y < image.getHeight(); ++y)
        if (brightness (image.getPixelAt (x, y)) > brightness (best))
            best = image.getPixelAt (x, y);

    float sum = 0.0f;
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        if (brightness (image.getPixelAt (x, y)) >= 0.9f * brightness (best))
        {
            sum += static_cast<float> (y);
            ++count;
        }
    return { sum / static_cast<float> (std::max (count, 1)), best };
}

void expectColourNear (juce::Colour actual, juce::Colour expected, int tolerance, const std::string& what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
}

// The colour at some brightness (the vignette darkens the picture towards its edges); returns the
// brightness factor.
float expectShadeOf (juce::Colour actual, juce::Colour expected, const std::string& what)
{
    const float factor = brightness (actual) / brightness (expected);
    const auto scaled = [factor] (juce::uint8 channel) { return factor * static_cast<float> (channel); };
    EXPECT_NEAR (actual.getRed(), scaled (expected.getRed()), 12.0f) << what;
    EXPECT_NEAR (actual.getGreen(), scaled (expected.getGreen()), 12.0f) << what;
    EXPECT_NEAR (actual.getBlue(), scaled (expected.getBlue()), 12.0f) << what;
    return factor;
}

// Runs the message loop until done() or the time is up; true when done.
bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    return true;
}
} // namespace

//==============================================================================
TEST (WaveScope, ThemeColoursAndOutOfRangeThemes)
{
    struct Case
    {
        int theme;
        float red, green, blue;
        juce::uint32 text;
    };
    const Case cases[] = {
        { 0, 107.0f / 255.0f, 211.0f / 255.0f, 1.0f, 0xb26bd3ff },
        { 1, 52.0f / 255.0f, 169.0f / 255.0f, 223.0f / 255.0f, 0xff71cfe6 },
        { 2, 213.0f / 255.0f, 140.0f / 255.0f, 223.0f / 255.0f, 0xffd58cdf },
        { 3, 1.0f, 155.0f / 255.0f, 142.0f / 255.0f, 0xffea9b52 },
        { 4, 221.0f / 255.0f, 66.0f / 255.0f, 77.0f / 255.0f, 0xffdd424b },
    };

    TestSynthAudioProcessor processor;
    auto scope = makeSoftwareScope (processor);
    EXPECT_EQ (scope->getWaveColour(), juce::Colour (0x00000000)) << "no colour before the first paint";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.theme);
        const auto colours = WaveScope::getThemeColours (c.theme);
        EXPECT_FLOAT_EQ (colours.red, c.red);
        EXPECT_FLOAT_EQ (colours.green, c.green);
        EXPECT_FLOAT_EQ (colours.blue, c.blue);
        EXPECT_EQ (colours.text, juce::Colour (c.text));

        scope->setTheme (c.theme);
        snapshot (*scope);
        EXPECT_EQ (scope->getWaveColour(), juce::Colour (c.text))
            << "text and software trace share the colour";
    }

    // An index outside 0..4 leaves the colours of the last theme in place, whether it comes through
    // setTheme or is written directly.
    for (int bad : { -1, 5, 99 })
    {
        SCOPED_TRACE (bad);
        scope->setTheme (2);
        snapshot (*scope);
        scope->setTheme (bad);
        EXPECT_EQ (scope->themeIndex.load(), 2);
        scope->themeIndex = bad;
        snapshot (*scope);
        EXPECT_EQ (scope->getWaveColour(), juce::Colour (0xffd58cdf));
    }
}

TEST (WaveScope, SoftwareTraceDrawsTheWrittenSineWhereItLies)
{
    TestSynthAudioProcessor processor;
    auto scope = makeSoftwareScope (processor);
    scope->setTheme (2);
    ASSERT_FALSE (scope->isUsingOpenGL());
    ASSERT_FALSE (scope->isShaderActive());

    // One cycle of a sine at half scale over the 256 samples.
    constexpr float amplitude = 0.5f;
    const auto sine = [] (int i)
    { return amplitude * std::sin (juce::MathConstants<float>::twoPi * static_cast<float> (i) / 256.0f); };
    writeRing (processor, 256, sine);

    const auto image = snapshot (*scope);
    const auto wave = juce::Colour (0xffd58cdf);

    // The trace (bars 0.25 wide per sample, the picture scaled to fit with its proportions kept and
    // centred) spans 64 x (H * amplitude * 2 + 0.6) units.
    const float h = static_cast<float> (scopeHeight), w = static_cast<float> (scopeWidth);
    const float top = h / 2.0f - amplitude * h / 2.0f - 0.3f, traceHeight = amplitude * h + 0.6f;
    const float scale = std::min (w / 64.0f, h / traceHeight);
    const float left = (w - 64.0f * scale) / 2.0f, upper = (h - traceHeight * scale) / 2.0f;

    for (int i : { 8, 40, 64, 100, 128, 160, 192, 230 })
    {
        SCOPED_TRACE (i);
        const float x = left + (0.25f * static_cast<float> (i) + 0.125f) * scale;
        const float y = upper + (h / 2.0f - sine (i) * h / 2.0f - top) * scale;
        const auto [brightestY, colour] = brightestInColumn (image, static_cast<int> (x));
        EXPECT_NEAR (brightestY, y, 4.0f);
        const float shade = expectShadeOf (colour, wave, "trace colour");
        if (y > 50.0f && y < h - 50.0f) // inside the vignette's clear centre
            EXPECT_GT (shade, 0.9f);
        else
            EXPECT_GT (shade, 0.2f);
    }

    // Nothing outside the trace's columns, and nothing far above the sine's peak.
    EXPECT_EQ (countNonBlack (image, { 0, 0, static_cast<int> (left) - 3, scopeHeight }), 0);
    EXPECT_EQ (countNonBlack (image, { static_cast<int> (left), 0, static_cast<int> (64.0f * scale),
                                       static_cast<int> (upper) - 3 }),
               0);
}

TEST (WaveScope, ReadoutVeilDarkensTheTraceAndShowsTheText)
{
    TestSynthAudioProcessor processor;
    auto scope = makeSoftwareScope (processor);
    scope->setTheme (2);
    writeSilence (processor); // a flat line across the whole width, through the middle

    int repaints = 0;
    auto previous = scope->readout.onChange;
    scope->readout.onChange = [&]
    {
        ++repaints;
        previous();
    };

    const auto textArea =
        juce::Rectangle<int> (scopeWidth / 3, scopeHeight / 4, scopeWidth / 3, scopeHeight / 2);
    const juce::Point<int> lineAtLeft (60, scopeHeight / 2); // left of the text, inside the vignette

    scope->readout.hide();
    const auto plain = snapshot (*scope);
    scope->readout.show ("M");
    const auto shown = snapshot (*scope);
    scope->readout.hide();
    const auto hiddenAgain = snapshot (*scope);
    EXPECT_EQ (repaints, 3);

    // (0.65, 1): the trace away from the text is at 35 % of its brightness, the text is drawn.
    const auto lineColour = plain.getPixelAt (lineAtLeft.x, lineAtLeft.y);
    expectColourNear (lineColour, juce::Colour (0xffd58cdf), 12, "line without a veil");
    const auto veiled = shown.getPixelAt (lineAtLeft.x, lineAtLeft.y);
    EXPECT_NEAR (brightness (veiled), 0.35f * brightness (lineColour), 6.0f);

    int textPixels = 0;
    for (int y = textArea.getY(); y < textArea.getBottom(); ++y)
        for (int x = textArea.getX(); x < textArea.getRight(); ++x)
            if (y < scopeHeight / 2 - 6 || y > scopeHeight / 2 + 6) // off the line
                textPixels += brightness (shown.getPixelAt (x, y)) > 200.0f ? 1 : 0;
    EXPECT_GT (textPixels, 100) << "the letter is drawn";

    // (0, 0): neither veil nor text, the text kept for the next show.
    EXPECT_EQ (scope->readout.text, "M");
    for (int y = 0; y < scopeHeight; y += 3)
        for (int x = 0; x < scopeWidth; x += 3)
            ASSERT_EQ (hiddenAgain.getPixelAt (x, y), plain.getPixelAt (x, y)) << x << "," << y;

    scope->readout.clear();
    EXPECT_TRUE (scope->readout.text.isEmpty());
    EXPECT_FALSE (scope->readout.isShown());
}

TEST (WaveScope, CoveredScopeTakesTheCoversShadeWithoutTraceOrReadout)
{
    TestSynthAudioProcessor processor;
    auto scope = makeSoftwareScope (processor);
    writeRing (processor, 256, [] (int i) { return 0.4f * std::sin (static_cast<float> (i) * 0.1f); });
    scope->readout.show ("BYPASS");

    ASSERT_GT (countNonBlack (snapshot (*scope), scope->getLocalBounds()), 500);

    // One even, opaque, dark shade: the cover's over a dark screen, not a black hole.
    auto expectShade = [&] (const juce::Image& image)
    {
        const auto shade = image.getPixelAt (10, 10);
        EXPECT_EQ (shade.getAlpha(), 255);
        EXPECT_GT (shade.getBrightness(), 0.03f);
        EXPECT_LT (shade.getBrightness(), 0.15f);
        int different = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                different += image.getPixelAt (x, y) == shade ? 0 : 1;
        EXPECT_EQ (different, 0);
    };
    scope->covered = true;
    expectShade (snapshot (*scope));

    // Also while the start-up animation would show its black screen.
    scope->animationShown = true;
    scope->animationRunning = true;
    expectShade (snapshot (*scope));
}

TEST (WaveScope, StartUpAnimationTypesTheTextThenClearsTheRequest)
{
    TestSynthAudioProcessor processor;
    auto scope = makeSoftwareScope (processor);
    ASSERT_TRUE (processor.startupAnimationRequested);
    ASSERT_TRUE (scope->animationArmed.load());

    // Not running: the text does not advance.
    snapshot (*scope);
    EXPECT_TRUE (scope->getLoadingText().isEmpty());

    scope->animationShown = true;
    scope->animationRunning = true;

    const juce::String message ("LOADING CIRCUIT");
    for (int paint = 1; paint <= 21; ++paint)
    {
        SCOPED_TRACE (paint);
        const auto image = snapshot (*scope);
        EXPECT_EQ (scope->getLoadingText(), message.substring (0, paint));
        EXPECT_TRUE (processor.startupAnimationRequested);
        EXPECT_TRUE (scope->animationRunning.load());
        EXPECT_GT (countNonBlack (image, scope->getLocalBounds()), 20) << "the text is drawn";
        EXPECT_TRUE (isBlack (image.getPixelAt (2, 2))) << "on black";
    }

    // The 22nd paint ends it: flags and request cleared, the readout shows again.
    scope->readout.show ("READY");
    snapshot (*scope);
    EXPECT_FALSE (processor.startupAnimationRequested);
    EXPECT_FALSE (scope->animationArmed.load());
    EXPECT_FALSE (scope->animationShown.load());
    EXPECT_FALSE (scope->animationRunning.load());

    // The panel raises the flags only while request and armed flag are both set, so it never plays
    // again; the shown flag alone does not bring the black screen back.
    scope->animationShown = true;
    const auto after = snapshot (*scope);
    EXPECT_GT (countNonBlack (after, scope->getLocalBounds()), 100)
        << "trace and readout, not the black screen";
}

TEST (WaveScope, StartUpAnimationRestartsWhenInterrupted)
{
    TestSynthAudioProcessor processor;
    auto scope = makeSoftwareScope (processor);
    scope->animationShown = true;
    scope->animationRunning = true;
    for (int i = 0; i < 5; ++i)
        snapshot (*scope);
    EXPECT_EQ (scope->getLoadingText(), "LOADI");

    scope->animationRunning = false;
    snapshot (*scope);
    scope->animationRunning = true;
    snapshot (*scope);
    EXPECT_EQ (scope->getLoadingText(), "L");
    EXPECT_TRUE (processor.startupAnimationRequested);
}

TEST (WaveScope, ResizedScopeLooksLikeOneMadeAtThatSize)
{
    TestSynthAudioProcessor processor;
    writeRing (processor, 256, [] (int i) { return 0.2f * std::sin (static_cast<float> (i) * 0.05f); });
    auto resized = makeSoftwareScope (processor);
    snapshot (*resized); // drawn once at the first size

    for (const auto& size :
         { juce::Point<int> (200, 130), juce::Point<int> (scopeWidth + 90, scopeHeight + 60) })
    {
        SCOPED_TRACE (size.toString());
        resized->setSize (size.x, size.y);
        auto fresh = makeSoftwareScope (processor);
        fresh->setSize (size.x, size.y);

        const auto a = snapshot (*resized), b = snapshot (*fresh);
        ASSERT_EQ (a.getBounds(), b.getBounds());
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 0 : 1;
        EXPECT_EQ (differing, 0);
    }
}

// Paints of a scope on the screen, counted.
class CountingScope : public WaveScope
{
public:
    using WaveScope::WaveScope;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        WaveScope::paint (g);
    }

    int paintsDuring (int milliseconds)
    {
        const int before = paints;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        return paints - before;
    }

    // Lets paints already on their way (a busy machine delays them) land: returns once three timer
    // ticks pass without one, or after about ten seconds.
    bool settle()
    {
        for (int tries = 0; tries < 40; ++tries)
            if (paintsDuring (3 * WaveScope::repaintIntervalMs) == 0)
                return true;
        return false;
    }

    int paints = 0;
};

TEST (WaveScope, IdleScopeDrawsNothingUntilWhatItShowsChanges)
{
    // Windows of tests running beside this one make the X server ask for paints that are not the
    // scope's; under ctest this runs again alone on its own display (WaveScopeIdleOnItsOwnDisplay).
    if (std::getenv ("VIREO_SHARED_DISPLAY") != nullptr)
        GTEST_SKIP() << "needs a display of its own";

    RingBuffer<float> ring (1, 4096);
    const auto write = [&ring] (const std::function<float (int)>& f)
    {
        juce::AudioBuffer<float> block (1, 256);
        for (int i = 0; i < 256; ++i)
            block.setSample (0, i, f (i));
        ring.writeSamples (block, 256);
    };
    const auto sine = [] (int i) { return 0.2f * std::sin (static_cast<float> (i) * 0.05f); };

    std::unique_ptr<CountingScope> scope;
    {
        SoftwareOnly softwareOnly;
        scope = std::make_unique<CountingScope> (&ring, nullptr);
    }
    scope->setBounds (40, 40, scopeWidth, scopeHeight);
    scope->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    scope->setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return scope->paints > 0; }));
    scope->paintsDuring (300);

    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool drawsAgain;
    };
    const Step steps[] = {
        { "nothing changes", [] {}, false },
        { "a wobble too small to see", [&] { write ([] (int i) { return (i % 2) * 5.0e-5f; }); }, false },
        { "a signal arrives", [&] { write (sine); }, true },
        { "the same samples again", [&] { write (sine); }, false },
        { "the signal stops", [&] { write ([] (int) { return 0.0f; }); }, true },
        { "another theme", [&] { scope->setTheme (3); }, true },
        { "a theme that does not exist", [&] { scope->setTheme (7); }, false },
        { "the bypass cover", [&] { scope->covered = true; }, true },
        { "the cover goes", [&] { scope->covered = false; }, true },
        { "a readout", [&] { scope->readout.show ("CUTOFF 1200 Hz"); }, true },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        ASSERT_TRUE (scope->settle());
        step.change();
        // Eight ticks of the scope's timer.
        const int paints = scope->paintsDuring (8 * WaveScope::repaintIntervalMs);
        if (step.drawsAgain)
            EXPECT_GE (paints, 1);
        else
            EXPECT_EQ (paints, 0);
    }
}

TEST (WaveScope, OpenGLCanBeSwitchedOff)
{
    {
        SoftwareOnly softwareOnly;
        EXPECT_FALSE (WaveScope::isOpenGLAllowed());
        WaveScope scope (nullptr, nullptr);
        EXPECT_FALSE (scope.isUsingOpenGL());
        EXPECT_TRUE (scope.isOpaque());
    }

    const char* previous = std::getenv ("VIREO_NO_OPENGL");
    const std::string kept = previous != nullptr ? previous : "";
    ::setenv ("VIREO_NO_OPENGL", "1", 1);
    EXPECT_FALSE (WaveScope::isOpenGLAllowed());
    {
        WaveScope scope (nullptr, nullptr);
        EXPECT_FALSE (scope.isUsingOpenGL());
    }
    if (previous != nullptr)
        ::setenv ("VIREO_NO_OPENGL", kept.c_str(), 1);
    else
        ::unsetenv ("VIREO_NO_OPENGL");

    // Without a ring or request the scope still paints (a flat black picture).
    SoftwareOnly softwareOnly;
    WaveScope lonely (nullptr, nullptr);
    lonely.setBounds (0, 0, 100, 60);
    lonely.animationShown = true;
    lonely.animationRunning = true;
    for (int i = 0; i < 25; ++i)
        snapshot (lonely);
    EXPECT_FALSE (lonely.animationRunning.load());
}

//==============================================================================
// The OpenGL path, on whatever the display offers (Mesa's software renderer under Xvfb).
class WaveScopeOpenGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WaveScope::isOpenGLAllowed())
            GTEST_SKIP() << "this display offers no OpenGL";
    }

    std::unique_ptr<WaveScope> showScope (TestSynthAudioProcessor& processor,
                                          const juce::String& fragmentSource = {})
    {
        auto scope = std::make_unique<WaveScope> (processor);
        EXPECT_TRUE (scope->isUsingOpenGL());
        if (fragmentSource.isNotEmpty())
            scope->setFragmentShaderSource (fragmentSource);
        scope->setBounds (40, 40, scopeWidth, scopeHeight);
        scope->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        scope->setVisible (true);
        return scope;
    }

    // Waits for a context and a few frames, asking for frames as a changing window would (an
    // unchanged scope draws none by itself); false when the context never comes.
    bool waitForFrames (WaveScope& scope, int frames)
    {
        const int start = scope.getFramesRendered();
        return pumpUntil (
            [&]
            {
                scope.repaint();
                return scope.getContextsCreated() > 0 && scope.getFramesRendered() >= start + frames;
            });
    }
};

TEST_F (WaveScopeOpenGL, ShaderRunsUnderTheDisplaysOpenGL)
{
    TestSynthAudioProcessor processor;
    writeRing (processor, 256, [] (int i) { return 0.2f * std::sin (static_cast<float> (i) * 0.05f); });
    auto scope = showScope (processor);
    if (!waitForFrames (*scope, 2))
        GTEST_SKIP() << "no OpenGL context came up on this display";

    EXPECT_TRUE (scope->isShaderActive());
    EXPECT_TRUE (scope->isUsingOpenGL()) << "no fall-back while frames arrive";

    // With the shader drawing the trace, paint leaves the picture transparent apart from overlays.
    const auto overlay = snapshot (*scope);
    EXPECT_EQ (overlay.getPixelAt (scopeWidth / 2, scopeHeight / 2).getAlpha(), 0);

    // A shader that does not compile later on keeps the running program.
    scope->setFragmentShaderSource ("void main() { this is not a shader }");
    ASSERT_TRUE (waitForFrames (*scope, 2));
    EXPECT_TRUE (scope->isShaderActive());

    // Resizing keeps the frame black but does not stop rendering.
    scope->resizing = true;
    ASSERT_TRUE (waitForFrames (*scope, 2));
    scope->resizing = false;
    scope->setBounds (40, 40, scopeWidth / 2, scopeHeight / 2);
    ASSERT_TRUE (waitForFrames (*scope, 2));
    EXPECT_TRUE (scope->isShaderActive());

    // An unchanged signal costs a frame a second at most; a moving one brings them back on the
    // scope's own timer.
    const auto framesDuring = [&scope] (int milliseconds)
    {
        const int before = scope->getFramesRendered();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        return scope->getFramesRendered() - before;
    };
    framesDuring (300);
    // Windows of tests running beside this one make the X server ask for frames that are not the
    // scope's: the idle cost is checked on a display of its own (under ctest this test runs again
    // alone, WaveScopeShaderOnItsOwnDisplay).
    if (std::getenv ("VIREO_SHARED_DISPLAY") == nullptr)
        EXPECT_LE (framesDuring (600), 1);
    writeRing (processor, 256, [] (int i) { return 0.1f * std::cos (static_cast<float> (i) * 0.1f); });
    EXPECT_GE (framesDuring (600), 1);
}

// What the screen shows of a scope window, as colours, row by row.
std::vector<juce::Colour> screenPixels (WaveScope& scope)
{
    std::vector<testhelpers::Argb> argb;
    std::vector<juce::Colour> colours;
    if (auto* peer = scope.getPeer())
        if (testhelpers::captureWindow (reinterpret_cast<unsigned long> (peer->getNativeHandle()),
                                        scope.getWidth(), scope.getHeight(), argb))
            for (auto p : argb)
                colours.push_back (juce::Colour (p));
    return colours;
}

// The row (from the top) of the brightest pixel of a column.
int brightestRow (const std::vector<juce::Colour>& pixels, int width, int height, int x)
{
    int best = 0;
    for (int y = 1; y < height; ++y)
        if (brightness (pixels[static_cast<size_t> (y * width + x)]) >
            brightness (pixels[static_cast<size_t> (best * width + x)]))
            best = y;
    return best;
}

TEST_F (WaveScopeOpenGL, ShaderGlowsInTheThemeColourAroundTheTrace)
{
    TestSynthAudioProcessor processor;
    writeSilence (processor); // the trace runs through the middle
    auto scope = showScope (processor);
    if (!waitForFrames (*scope, 2))
        GTEST_SKIP() << "no OpenGL context came up on this display";
    ASSERT_TRUE (scope->isShaderActive());

    const int w = scopeWidth, h = scopeHeight, x = scopeWidth / 2;
    for (int theme = 0; theme < WaveScope::numThemes; ++theme)
    {
        SCOPED_TRACE (theme);
        scope->setTheme (theme);
        ASSERT_TRUE (waitForFrames (*scope, 3));
        const auto pixels = screenPixels (*scope);
        if (pixels.empty())
            GTEST_SKIP() << "the screen cannot be read back";

        // Brightness falls off as 1 / distance from the trace: per channel, colour * (r - 0.01 r) with
        // r = 0.75 * 0.015 / distance (distance in heights), saturating at 1.
        const auto colours = WaveScope::getThemeColours (theme);
        for (int offset : { -24, -14, -9, 9, 14, 24 })
        {
            SCOPED_TRACE (offset);
            const int y = h / 2 + offset;
            const float v = (static_cast<float> (h - 1 - y) + 0.5f) / static_cast<float> (h);
            const float r = 0.75f * std::abs (0.015f / (0.5f - v));
            const auto expected = [r] (float c)
            { return 255.0f * juce::jlimit (0.0f, 1.0f, c * (r - std::abs (0.01f * r))); };
            const auto actual = pixels[static_cast<size_t> (y * w + x)];
            EXPECT_NEAR (actual.getRed(), expected (colours.red), 4.0f);
            EXPECT_NEAR (actual.getGreen(), expected (colours.green), 4.0f);
            EXPECT_NEAR (actual.getBlue(), expected (colours.blue), 4.0f);
        }
        EXPECT_NEAR (brightestRow (pixels, w, h, x), h / 2, 1);
    }

    // Samples beyond +-0.23 are flattened at the clamp; a positive sample lies below the middle.
    for (float level : { 0.5f, -0.5f, 0.23f })
    {
        SCOPED_TRACE (level);
        writeRing (processor, 256, [level] (int) { return level; });
        ASSERT_TRUE (waitForFrames (*scope, 3));
        const auto pixels = screenPixels (*scope);
        const float clamped = juce::jlimit (-0.23f, 0.23f, level);
        const float traceFromBottom = 0.5f - clamped / 0.5f;
        EXPECT_NEAR (brightestRow (pixels, w, h, x), static_cast<float> (h) * (1.0f - traceFromBottom), 1.5f);
    }
}

TEST_F (WaveScopeOpenGL, BrokenShaderLeavesTheSoftwareTrace)
{
    TestSynthAudioProcessor processor;
    writeSilence (processor);
    auto scope = showScope (processor, "void main() { gl_FragColor = undefinedThing; }");
    scope->setTheme (2);
    if (!waitForFrames (*scope, 3))
        GTEST_SKIP() << "no OpenGL context came up on this display";

    EXPECT_FALSE (scope->isShaderActive());
    EXPECT_TRUE (scope->isUsingOpenGL());

    // Paint fills the picture and draws the flat line itself.
    const auto image = snapshot (*scope);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff000000));
    expectColourNear (image.getPixelAt (60, scopeHeight / 2), juce::Colour (0xffd58cdf), 12, "software line");

    // A good source brings the shader back.
    scope->setFragmentShaderSource (WaveScope::getDefaultFragmentShader());
    ASSERT_TRUE (waitForFrames (*scope, 2));
    EXPECT_TRUE (scope->isShaderActive());
}

TEST_F (WaveScopeOpenGL, ScopesComeAndGoWhileRendering)
{
    TestSynthAudioProcessor processor;
    for (int round = 0; round < 4; ++round)
    {
        auto scope = showScope (processor);
        if (!waitForFrames (*scope, 1))
            GTEST_SKIP() << "no OpenGL context came up on this display";
        scope->setVisible (false); // the context goes with the window
        scope->setVisible (true);
        ASSERT_TRUE (waitForFrames (*scope, 1));
        EXPECT_TRUE (scope->isShaderActive());
    }
}
