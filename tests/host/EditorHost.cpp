// A small plug-in host for the editor tests. Like a digital audio workstation it loads a built
// plug-in bundle (it links none of the plug-in's code), then opens its editor in a real top-level
// window, lets it paint, resizes it to both limits, closes it, and does that many times over.
//
//   VireoEditorHost vst3 <path of the .vst3 bundle> <cycles>
//   VireoEditorHost lv2 <plug-in URI> <path of the .lv2 bundle> <cycles>
//
// Each cycle creates the editor, puts it in a top-level window, runs the message loop so that it
// paints, asks for a size far below and far above any editor's limits, then one in between with the
// wrong shape, and deletes window and editor. It checks that
//   - the plug-in's own X window exists and has the size the host shows;
//   - VST3: the plug-in answers a size request with a size inside its limits; the limits are the same
//     on every cycle; an editor with limits on both sides keeps the shape it opened with (a 1 %
//     margin covers whole-pixel rounding). The framework's LV2 wrapper takes the host's size as it
//     comes and answers only when the editor changes size by itself, so there the limits cannot be
//     checked: the plug-in's window must simply agree with the host's;
//   - the process does not grow: after all cycles its resident size may exceed the size after the
//     warm-up cycles by at most 4 MB, and the heap in use by at most 1 MB (a leak of one small
//     window-sized image per cycle would exceed both). Freed heap pages are handed back to the
//     system before each reading: the allocator keeps them for reuse otherwise (the OpenGL driver's
//     render thread fills a fresh arena with each context), and they would count as resident.
// Then it leaves one editor open and idle for 3 s and prints the processor time the process used.
//
// Without a window manager the framework's window code makes many failing X requests; an Xlib error
// handler that counts and continues stands in for the default one, which would end the process.
//
// Two more modes check what the plug-in hears from the host rather than its window:
//
//   VireoEditorHost lv2-labels <plug-in URI> <path of the .lv2 bundle>
//       Picks every label of every enumerated parameter the way a generic LV2 host does (by its
//       text, so the host sends the label's rdf:value from the bundle's metadata), runs a block so
//       the value reaches the plug-in, and reads the plug-in's saved state: the plug-in must hold
//       the choice the label names (the k-th label in value order is choice k).
//   VireoEditorHost allocations vst3 <path of the .vst3 bundle> <allocations per block>
//   VireoEditorHost allocations lv2 <plug-in URI> <path of the .lv2 bundle> <allocations per block>
//       Plays notes (and audio into every input) through the plug-in and counts the heap
//       allocations of the processing thread inside the host's processBlock calls after a
//       warm-up; the count must be exactly the given figure times the number of blocks.
//
//   VireoEditorHost state-order vst3 <path of the .vst3 bundle>
//   VireoEditorHost state-order lv2 <plug-in URI> <path of the .lv2 bundle>
//       Saves a session from one instance with every parameter edited, then reopens it in new
//       instances, activating each before and after restoring the state: each must hold exactly
//       the saved values. VIREO_STARTUP_PRESET names a preset file the plug-in then finds as
//       its start-up preset.
//
// Exit status 0 when every check passes, 1 when one fails, 2 on wrong use.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

#include "helpers/AllocationCounter.h"

// Xlib last: its macros (None, Bool, Status...) would clash with the framework's headers. Xlib's
// inner header shows the connection's resource mask, which tells whose connection made a window.
#include <X11/Xlibint.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Cycles before the first resident-size reading: the first editors fill caches (fonts, images,
// shader programs, the plug-in's shared resources) that later ones reuse.
constexpr int warmUpCycles = 3;
// Largest accepted growth over the measured cycles, in MB: of the resident size (the first cycles
// after the warm-up still fill the driver's caches, ~0.5 MB with Mesa's software renderer) and of
// the heap in use (~0.1 MB: a few hundred bytes per context that the framework never frees).
constexpr double residentGrowthLimitMb = 4.0;
constexpr double heapGrowthLimitMb = 1.0;
// Cycles between two printed memory readings.
constexpr int memoryReportInterval = 5;
// Message-loop time after each step so that the editor lays out and paints, in ms.
constexpr int settleMs = 150;
constexpr int idleMeasureMs = 3000;
// Wait before the idle measurement: the synth's scope types its start-up text for ~1.7 s.
constexpr int startUpAnimationMs = 2000;
// Longest wait for the plug-in's window to take the size the host shows, and the step, in ms.
constexpr int settleTimeoutMs = 5000;
constexpr int settleStepMs = 25;
// Size requests far outside any editor's limits; the answer to each is the nearest limit.
constexpr int tinyRequest = 1;
constexpr int hugeRequest = 3000;
// Allowed relative difference between two aspect ratios (whole-pixel rounding at the minimum size).
constexpr double aspectTolerance = 0.01;

int failures = 0;

void fail (const juce::String& message)
{
    ++failures;
    std::cerr << "FAIL: " << message << "\n";
}

void check (bool condition, const juce::String& message)
{
    if (!condition)
        fail (message);
}

juce::String sizeText (juce::Point<int> size)
{
    return juce::String (size.x) + " x " + juce::String (size.y);
}

double aspectOf (juce::Point<int> size)
{
    return size.y > 0 ? (double) size.x / (double) size.y : 0.0;
}

bool sameAspect (juce::Point<int> a, juce::Point<int> b)
{
    const double ra = aspectOf (a), rb = aspectOf (b);
    return rb > 0.0 && std::abs (ra / rb - 1.0) <= aspectTolerance;
}

struct MemoryReading
{
    double residentMb = 0.0;
    double heapInUseMb = 0.0; // the C heap's bytes handed out and not yet given back
};

MemoryReading readMemory()
{
    malloc_trim (0);
    const auto heap = mallinfo2();

    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    constexpr double mb = 1024.0 * 1024.0;
    return { (double) resident * (double) sysconf (_SC_PAGESIZE) / mb,
             (double) (heap.uordblks + heap.hblkhd) / mb };
}

juce::String memoryText (const MemoryReading& reading)
{
    return "resident " + juce::String (reading.residentMb, 1) + " MB, heap in use " +
           juce::String (reading.heapInUseMb, 1) + " MB";
}

double processorSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

void runLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

//==================================================================================================
// X errors: counted, never fatal. Each framework copy in the process (the host's and the plug-in's)
// installs its own handler and restores the one it found when it shuts down, so ours is put back
// after every step that may have changed it.
int xErrorCount = 0;

int countXError (Display*, XErrorEvent*)
{
    ++xErrorCount;
    return 0;
}

void keepXErrorHandler()
{
    XSetErrorHandler (countXError);
}

// A second connection to the X server that looks at the window tree the way an outside tool would.
class WindowTree
{
public:
    WindowTree()
        : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;
        // Without a window manager nobody has made these atoms yet; the framework's window code
        // looks them up without creating them and stops short when they are missing.
        for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                                  "_NET_WM_STATE", "_NET_WM_NAME", "_NET_WM_PID", "_NET_FRAME_EXTENTS" })
            XInternAtom (display, name, False);
        XSync (display, False);
    }

    ~WindowTree()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() const { return display != nullptr; }

    struct Found
    {
        Window window = 0;
        juce::Point<int> size;
        // The windows between the host's top-level window and the plug-in's, outermost first.
        std::vector<std::pair<Window, juce::Point<int>>> ancestors;
    };

    // The outermost window under the host's top-level window that another X connection made: the
    // plug-in's framework copy has its own connection, so its windows carry another client base.
    std::optional<Found> findForeignWindow (Window top)
    {
        XSync (display, False);
        const auto mask = (Window) display->resource_mask;
        const auto hostBase = top & ~mask;

        std::vector<std::pair<Window, juce::Point<int>>> path;
        return search (top, hostBase, mask, path);
    }

    // Makes an embedding window as large as the window it holds (see the LV2 case below).
    void resize (Window window, juce::Point<int> size)
    {
        XResizeWindow (display, window, (unsigned) size.x, (unsigned) size.y);
        XSync (display, False);
    }

private:
    juce::Point<int> sizeOf (Window window)
    {
        Window root = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (XGetGeometry (display, window, &root, &x, &y, &width, &height, &border, &depth) == 0)
            return {};
        return { (int) width, (int) height };
    }

    std::optional<Found> search (Window parent, Window hostBase, Window mask,
                                 std::vector<std::pair<Window, juce::Point<int>>>& path)
    {
        Window root = 0, parentOfParent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
            return std::nullopt;

        std::vector<Window> list (children, children + count);
        if (children != nullptr)
            XFree (children);

        for (auto child : list)
        {
            const auto size = sizeOf (child);
            if ((child & ~mask) != hostBase)
                return Found{ child, size, path };

            path.emplace_back (child, size);
            if (auto found = search (child, hostBase, mask, path))
                return found;
            path.pop_back();
        }
        return std::nullopt;
    }

    Display* display = nullptr;
};

//==================================================================================================
// The host's top-level window: a plain desktop component that takes the size of the editor in it.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editorToShow)
        : editor (editorToShow)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
    }

    ~HostWindow() override { removeChildComponent (&editor); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    void childBoundsChanged (juce::Component*) override { setSize (editor.getWidth(), editor.getHeight()); }

    Window nativeWindow() const
    {
        auto* peer = getPeer();
        return peer != nullptr ? (Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle())
                               : 0;
    }

private:
    juce::AudioProcessorEditor& editor;
};

//==================================================================================================
class EditorCycles
{
public:
    EditorCycles (juce::AudioPluginInstance& pluginToHost, bool isVst3, WindowTree& treeToUse)
        : plugin (pluginToHost)
        , vst3 (isVst3)
        , tree (treeToUse)
    {
    }

    void runCycle (int cycle)
    {
        const juce::String where = "cycle " + juce::String (cycle) + ": ";

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        keepXErrorHandler();
        if (editor == nullptr)
        {
            fail (where + "the plug-in made no editor");
            return;
        }

        {
            HostWindow window (*editor);
            runLoop (settleMs);
            const auto opening = settle (window, *editor, where + "opening");
            check (opening.x > 10 && opening.y > 10, where + "the editor opened at " + sizeText (opening));

            const auto smallest = request (window, *editor, { tinyRequest, tinyRequest }, where + "smallest");
            const auto largest = request (window, *editor, { hugeRequest, hugeRequest }, where + "largest");

            if (vst3)
                checkLimits (cycle, where, opening, smallest, largest, window, *editor);

            if (cycle == 0 || cycle == lastReportedCycle + 5)
            {
                lastReportedCycle = cycle;
                std::cout << where << "opened at " << sizeText (opening) << ", smallest "
                          << sizeText (smallest) << ", largest " << sizeText (largest) << "\n";
            }
            runLoop (settleMs);
        }

        // The window goes first and the editor some time after it. The framework's X embedding
        // component answers each resize of the plug-in's window with a message that refers to
        // itself; deleting it while such a message waits in the queue would crash the host.
        runLoop (settleMs);
        editor.reset();
        runLoop (settleMs / 3);
        keepXErrorHandler();
    }

    // Processor time of the whole process while one editor sits open at its opening size.
    double idleCpuPercent()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        keepXErrorHandler();
        if (editor == nullptr)
            return 0.0;

        double cpu = 0.0, wall = 0.0;
        {
            HostWindow window (*editor);
            runLoop (settleMs);
            settle (window, *editor, "idle editor");
            runLoop (startUpAnimationMs);

            const double cpuBefore = processorSeconds();
            const double wallBefore = juce::Time::getMillisecondCounterHiRes();
            runLoop (idleMeasureMs);
            cpu = processorSeconds() - cpuBefore;
            wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 1.0e-3;
        }
        runLoop (settleMs);
        editor.reset();
        runLoop (settleMs / 3);
        keepXErrorHandler();
        return wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    }

private:
    // Host-side size once the plug-in's window has followed it (the plug-in resizes its window
    // from its own timers and message loop, which take their time on a loaded machine).
    juce::Point<int> settle (HostWindow& window, juce::AudioProcessorEditor& editor, const juce::String& what)
    {
        juce::Point<int> shown;
        std::optional<WindowTree::Found> found;
        for (int waited = 0; waited < settleTimeoutMs; waited += settleStepMs)
        {
            shown = { editor.getWidth(), editor.getHeight() };
            found = tree.findForeignWindow (window.nativeWindow());
            if (found && found->size == shown)
                break;
            runLoop (settleStepMs);
        }
        if (!found)
        {
            fail (what + ": the plug-in made no window inside the host's window");
            return shown;
        }

        // The framework's LV2 host embeds the plug-in through two layers and leaves the inner one at
        // 1 x 1, which hides the plug-in (it paints into a clipped window). A host that works
        // properly gives that layer the plug-in's size; this host does it for the framework.
        for (const auto& [ancestor, size] : found->ancestors)
            if (size.x < found->size.x || size.y < found->size.y)
            {
                if (!clippedLayerReported)
                {
                    clippedLayerReported = true;
                    std::cout << what << ": the host's embedding window " << (unsigned long) ancestor
                              << " is " << sizeText (size) << " around the plug-in's "
                              << sizeText (found->size) << "; enlarged by this host\n";
                }
                tree.resize (ancestor,
                             { juce::jmax (size.x, found->size.x), juce::jmax (size.y, found->size.y) });
            }

        check (found->size == shown, what + ": the plug-in's window is " + sizeText (found->size) +
                                         ", the host shows " + sizeText (shown));
        return shown;
    }

    juce::Point<int> request (HostWindow& window, juce::AudioProcessorEditor& editor, juce::Point<int> size,
                              const juce::String& what)
    {
        editor.setSize (size.x, size.y);
        runLoop (settleMs);
        keepXErrorHandler();
        const auto shown = settle (window, editor, what);
        check (window.getWidth() == shown.x && window.getHeight() == shown.y,
               what + ": the host window did not follow the editor");
        return shown;
    }

    void checkLimits (int cycle, const juce::String& where, juce::Point<int> opening,
                      juce::Point<int> smallest, juce::Point<int> largest, HostWindow& window,
                      juce::AudioProcessorEditor& editor)
    {
        if (cycle == 0)
        {
            minimum = smallest;
            maximum = largest;
            // Limits on both sides: an editor drawn at a uniform scale, which must keep its shape.
            bounded = smallest.x > tinyRequest && smallest.y > tinyRequest && largest.x < hugeRequest &&
                      largest.y < hugeRequest;
            std::cout << "limits " << sizeText (minimum) << " to " << sizeText (maximum)
                      << (bounded ? ", fixed shape" : ", no upper limit") << "\n";
        }

        check (smallest == minimum,
               where + "smallest size " + sizeText (smallest) + ", was " + sizeText (minimum));
        check (largest == maximum,
               where + "largest size " + sizeText (largest) + ", was " + sizeText (maximum));
        check (minimum.x <= opening.x && opening.x <= maximum.x && minimum.y <= opening.y &&
                   opening.y <= maximum.y,
               where + "opened at " + sizeText (opening) + ", outside " + sizeText (minimum) + " .. " +
                   sizeText (maximum));

        if (!bounded)
            return;

        check (sameAspect (smallest, opening) && sameAspect (largest, opening),
               where + "the shape changes: opened at " + sizeText (opening) + ", smallest " +
                   sizeText (smallest) + ", largest " + sizeText (largest));

        // Halfway in width but as tall as the largest: the editor must give up height, not shape.
        const juce::Point<int> skewed{ (minimum.x + maximum.x) / 2, maximum.y };
        const auto answer = request (window, editor, skewed, where + "skewed");
        check (
            minimum.x <= answer.x && answer.x <= maximum.x && minimum.y <= answer.y && answer.y <= maximum.y,
            where + "asked for " + sizeText (skewed) + ", got " + sizeText (answer) + ", outside the limits");
        check (sameAspect (answer, opening), where + "asked for " + sizeText (skewed) + ", got " +
                                                 sizeText (answer) + ": the shape changed");
    }

    juce::AudioPluginInstance& plugin;
    const bool vst3;
    WindowTree& tree;
    juce::Point<int> minimum, maximum;
    bool bounded = false;
    bool clippedLayerReported = false;
    int lastReportedCycle = 0;
};

//==================================================================================================
std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format,
                                                 const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, identifier);
    if (descriptions.size() != 1)
    {
        fail (identifier + " describes " + juce::String (descriptions.size()) + " plug-ins");
        return nullptr;
    }

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        fail ("cannot create " + identifier + ": " + error);
        return nullptr;
    }
    std::cout << "loaded " << plugin->getName() << " (" << format.getName() << ")\n";
    return plugin;
}

// A few blocks so the plug-in has run as in a session before the editor opens.
void playSomeBlocks (juce::AudioPluginInstance& plugin)
{
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        midi.clear();
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        if (block == 15)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        plugin.processBlock (buffer, midi);
    }
}

int hostEditors (juce::AudioPluginFormat& format, const juce::String& identifier, int cycles)
{
    WindowTree tree;
    if (!tree.isOpen())
    {
        fail ("no X display (run under xvfb-run)");
        return 1;
    }
    keepXErrorHandler();

    auto plugin = load (format, identifier);
    keepXErrorHandler();
    if (plugin == nullptr)
        return 1;
    if (!plugin->hasEditor())
    {
        fail ("the plug-in says it has no editor");
        return 1;
    }
    playSomeBlocks (*plugin);

    const bool vst3 = format.getName() == "VST3";
    EditorCycles editors (*plugin, vst3, tree);
    MemoryReading afterWarmUp;
    for (int cycle = 0; cycle < cycles && failures < 20; ++cycle)
    {
        editors.runCycle (cycle);
        if (cycle == warmUpCycles - 1)
            afterWarmUp = readMemory();
        if ((cycle + 1) % memoryReportInterval == 0)
            std::cout << "after " << (cycle + 1) << " cycles: " << memoryText (readMemory()) << "\n";
    }

    const auto atEnd = readMemory();
    const int measured = cycles - warmUpCycles;
    const double residentGrowth = atEnd.residentMb - afterWarmUp.residentMb;
    const double heapGrowth = atEnd.heapInUseMb - afterWarmUp.heapInUseMb;
    const auto perCycle = [measured] (double mb)
    { return juce::String (measured > 0 ? 1024.0 * mb / measured : 0.0, 1) + " kB per cycle"; };
    std::cout << "after " << warmUpCycles << " warm-up cycles: " << memoryText (afterWarmUp) << "; after "
              << cycles << ": " << memoryText (atEnd) << "\n"
              << "growth over " << measured << " cycles: resident " << juce::String (residentGrowth, 2)
              << " MB (" << perCycle (residentGrowth) << ", limit " << residentGrowthLimitMb
              << " MB), heap in use " << juce::String (heapGrowth, 2) << " MB (" << perCycle (heapGrowth)
              << ", limit " << heapGrowthLimitMb << " MB)\n";
    check (residentGrowth <= residentGrowthLimitMb,
           "the process grew by " + juce::String (residentGrowth, 1) + " MB");
    check (heapGrowth <= heapGrowthLimitMb,
           "the heap in use grew by " + juce::String (heapGrowth, 2) + " MB");

    const double idle = editors.idleCpuPercent();
    std::cout << "idle editor CPU: " << juce::String (idle, 1) << " % of one core\n";
    std::cout << "X errors counted (no window manager): " << xErrorCount << "\n";

    plugin->releaseResources();
    plugin.reset();
    runLoop (settleMs);
    keepXErrorHandler();

    std::cout << (failures == 0 ? "all checks passed\n" : "some checks failed\n");
    return failures == 0 ? 0 : 1;
}

//==================================================================================================
// What the plug-in hears from the host.

// The plug-in's parameter values from its saved state, by parameter ID. Through LV2 the state is
// the host's text of the LV2 state, in which the plug-in's own blob (the framework's base-64 text of
// a binary XML envelope: magic, length, XML) is the value of the "StateString" property.
std::map<juce::String, double> savedParameterValues (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    const auto text = saved.toString();

    const auto key = text.indexOf ("StateString");
    const auto open = text.indexOfChar (key, '"');
    const auto close = text.indexOfChar (open + 1, '"');
    if (key < 0 || open < 0 || close < 0)
    {
        fail ("the LV2 state holds no plug-in state");
        return {};
    }

    juce::MemoryBlock blob;
    if (!blob.fromBase64Encoding (text.substring (open + 1, close)))
    {
        fail ("the plug-in state is not base-64 text");
        return {};
    }
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    if (xml == nullptr)
    {
        fail ("the plug-in state holds no XML");
        return {};
    }

    std::map<juce::String, double> values;
    for (auto* child : xml->getChildIterator())
        if (child->hasAttribute ("id") && child->hasAttribute ("value"))
            values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
    return values;
}

// The plug-in's own ID of a parameter the framework's LV2 host shows: a control port is named "sym:"
// and its symbol, which is the plug-in's parameter ID (a parameter left as a patch property would be
// named by its URI: the plug-in's URI, ':' and the ID). The wrapper's own control ports ("enabled",
// "freeWheeling") hold nothing of the plug-in's state: for those the answer is empty.
juce::String pluginParameterId (const juce::AudioProcessorParameter& param, const juce::String& pluginUri)
{
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&param))
    {
        const auto id = hosted->getParameterID();
        const auto at = id.indexOf (pluginUri + ":");
        if (at >= 0)
            return id.substring (at + pluginUri.length() + 1);
        const juce::StringArray frameworkPorts{ "enabled", "freeWheeling", "latency" };
        if (id.startsWith ("sym:") && !frameworkPorts.contains (id.substring (4)))
            return id.substring (4);
    }
    return {};
}

void runOneBlock (juce::AudioPluginInstance& plugin)
{
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

int checkLabels (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    auto plugin = load (format, identifier);
    if (plugin == nullptr)
        return 1;
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
    runOneBlock (*plugin);

    int enumerated = 0, labels = 0;
    for (auto* param : plugin->getParameters())
    {
        const auto names = param->getAllValueStrings();
        const auto id = pluginParameterId (*param, identifier);
        if (names.isEmpty() || id.isEmpty())
            continue;
        ++enumerated;

        // Twice round, the second time backwards, so every label is picked coming from another one.
        juce::Array<int> order;
        for (int k = 0; k < names.size(); ++k)
            order.add (k);
        for (int k = names.size() - 1; k >= 0; --k)
            order.add (k);

        for (const int k : order)
        {
            param->setValueNotifyingHost (param->getValueForText (names[k]));
            runOneBlock (*plugin);
            ++labels;

            const auto where = id + " \"" + names[k] + "\": ";
            check (param->getCurrentValueAsText() == names[k],
                   where + "the host shows \"" + param->getCurrentValueAsText() + "\"");

            const auto values = savedParameterValues (*plugin);
            const auto found = values.find (id);
            if (found == values.end())
                fail (where + "not in the plug-in's state");
            else
                check (std::abs (found->second - k) < 1.0e-4,
                       where + "the plug-in holds choice " + juce::String (found->second) +
                           ", the label is choice " + juce::String (k));
        }
    }

    std::cout << plugin->getName() << ": " << labels << " labels picked in " << enumerated
              << " enumerated parameters\n";
    check (enumerated > 0, "no enumerated parameters");
    plugin->releaseResources();
    std::cout << (failures == 0 ? "all checks passed\n" : "some checks failed\n");
    return failures == 0 ? 0 : 1;
}

// Blocks played before counting (the first blocks may set things up) and blocks counted.
constexpr int allocationWarmUpBlocks = 50;
constexpr int allocationCountedBlocks = 400;

// Exit status of a run that could not count (ctest reports the test as skipped).
constexpr int notCountedExitCode = 77;

int countAllocations (juce::AudioPluginFormat& format, const juce::String& identifier, int perBlock)
{
    {
        // Under AddressSanitizer the sanitizer owns the allocator and nothing is counted.
        AllocationCounter probe;
        void* volatile block = std::malloc (64);
        std::free (block);
        if (probe.getCount() == 0)
        {
            std::cout << "allocations cannot be counted in this build (sanitizer): not checked\n";
            return notCountedExitCode;
        }
    }

    auto plugin = load (format, identifier);
    if (plugin == nullptr)
        return 1;
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);

    const int channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::Random random (20261213);

    std::int64_t counted = 0;
    std::vector<int> perBlockCounts;
    perBlockCounts.reserve ((size_t) allocationCountedBlocks);
    for (int block = 0; block < allocationWarmUpBlocks + allocationCountedBlocks; ++block)
    {
        // A chord every 16 blocks, released 8 blocks later; noise into every input channel.
        midi.clear();
        for (const int note : { 48, 55, 60, 64 })
        {
            if (block % 16 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), note);
            if (block % 16 == 8)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), note);
        }
        for (int ch = 0; ch < channels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);
            for (int i = 0; i < blockSize; ++i)
                samples[i] =
                    ch < plugin->getTotalNumInputChannels() ? 0.2f * (random.nextFloat() - 0.5f) : 0.0f;
        }

        if (block < allocationWarmUpBlocks)
        {
            plugin->processBlock (buffer, midi);
            continue;
        }

        std::int64_t here = 0;
        {
            AllocationCounter counter;
            plugin->processBlock (buffer, midi);
            here = counter.getCount();
        }
        counted += here;
        perBlockCounts.push_back ((int) here);
    }

    const auto expected = (std::int64_t) perBlock * allocationCountedBlocks;
    std::cout << plugin->getName() << " (" << format.getName() << "): " << counted << " allocations in "
              << allocationCountedBlocks << " blocks of " << blockSize << " samples (expected " << expected
              << ")\n";
    for (size_t b = 0; b < perBlockCounts.size(); ++b)
        if (perBlockCounts[b] != perBlock)
        {
            fail ("block " + juce::String ((int) b) + " allocated " + juce::String (perBlockCounts[b]) +
                  " times, expected " + juce::String (perBlock));
            break;
        }
    check (counted == expected, "allocations during processing: " + juce::String (counted) + ", expected " +
                                    juce::String (expected));

    plugin->releaseResources();
    std::cout << (failures == 0 ? "all checks passed\n" : "some checks failed\n");
    return failures == 0 ? 0 : 1;
}

// What the plug-in holds, by parameter ID, read from its saved state. Through VST3 the framework's
// host wraps the plug-in's component state (the plug-in's own binary XML envelope) as base-64 text in
// an XML envelope of its own; through LV2 it is the host's text around it.
std::map<juce::String, double> stateValues (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    if (const auto host = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
    {
        juce::MemoryBlock component;
        const auto* text = host->getChildByName ("IComponent");
        const auto xml =
            text != nullptr && component.fromBase64Encoding (text->getAllSubText())
                ? juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize())
                : nullptr;
        std::map<juce::String, double> values;
        if (xml == nullptr)
        {
            fail ("the VST3 state holds no plug-in state");
            return values;
        }
        for (auto* child : xml->getChildIterator())
            if (child->hasAttribute ("id") && child->hasAttribute ("value"))
                values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
        return values;
    }
    return savedParameterValues (plugin);
}

void compareValues (const std::map<juce::String, double>& expected, const std::map<juce::String, double>& got,
                    const juce::String& what)
{
    int wrong = 0;
    for (const auto& [id, value] : expected)
    {
        const auto found = got.find (id);
        if (found == got.end() || std::abs (found->second - value) > 1.0e-6)
        {
            if (++wrong <= 5)
                fail (what + ": " + id + " is " +
                      (found == got.end() ? juce::String ("missing") : juce::String (found->second)) +
                      ", saved " + juce::String (value));
        }
    }
    if (wrong > 5)
        fail (what + ": " + juce::String (wrong - 5) + " more values differ");
    check (!expected.empty(), what + ": the saved state holds no values");
}

// A session saved by one instance and reopened in new ones, with the host activating the plug-in
// before or after it restores the state (hosts differ; some activate first). The reopened instance
// must hold exactly the saved values: nothing the new instance did on its own (its start-up sound) may
// reach the host as an edit that the host then plays back over the session.
int checkStateOrder (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    auto first = load (format, identifier);
    if (first == nullptr)
        return 1;
    first->setRateAndBufferSizeDetails (sampleRate, blockSize);
    first->prepareToPlay (sampleRate, blockSize);
    runOneBlock (*first);
    // Every parameter away from where it started, as a user would have edited the sound.
    int index = 0;
    for (auto* param : first->getParameters())
    {
        if (param->isAutomatable() && param->getName (64) != "Bypass")
        {
            const float target = std::fmod (param->getValue() + 0.3f + 0.05f * (float) (index % 7), 1.0f);
            param->beginChangeGesture();
            param->setValueNotifyingHost (target);
            param->endChangeGesture();
        }
        ++index;
    }
    for (int block = 0; block < 3; ++block)
        runOneBlock (*first);
    juce::MemoryBlock session;
    first->getStateInformation (session);
    const auto saved = stateValues (*first);
    first->releaseResources();
    first = nullptr;

    for (const bool activateFirst : { true, false })
    {
        const juce::String order = activateFirst ? "activated, then restored" : "restored, then activated";
        auto reopened = load (format, identifier);
        if (reopened == nullptr)
            return 1;
        reopened->setRateAndBufferSizeDetails (sampleRate, blockSize);
        if (activateFirst)
            reopened->prepareToPlay (sampleRate, blockSize);
        reopened->setStateInformation (session.getData(), (int) session.getSize());
        if (!activateFirst)
            reopened->prepareToPlay (sampleRate, blockSize);
        for (int block = 0; block < 3; ++block)
            runOneBlock (*reopened);
        runLoop (settleMs); // edits a plug-in announces on the message thread arrive here
        for (int block = 0; block < 3; ++block)
            runOneBlock (*reopened);

        compareValues (saved, stateValues (*reopened), order);
        reopened->releaseResources();
        std::cout << order << ": " << (failures == 0 ? "values as saved\n" : "values differ\n");
    }

    std::cout << (failures == 0 ? "all checks passed\n" : "some checks failed\n");
    return failures == 0 ? 0 : 1;
}
} // namespace

namespace
{
// Lets the LV2 format find the plug-ins in the bundle's folder.
bool findLv2Bundle (juce::LV2PluginFormat& format, const juce::File& bundle)
{
    if (!bundle.getChildFile ("manifest.ttl").existsAsFile())
    {
        fail ("no LV2 bundle at " + bundle.getFullPathName());
        return false;
    }
    format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()),
                                  false);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::StringArray args (argv + 1, argc - 1);
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (args[0] == "vst3" && args.size() == 3 && args[2].getIntValue() > warmUpCycles)
    {
        const auto bundle = cwd.getChildFile (args[1]);
        if (!bundle.exists())
        {
            fail ("no bundle at " + bundle.getFullPathName());
            return 1;
        }
        juce::VST3PluginFormat format;
        return hostEditors (format, bundle.getFullPathName(), args[2].getIntValue());
    }

    if (args[0] == "lv2" && args.size() == 4 && args[3].getIntValue() > warmUpCycles)
    {
        juce::LV2PluginFormat format;
        if (!findLv2Bundle (format, cwd.getChildFile (args[2])))
            return 1;
        return hostEditors (format, args[1], args[3].getIntValue());
    }

    if (args[0] == "lv2-labels" && args.size() == 3)
    {
        juce::LV2PluginFormat format;
        if (!findLv2Bundle (format, cwd.getChildFile (args[2])))
            return 1;
        return checkLabels (format, args[1]);
    }

    if (args[0] == "allocations" && args[1] == "vst3" && args.size() == 4 &&
        args[3].containsOnly ("0123456789"))
    {
        const auto bundle = cwd.getChildFile (args[2]);
        if (!bundle.exists())
        {
            fail ("no bundle at " + bundle.getFullPathName());
            return 1;
        }
        juce::VST3PluginFormat format;
        return countAllocations (format, bundle.getFullPathName(), args[3].getIntValue());
    }

    if (args[0] == "allocations" && args[1] == "lv2" && args.size() == 5 &&
        args[4].containsOnly ("0123456789"))
    {
        juce::LV2PluginFormat format;
        if (!findLv2Bundle (format, cwd.getChildFile (args[3])))
            return 1;
        return countAllocations (format, args[2], args[4].getIntValue());
    }

    // The synthesizer starts with a factory preset when it finds one in its data folder: give it one
    // (VIREO_STARTUP_PRESET) in a data folder of its own, so a start-up sound is there to get in the
    // way. The plug-in reads the variable when it is loaded, which is after this.
    struct DataHome
    {
        juce::File folder;
        ~DataHome()
        {
            if (folder != juce::File())
                folder.deleteRecursively();
        }
    } dataHome;
    if (args[0] == "state-order")
    {
        const juce::File startupPreset (
            juce::SystemStats::getEnvironmentVariable ("VIREO_STARTUP_PRESET", {}));
        if (startupPreset.existsAsFile())
        {
            dataHome.folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("vireo-state-order", {});
            const auto pack = dataHome.folder.getChildFile ("TOVU Audio/presets/Vireo/01 BRASS + STRINGS");
            pack.createDirectory();
            startupPreset.copyFileTo (pack.getChildFile ("Analog Brass Tovu.tovu"));
            ::setenv ("XDG_DATA_HOME", dataHome.folder.getFullPathName().toRawUTF8(), 1);
        }
    }

    if (args[0] == "state-order" && args[1] == "vst3" && args.size() == 3)
    {
        const auto bundle = cwd.getChildFile (args[2]);
        if (!bundle.exists())
        {
            fail ("no bundle at " + bundle.getFullPathName());
            return 1;
        }
        juce::VST3PluginFormat format;
        return checkStateOrder (format, bundle.getFullPathName());
    }

    if (args[0] == "state-order" && args[1] == "lv2" && args.size() == 4)
    {
        juce::LV2PluginFormat format;
        if (!findLv2Bundle (format, cwd.getChildFile (args[3])))
            return 1;
        return checkStateOrder (format, args[2]);
    }

    std::cerr << "usage: VireoEditorHost vst3 <bundle.vst3> <cycles>\n"
                 "       VireoEditorHost lv2 <plug-in URI> <bundle.lv2> <cycles>\n"
                 "       VireoEditorHost lv2-labels <plug-in URI> <bundle.lv2>\n"
                 "       VireoEditorHost allocations vst3 <bundle.vst3> <allocations per block>\n"
                 "       VireoEditorHost allocations lv2 <plug-in URI> <bundle.lv2> <allocations per block>\n"
                 "       VireoEditorHost state-order vst3 <bundle.vst3>\n"
                 "       VireoEditorHost state-order lv2 <plug-in URI> <bundle.lv2>\n"
                 "(more than "
              << warmUpCycles << " cycles)\n";
    return 2;
}
