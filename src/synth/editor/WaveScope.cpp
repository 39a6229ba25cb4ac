/*
 * Shows the synth's output waveform on a small screen. When an OpenGL context renders, a fragment
 * shader draws a glowing trace from ring-buffer samples; otherwise paint draws a bar trace in
 * software. paint then layers the vignette, the startup loading text, the bypass cover, or the
 * readout text and its veil on top. A timer repaints only when samples, overlays or theme changed,
 * plus a periodic refresh while OpenGL is attached, and it drops to the software path if no GL
 * frame ever renders. Size, theme and status flags are atomics because the render callback and
 * paint both read them.
 */
#include "synth/editor/WaveScope.h"

#include "common/ui/EmbeddedAssets.h"
#include "synth/editor/OpenGLAvailability.h"
#include "synth/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Trace colour (shader) and text colour per theme, in the order of the theme buttons' indices.
const std::array<WaveScope::ThemeColours, WaveScope::numThemes> themeColours{ {
    { 107.0f / 255.0f, 211.0f / 255.0f, 1.0f, juce::Colour (0xb26bd3ffu) },
    { 52.0f / 255.0f, 169.0f / 255.0f, 223.0f / 255.0f, juce::Colour (0xff71cfe6u) },
    { 213.0f / 255.0f, 140.0f / 255.0f, 223.0f / 255.0f, juce::Colour (0xffd58cdfu) },
    { 1.0f, 155.0f / 255.0f, 142.0f / 255.0f, juce::Colour (0xffea9b52u) },
    { 221.0f / 255.0f, 66.0f / 255.0f, 77.0f / 255.0f, juce::Colour (0xffdd424bu) },
} };

constexpr int vignetteWidth = 354, vignetteHeight = 256;  // design size of the vignette image
constexpr const char* loadingMessage = "LOADING CIRCUIT"; // typed one letter per paint
constexpr int loadingStepsToEnd = 22;                     // paints until the animation ends (33 / 1.5)
constexpr float loadingFontDivisor = 5.125f;              // loading text height = height / 5.125
constexpr float readoutFontFactor = 0.25f;                // readout text height = height * 0.25
constexpr juce::uint32 coverShade = 0xff0d0e10;           // the bypass cover's shade over the panel
constexpr float readoutMarginFactor = 0.07f;              // readout margin left and right = width * 0.07
constexpr int ticksBeforeGivingUpOnOpenGL = 40;           // ~3 s shown without one rendered frame
constexpr int ticksBetweenOpenGLRefreshes = 13;           // ~1 s: a frame at least this often

// A process-wide switch. Only the constructor consults it, so a change affects scopes made
// afterwards.
std::atomic<bool>& openGLAllowedFlag()
{
    static std::atomic<bool> allowed{ true };
    return allowed;
}

// The value is trimmed first; any non-empty value other than "0" turns OpenGL off, so "1" or "yes"
// disables it and "0" or an unset variable does not.
bool openGLSwitchedOffByUser()
{
    const auto value = juce::SystemStats::getEnvironmentVariable ("VIREO_NO_OPENGL", {}).trim();
    return value.isNotEmpty() && value != "0";
}

// The level is clamped to 0..1 and mapped to black's alpha, so 0.5 gives alpha 128.
juce::Colour veilColour (float level)
{
    if (level <= 0.0f)
        return juce::Colours::transparentBlack;
    if (level >= 1.0f)
        return juce::Colours::black;
    return juce::Colours::black.withAlpha (static_cast<juce::uint8> (juce::roundToInt (level * 255.0f)));
}

// Passes the full-screen quad's positions through unchanged, leaving all the drawing to the
// fragment shader.
const char* const vertexShaderSource = R"(
attribute vec3 position;

void main()
{
    gl_Position = vec4 (position, 1.0);
}
)";

// Brightness falls off with the inverse of the vertical distance from the trace, which gives the
// glow. Samples beyond +-0.23 are flattened; a positive sample lies below the middle.
const char* const fragmentShaderSource = R"(
uniform float red = 1.0;
uniform float green = 1.0;
uniform float blue = 1.0;
uniform float leftCorner = 0.0;
uniform float rightCorner = 1.0;
uniform vec2 resolution;
uniform float samplesAudio[256];
uniform float samplesToSet = 256.0;

void main()
{
    float v = gl_FragCoord.y / resolution.y;
    float across = gl_FragCoord.x / resolution.x;
    float p = (samplesToSet - 1.0) * across;
    int below = int (clamp (floor (p), 0.0, 255.0));
    int above = int (clamp (ceil (p), 0.0, 255.0));
    float a = mix (samplesAudio[below], samplesAudio[above], fract (p));
    a = clamp (a, -0.23, 0.23);

    if (! (across > leftCorner && across < rightCorner))
        a = 0.0;

    float t = 0.5 - a / 0.5;
    float r = min (0.75 * abs (0.015 / (t - v)), 1000.0);
    gl_FragColor = vec4 (vec3 (red, green, blue) * (r - abs (0.01 * r)), 1.0);
}
)";
} // namespace

//==============================================================================
WaveScope::Uniforms::Uniforms (juce::OpenGLShaderProgram& program)
    : resolution (find (program, "resolution"))
    , samplesAudio (find (program, "samplesAudio"))
    , samplesToSet (find (program, "samplesToSet"))
    , leftCorner (find (program, "leftCorner"))
    , rightCorner (find (program, "rightCorner"))
    , red (find (program, "red"))
    , green (find (program, "green"))
    , blue (find (program, "blue"))
{
}

// A uniform that the source lacks, or that the linker removed, has a negative ID. Returning null
// lets renderOpenGL skip it, so a replacement fragment shader may leave any uniform out.
std::unique_ptr<juce::OpenGLShaderProgram::Uniform>
WaveScope::Uniforms::find (juce::OpenGLShaderProgram& program, const char* name)
{
    auto uniform = std::make_unique<juce::OpenGLShaderProgram::Uniform> (program, name);
    if (uniform->uniformID < 0)
        return {};
    return uniform;
}

//==============================================================================
WaveScope::WaveScope (TestSynthAudioProcessor& processor)
    : WaveScope (&processor.visualization.ringBuffer, &processor.startupAnimationRequested)
{
    feedReader = processor.visualization.attachReader();
}

// Either pointer may be null. Without a ring nothing is read and the cleared buffers keep the
// trace flat; without a request flag the animation's end is not reported.
WaveScope::WaveScope (RingBuffer<float>* ringToRead, bool* startupAnimationRequest_)
    : ring (ringToRead)
    , startupAnimationRequest (startupAnimationRequest_)
    , vertexSource (vertexShaderSource)
    , fragmentSource (fragmentShaderSource)
{
    setName ("oscilloscope");
    // Cleared so the first frames show a flat line before any samples arrive.
    renderSamples.clear();
    paintSamples.clear();
    tickSamples.clear();

    vignette = EmbeddedAssets::getImage ("vignette.png");
    const auto font = juce::Font (EmbeddedAssets::getTypeface());
    for (auto* text : { &readoutText, &loadingDrawable })
    {
        text->setFont (font, true);
        text->setJustification (juce::Justification::centred);
    }

    readout.onChange = [this] { repaint(); };

    // Decided once here; a scope made without OpenGL never attaches a context.
    if (isOpenGLAllowed())
    {
        openGLContext.setPixelFormat (
            juce::OpenGLPixelFormat (OpenGLAvailability::colourBits, OpenGLAvailability::alphaBits,
                                     OpenGLAvailability::depthBits, OpenGLAvailability::stencilBits));
        openGLContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
        openGLContext.setRenderer (this);
        // Component painting stays on so paint still draws the vignette and readout over the GL
        // frame. Continuous repainting is off, so frames come only from the repaints the timer and
        // readout ask for.
        openGLContext.setComponentPaintingEnabled (true);
        openGLContext.setContinuousRepainting (false);
        openGLContext.attachTo (*this);
        openGLAttached = true;
    }
    else
    {
        setOpaque (true); // the software trace fills the whole component
    }

    // The same timer drives frameWanted and the check for a context that never renders.
    startTimer (repaintIntervalMs);
    setVisible (true);
}

WaveScope::~WaveScope()
{
    stopTimer();
    readout.onChange = nullptr;
    openGLContext.detach(); // stops rendering; the context's closing releases the GL objects
    uniforms.reset();
    shader.reset();
}

//==============================================================================
void WaveScope::setOpenGLAllowed (bool allowed) noexcept
{
    openGLAllowedFlag() = allowed;
}

bool WaveScope::isOpenGLAllowed()
{
    // All three must hold: the process switch, the environment variable, and the display's
    // support.
    return openGLAllowedFlag().load() && !openGLSwitchedOffByUser() &&
           OpenGLAvailability::displayOffersOpenGL();
}

WaveScope::ThemeColours WaveScope::getThemeColours (int index)
{
    // Out-of-range indices are clamped, so 7 gives theme 4 and -1 gives theme 0.
    return themeColours[static_cast<size_t> (juce::jlimit (0, numThemes - 1, index))];
}

void WaveScope::setTheme (int newThemeIndex) noexcept
{
    // Invalid indices are ignored. The atomic is read by both the render callback and paint.
    if (newThemeIndex >= 0 && newThemeIndex < numThemes)
        themeIndex = newThemeIndex;
}

juce::String WaveScope::getDefaultFragmentShader()
{
    return fragmentShaderSource;
}

// The source is swapped under the lock because createShaders reads it during rendering. The
// rebuild happens on the next rendered frame, which the repaint asks for; if the new source fails
// to build, the previous program stays.
void WaveScope::setFragmentShaderSource (const juce::String& newSource)
{
    {
        const juce::ScopedLock lock (sourceLock);
        fragmentSource = newSource;
    }
    shaderRebuildRequested = true;
    repaint();
}

//==============================================================================
void WaveScope::newOpenGLContextCreated()
{
    using namespace juce::gl;
    // Cleared first because the createShaders call below already reads the latest source.
    shaderRebuildRequested = false;
    createShaders();
    glGenBuffers (1, &vertexBuffer);
    glGenBuffers (1, &indexBuffer);
    // Stays false when compiling failed, which makes paint draw the software trace instead.
    shaderActive = shader != nullptr;
    // The context count is one of the overlays, so a new context makes frameWanted ask for a
    // frame.
    ++contextsCreated;
}

void WaveScope::openGLContextClosing()
{
    using namespace juce::gl;
    uniforms.reset();
    shader.reset();
    // The handles are zeroed afterwards, so a second closing deletes nothing.
    if (vertexBuffer != 0)
        glDeleteBuffers (1, &vertexBuffer);
    if (indexBuffer != 0)
        glDeleteBuffers (1, &indexBuffer);
    vertexBuffer = indexBuffer = 0;
    shaderActive = false;
}

void WaveScope::createShaders()
{
    // The sources are copied under the lock and compiled outside it, so setFragmentShaderSource
    // never waits on a compile.
    juce::String vertexCode, fragmentCode;
    {
        const juce::ScopedLock lock (sourceLock);
        vertexCode = vertexSource;
        fragmentCode = fragmentSource;
    }

    auto candidate = std::make_unique<juce::OpenGLShaderProgram> (openGLContext);
    if (!candidate->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertexCode)) ||
        !candidate->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragmentCode)))
        return; // the current program, if any, stays

    // Binding takes effect only at link time, so it must come before link(); drawQuad feeds the
    // positions through attribute 0.
    juce::gl::glBindAttribLocation (candidate->getProgramID(), 0, "position");
    if (!candidate->link())
        return;

    // The old uniform locations belong to the old program, so they are dropped before it is
    // replaced and looked up again in the new one.
    uniforms.reset();
    shader = std::move (candidate);
    shader->use();
    uniforms = std::make_unique<Uniforms> (*shader);
}

void WaveScope::renderOpenGL()
{
    using namespace juce::gl;
    ++framesRendered;

    if (!openGLContext.isActive())
    {
        shaderActive = false;
        return;
    }

    // exchange serves each request exactly once, even when a new request arrives during the
    // rebuild.
    if (shaderRebuildRequested.exchange (false))
        createShaders();

    // Logical size times rendering scale gives physical pixels; a 354-wide scope at scale 2
    // renders 708 pixels wide.
    const auto scale = static_cast<float> (openGLContext.getRenderingScale());
    const float pixelWidth = width.load() * scale, pixelHeight = height.load() * scale;
    glViewport (0, 0, juce::roundToInt (pixelWidth), juce::roundToInt (pixelHeight));
    juce::OpenGLHelpers::clear (juce::Colours::transparentBlack);

    if (resizing.load())
        return; // the frame stays black while the window settles

    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // With no program at all, for example when the first compile failed, shaderActive tells paint
    // to draw the software trace.
    if (shader == nullptr || uniforms == nullptr)
    {
        shaderActive = false;
        return;
    }
    shader->use();

    // An invalid stored theme keeps the last valid one rather than indexing outside the table.
    if (const int theme = themeIndex.load(); theme >= 0 && theme < numThemes)
        renderTheme = theme;
    const auto colours = themeColours[static_cast<size_t> (renderTheme)];

    if (uniforms->resolution != nullptr)
        uniforms->resolution->set (pixelWidth, pixelHeight);
    if (uniforms->leftCorner != nullptr && uniforms->rightCorner != nullptr)
    {
        uniforms->rightCorner->set (rightCorner);
        uniforms->leftCorner->set (leftCorner);
    }
    if (uniforms->samplesToSet != nullptr)
        uniforms->samplesToSet->set (samplesToSet);
    if (uniforms->red != nullptr)
        uniforms->red->set (colours.red);
    if (uniforms->green != nullptr)
        uniforms->green->set (colours.green);
    if (uniforms->blue != nullptr)
        uniforms->blue->set (colours.blue);
    if (uniforms->samplesAudio != nullptr && ring != nullptr)
    {
        // Only the first numDisplaySamples of the read go into the staging array for the uniform;
        // samplesToSet tells the shader how many of its 256 slots to spread across the width.
        ring->readSamples (renderSamples);
        juce::FloatVectorOperations::copy (stagingSamples.data(), renderSamples.getReadPointer (0),
                                           numDisplaySamples);
        uniforms->samplesAudio->set (stagingSamples.data(), static_cast<GLsizei> (samplesToSet));
    }
    shaderActive = true;

    drawQuad();
}

void WaveScope::drawQuad()
{
    using namespace juce::gl;
    // A quad over the whole view; the fragment shader does all the drawing.
    static constexpr GLfloat vertices[] = { 1.0f,  1.0f,  0.0f, 1.0f,  -1.0f, 0.0f,
                                            -1.0f, -1.0f, 0.0f, -1.0f, 1.0f,  0.0f };
    // Two triangles, 0-1-3 and 1-2-3, cover the whole quad.
    static constexpr GLuint indices[] = { 0, 1, 3, 1, 2, 3 };

    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    // Both buffers are uploaded again on every frame, so nothing depends on their earlier
    // contents.
    glBufferData (GL_ARRAY_BUFFER, sizeof (vertices), vertices, GL_STREAM_DRAW);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, sizeof (indices), indices, GL_DYNAMIC_DRAW);

    // Three floats per vertex, tightly packed, read from the start of the bound buffer.
    glVertexAttribPointer (0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof (GLfloat), nullptr);
    glEnableVertexAttribArray (0);
    glDrawElements (GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glDisableVertexAttribArray (0);

    // Leaves no buffer bound once the quad is drawn.
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
}

//==============================================================================
void WaveScope::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto bounds = getLocalBounds().toFloat();

    // Keeps the last valid theme, independent of the one used for rendering.
    if (const int theme = themeIndex.load(); theme >= 0 && theme < numThemes)
        paintTheme = theme;
    const auto textColour = themeColours[static_cast<size_t> (paintTheme)].text;
    // Stored for drawSoftwareTrace, which strokes the trace in the theme's text colour.
    waveColour = textColour;

    // The software trace stands in whenever the shader did not produce the last frame.
    if (!shaderActive.load())
        drawSoftwareTrace (g, w, h);

    drawVignette (g, w, h);
    advanceStartupAnimation();

    // While the startup animation is armed and shown, a black base is drawn. Under the bypass
    // cover only the cover's shade appears; otherwise the partly typed loading text is drawn over
    // a dark veil, and the readout is skipped.
    if (animationShown.load() && animationArmed.load())
    {
        g.fillAll (juce::Colours::black);
        if (covered.load())
        {
            g.fillAll (juce::Colour (coverShade));
            return;
        }

        loadingDrawable.setText (loadingText);
        loadingDrawable.setColour (textColour);
        loadingDrawable.setBoundingBox (bounds);
        loadingDrawable.setFontHeight (h / loadingFontDivisor);
        g.fillAll (juce::Colour (0xa6000000u));
        loadingDrawable.draw (g, 1.0f);
        return;
    }

    if (covered.load())
    {
        // Under the bypass cover the screen takes the cover's shade, like the panel around it.
        g.fillAll (juce::Colours::black);
        g.fillAll (juce::Colour (coverShade));
        return;
    }

    // The readout's veil darkens the whole screen first, and the text's level is capped at full
    // opacity.
    readoutText.setText (readout.text);
    readoutText.setColour (textColour);
    // A margin on either side, so a long readout never runs into the bezel.
    readoutText.setBoundingBox (bounds.reduced (w * readoutMarginFactor, 0.0f));
    readoutText.setFontHeight (h * readoutFontFactor);
    g.fillAll (veilColour (readout.veilLevel));
    if (readout.textLevel > 0.0f && readout.text.isNotEmpty())
        readoutText.draw (g, juce::jmin (readout.textLevel, 1.0f));
}

void WaveScope::drawSoftwareTrace (juce::Graphics& g, float w, float h)
{
    if (ring != nullptr)
        ring->readSamples (paintSamples);

    g.fillAll (juce::Colours::black);

    // Each sample is a short bar 0.25 wide and 0.6 high around its height; the whole picture is then
    // scaled to fit the component.
    const float middle = h * 0.5f;
    const auto* samples = paintSamples.getReadPointer (0);
    juce::Path trace;
    for (int i = 0; i < numDisplaySamples; ++i)
    {
        // Sample 0 lies on the middle line and +1 at the top; at height 100, a sample of 0.5 gives
        // y = 25.
        const float y = middle - samples[i] * middle;
        // Each bar is clipped to the component. Non-finite samples and bars clipped away entirely
        // are skipped.
        const float top = juce::jmax (0.0f, y - 0.3f), bottom = juce::jmin (h, y + 0.3f);
        if (std::isfinite (y) && bottom > top)
            trace.addRectangle (0.25f * static_cast<float> (i), top, 0.25f, bottom - top);
    }

    // With no bars or no area, the black fill alone remains.
    if (trace.isEmpty() || w <= 0.0f || h <= 0.0f)
        return;

    // The bars are laid out in sample units, 0.25 apart, and are then fitted into the component
    // with aspect kept and centred.
    trace.applyTransform (
        trace.getTransformToScaleToFit (0.0f, 0.0f, w, h, true, juce::Justification::centred));
    g.setColour (waveColour);
    g.strokePath (trace, juce::PathStrokeType (0.01f * h));
}

void WaveScope::drawVignette (juce::Graphics& g, float w, float h)
{
    if (!vignette.isValid() || w <= 0.0f || h <= 0.0f)
        return;

    // Scaling the image is the dearest part of a frame, so it is done once per size: the frame
    // copies the result pixel for pixel.
    const float pixelScale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // Sized in physical pixels, so the cached image matches the screen on high-density displays.
    const int pixelWidth = juce::roundToInt (w * pixelScale), pixelHeight = juce::roundToInt (h * pixelScale);
    // Rebuilt only when the pixel size or scale changes; otherwise every frame reuses the cached
    // image.
    if (sizedVignette.getWidth() != pixelWidth || sizedVignette.getHeight() != pixelHeight ||
        sizedVignetteScale != pixelScale)
    {
        sizedVignette =
            juce::Image (juce::Image::ARGB, juce::jmax (1, pixelWidth), juce::jmax (1, pixelHeight), true);
        sizedVignetteScale = pixelScale;

        // Covers the whole component, aspect kept, centred.
        const float scale =
            juce::jmax (w / static_cast<float> (vignetteWidth), h / static_cast<float> (vignetteHeight));
        const auto area = juce::Rectangle<float> (static_cast<float> (vignetteWidth) * scale,
                                                  static_cast<float> (vignetteHeight) * scale)
                              .withCentre ({ w * 0.5f, h * 0.5f });
        juce::Graphics sized (sizedVignette);
        sized.addTransform (juce::AffineTransform::scale (pixelScale));
        sized.drawImage (vignette, area);
    }

    // At scale 1 the image is copied straight; otherwise it is scaled back to logical coordinates,
    // so one cached pixel lands on one physical pixel.
    if (pixelScale == 1.0f)
        g.drawImageAt (sizedVignette, 0, 0);
    else
        g.drawImageTransformed (sizedVignette, juce::AffineTransform::scale (1.0f / pixelScale));
}

void WaveScope::advanceStartupAnimation()
{
    // A stopped animation keeps the step at 0, so the next run types from the first letter.
    if (!animationRunning.load())
    {
        loadingStep = 0;
        return;
    }

    // One step per paint. The 15 letters are typed one per step, held complete until step 22, and
    // then the animation ends, so its speed follows the paint rate.
    ++loadingStep;
    const int messageLength = static_cast<int> (std::strlen (loadingMessage));
    if (loadingStep <= messageLength)
        loadingText = juce::String (loadingMessage).substring (0, loadingStep);

    if (loadingStep >= loadingStepsToEnd)
    {
        // Clears the processor's request too, so the animation does not run again.
        animationArmed = false;
        animationShown = false;
        animationRunning = false;
        if (startupAnimationRequest != nullptr)
            *startupAnimationRequest = false;
        loadingStep = 0;
    }
}

void WaveScope::resized()
{
    // Stored as atomics for the render callback, which sets the viewport from them.
    width = static_cast<float> (getWidth());
    height = static_cast<float> (getHeight());
}

bool WaveScope::Overlays::operator== (const Overlays& other) const noexcept
{
    return theme == other.theme && covered == other.covered && animationShown == other.animationShown &&
           resizing == other.resizing && shaderActive == other.shaderActive && contexts == other.contexts;
}

WaveScope::Overlays WaveScope::currentOverlays() const noexcept
{
    return { themeIndex.load(), covered.load(),      animationShown.load(),
             resizing.load(),   shaderActive.load(), contextsCreated.load() };
}

bool WaveScope::frameWanted()
{
    // A frame is wanted until the first GL frame has rendered, and on every tick of the animation.
    bool wanted = (openGLAttached && framesRendered.load() == 0) || animationRunning.load();

    const auto overlays = currentOverlays();
    // Any change to theme, cover, animation, resizing, shader state or context count redraws once
    // and is remembered.
    if (!(overlays == shownOverlays))
    {
        shownOverlays = overlays;
        wanted = true;
    }

    if (ring != nullptr)
    {
        ring->readSamples (tickSamples);
        const auto* samples = tickSamples.getReadPointer (0);
        bool moved = false;
        // Redraws only when some sample moved by at least the threshold since the last frame
        // shown; then the new samples become the reference.
        for (size_t i = 0; i < shownSamples.size() && !moved; ++i)
            moved = !(std::abs (samples[i] - shownSamples[i]) < unseenSampleChange); // NaN counts as moved
        if (moved)
        {
            std::copy (samples, samples + numDisplaySamples, shownSamples.begin());
            wanted = true;
        }
    }

    // Without a compositing window manager, a window that covered the scope and went away can take
    // the OpenGL picture with it: an idle scope still draws about once a second.
    if (openGLAttached && ++ticksSinceFrame >= ticksBetweenOpenGLRefreshes)
        wanted = true;
    // The refresh counter restarts only when a frame is actually requested.
    if (wanted)
        ticksSinceFrame = 0;
    return wanted;
}

void WaveScope::timerCallback()
{
    // With a context attached a repaint also renders a frame. The readout asks for its own.
    if (frameWanted())
        repaint();

    // A context that never renders a frame (no driver for this window, a failed context) would leave
    // the scope black for good: fall back to the software trace.
    if (openGLAttached && framesRendered.load() == 0 && isShowing())
        if (++ticksShownWithoutFrame >= ticksBeforeGivingUpOnOpenGL)
            fallBackToSoftware();
}

// After detaching, openGLAttached is false, so the periodic refresh and the frame check stop, and
// shaderActive makes paint draw the opaque software trace.
void WaveScope::fallBackToSoftware()
{
    openGLContext.detach();
    openGLAttached = false;
    shaderActive = false;
    setOpaque (true);
    repaint();
}
