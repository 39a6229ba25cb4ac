#pragma once

#include "common/ui/ScopeReadout.h"
#include "synth/DataVisualization.h"
#include "synth/RingBuffer.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <memory>

class TestSynthAudioProcessor;

// The oscilloscope in the synthesizer's window. Every 76 ms it reads the 256 newest samples of the
// processor's display ring and, when they or anything else it shows have changed since the last frame,
// draws them as a glowing trace, computed per pixel by a fragment shader
// in an OpenGL 3.2 context. Its ordinary paint draws the overlays on top of that frame: the vignette,
// the readout the controls write, the one-time "LOADING CIRCUIT" start-up animation, and a plain
// software-drawn trace whenever no shader is running (no usable OpenGL, a shader that does not
// compile, OpenGL switched off with VIREO_NO_OPENGL=1).
//
// The panel and the editor write the public flags on the message thread without locking.
class WaveScope : public juce::Component, public juce::OpenGLRenderer, public juce::Timer
{
public:
    static constexpr int numDisplaySamples = RingBuffer<float>::readLength; // samples per frame
    static constexpr int repaintIntervalMs = 76;
    static constexpr int numThemes = 5;
    // A sample change smaller than this moves the trace by less than a tenth of a pixel even in the
    // largest window: a signal that changes no more than that needs no new frame.
    static constexpr float unseenSampleChange = 1.0e-4f;

    // The scope of a synthesizer: reads processor.visualization.ringBuffer and plays the start-up
    // animation while processor.startupAnimationRequested is set (and clears it when done). While the
    // scope exists it counts as a reader of the processor's display feed, which runs only then.
    explicit WaveScope (TestSynthAudioProcessor& processor);

    // Any ring (may be null: no trace) and any request flag (may be null); attaches to no feed.
    WaveScope (RingBuffer<float>* ringToRead, bool* startupAnimationRequest);

    ~WaveScope() override;

    //==============================================================================
    // Whether scopes constructed from now on may render through OpenGL (default true). The
    // environment variable VIREO_NO_OPENGL=1 and a display without OpenGL always say no.
    static void setOpenGLAllowed (bool allowed) noexcept;
    static bool isOpenGLAllowed();

    // Colours of a theme: the trace colour the shader uses and the colour of text and software trace.
    struct ThemeColours
    {
        float red, green, blue; // 0..1
        juce::Colour text;
    };
    static ThemeColours getThemeColours (int themeIndex); // 0..4 (clamped)

    // Theme 0..4 ("DARK", "BLUE", "PURPLE", "ORANGE", "BLACK"); any other index is ignored.
    void setTheme (int newThemeIndex) noexcept;

    //==============================================================================
    ScopeReadout readout; // written by the controls; the scope repaints on every change

    std::atomic<int> themeIndex{ 0 };          // read through setTheme's rule: out-of-range keeps the colours
    std::atomic<bool> covered{ false };        // bypass overlay shown: black, no readout
    std::atomic<bool> resizing{ false };       // the GL frame stays black (window size settling)
    std::atomic<bool> animationShown{ false }; // start-up animation: black screen with the text
    std::atomic<bool> animationRunning{ false }; // start-up animation: the text advances per paint
    std::atomic<bool> animationArmed{ true };    // cleared when the animation has played to its end

    //==============================================================================
    bool isUsingOpenGL() const noexcept { return openGLAttached; }       // a context is attached
    bool isShaderActive() const noexcept { return shaderActive.load(); } // the last frame was shaded
    int getFramesRendered() const noexcept { return framesRendered.load(); }
    int getContextsCreated() const noexcept { return contextsCreated.load(); }
    const juce::String& getLoadingText() const noexcept { return loadingText; }
    juce::Colour getWaveColour() const noexcept { return waveColour; }

    // The glow shader's fragment source, before translation to the context's shading language.
    static juce::String getDefaultFragmentShader();

    // Replaces the fragment shader (diagnostics and tests). The shader is rebuilt at the next frame;
    // a source that does not compile or link keeps the current program, or the software trace when
    // there is none.
    void setFragmentShaderSource (const juce::String& newSource);

    //==============================================================================
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    struct Uniforms
    {
        explicit Uniforms (juce::OpenGLShaderProgram& program);

        std::unique_ptr<juce::OpenGLShaderProgram::Uniform> resolution, samplesAudio, samplesToSet,
            leftCorner, rightCorner, red, green, blue;

    private:
        static std::unique_ptr<juce::OpenGLShaderProgram::Uniform> find (juce::OpenGLShaderProgram& program,
                                                                         const char* name);
    };

    // What a frame shows besides the trace.
    struct Overlays
    {
        int theme = -1;
        bool covered = false, animationShown = false, resizing = false, shaderActive = false;
        int contexts = 0;

        bool operator== (const Overlays& other) const noexcept;
    };

    Overlays currentOverlays() const noexcept;
    // Whether the next tick needs a frame: a context that has shown none yet, the start-up animation,
    // new samples or other overlays than at the last frame asked for, or (OpenGL) a second without a
    // frame. Remembers what it saw.
    bool frameWanted();

    void createShaders();
    void drawQuad();
    void drawSoftwareTrace (juce::Graphics& g, float width, float height);
    void drawVignette (juce::Graphics& g, float width, float height);
    void advanceStartupAnimation();
    void fallBackToSoftware();

    RingBuffer<float>* const ring;
    bool* const startupAnimationRequest;
    DataVisualization::Reader feedReader; // keeps the processor's display feed running

    juce::OpenGLContext openGLContext;
    bool openGLAttached = false;
    int ticksShownWithoutFrame = 0;
    int ticksSinceFrame = 0; // timer ticks since the last frame it asked for

    // Render thread.
    std::unique_ptr<juce::OpenGLShaderProgram> shader;
    std::unique_ptr<Uniforms> uniforms;
    unsigned int vertexBuffer = 0, indexBuffer = 0; // GL buffer names
    juce::AudioBuffer<float> renderSamples{ 1, numDisplaySamples };
    std::array<float, numDisplaySamples> stagingSamples{};
    int renderTheme = 0;
    std::atomic<bool> shaderActive{ false };
    std::atomic<bool> shaderRebuildRequested{ false };
    std::atomic<int> framesRendered{ 0 }, contextsCreated{ 0 };

    juce::CriticalSection sourceLock; // fragment source: written by the message thread, read when building
    juce::String vertexSource, fragmentSource;

    static constexpr float samplesToSet = static_cast<float> (numDisplaySamples);
    static constexpr float leftCorner = 0.0f, rightCorner = 1.0f; // trace spans the whole width

    std::atomic<float> width{ 1.0f }, height{ 1.0f };

    // Timer: what the last requested frame showed.
    juce::AudioBuffer<float> tickSamples{ 1, numDisplaySamples };
    std::array<float, numDisplaySamples> shownSamples{};
    Overlays shownOverlays;

    // Paint (under the message-thread lock).
    juce::AudioBuffer<float> paintSamples{ 1, numDisplaySamples };
    juce::Image vignette;
    juce::Image sizedVignette; // the vignette drawn once at the current size, in physical pixels
    float sizedVignetteScale = 0.0f;
    juce::DrawableText readoutText, loadingDrawable;
    juce::String loadingText;
    int loadingStep = 0; // paints since the animation started running (1.5 counter units each)
    int paintTheme = 0;
    juce::Colour waveColour{ 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveScope)
};
