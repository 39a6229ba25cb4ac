// The LV2 entry points of both products: the framework's LV2 plug-in and UI, plus one input control
// port per host parameter.
//
// The framework's LV2 wrapper offers parameters only as patch properties (patch:Set messages on its
// atom ports). Hosts read, show and automate plain control ports everywhere, properties seldom: Ardour
// shows every property as 0.0 and cannot learn the plug-in's values. So each parameter also gets a
// float control port (its plain value, in host order, after the framework's own ports; the metadata
// rewriter in tools/lv2 declares them and drops the properties). This layer sits between the host and
// the framework's descriptors (whose symbols the build renames, see CMakeLists.txt):
//
// - run: a port whose value has changed since the layer last saw it moves its parameter before the
//   framework processes the block; ports that keep their value leave the parameter alone, so a change
//   made by the plug-in itself (its window, MIDI learn, a preset) stands until the host moves the
//   control. After a state restore the ports' values are taken as seen without being applied: the
//   restored state holds every parameter, and a host restores ports and state from one snapshot. The
//   framework's patch:Set echoes are removed from the output, since no property is declared any more.
// - UI: while the plug-in's window is open, parameters it (or anything else in the plug-in) changed are
//   written to the host's ports through the UI's write function, so the host shows and records them.
//
// Nothing here allocates or locks on the audio thread.
#include <juce_audio_processors/juce_audio_processors.h>

// The LV2 headers the framework ships, with the warnings it silences for them too.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wzero-as-null-pointer-constant", "-Wcast-align", "-Wsign-conversion",
                                     "-Wold-style-cast", "-Wparentheses")
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// The framework's entry points under the names the build gives them.
extern "C" const LV2_Descriptor* vireo_framework_lv2_descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* vireo_framework_lv2ui_descriptor (uint32_t index);

namespace
{
// The framework's ports after the audio ports: atom in, atom out, latency, free-wheeling, enabled.
constexpr uint32_t frameworkControlPorts = 5;
constexpr uint32_t atomOutputOffset = 1; // the atom output's index after the audio ports

// A port value within this share of its parameter's span counts as the parameter's value (the plain
// value goes through the normalised one and back).
constexpr float sameValueTolerance = 1.0e-5f;

// The processor the framework's instantiate created on this thread (see vireoLv2CreatePluginFilter).
thread_local juce::AudioProcessor* lastCreatedProcessor = nullptr;

const LV2_Descriptor& framework()
{
    return *vireo_framework_lv2_descriptor (0);
}

struct PluginLayer
{
    LV2_Handle inner = nullptr;
    juce::AudioProcessor* processor = nullptr;
    uint32_t firstParameterPort = 0;
    uint32_t atomOutputPort = 0;
    LV2_URID atomObject = 0, atomBlank = 0, patchSet = 0;

    std::vector<juce::RangedAudioParameter*> parameters; // in host (port) order
    std::vector<const float*> ports;
    // The value each port had when last seen (plain units); read by the UI.
    std::unique_ptr<std::atomic<float>[]> hostValues;
    LV2_Atom_Sequence* atomOutput = nullptr;
    std::atomic<bool> adoptPortValues{ false };

    float plainValue (size_t i) const noexcept
    {
        const auto* p = parameters[i];
        return p->convertFrom0to1 (p->getValue());
    }

    bool near (size_t i, float a, float b) const noexcept
    {
        const auto& range = parameters[i]->getNormalisableRange();
        return std::abs (a - b) <= sameValueTolerance * (range.end - range.start);
    }

    void applyPorts() noexcept
    {
        const bool adopt = adoptPortValues.exchange (false);
        for (size_t i = 0; i < ports.size(); ++i)
        {
            if (ports[i] == nullptr)
                continue;
            const float value = *ports[i];
            if (!std::isfinite (value) || value == hostValues[i].load (std::memory_order_relaxed))
                continue;
            hostValues[i].store (value, std::memory_order_relaxed);
            if (adopt)
                continue;

            auto* p = parameters[i];
            const float normalised = p->convertTo0to1 (value);
            if (normalised != p->getValue())
                p->setValueNotifyingHost (normalised);
        }
    }

    // Drops the framework's patch:Set messages from the atom output, keeping everything else in order.
    void removePatchSets() noexcept
    {
        if (atomOutput == nullptr || atomOutput->atom.size <= sizeof (LV2_Atom_Sequence_Body))
            return;

        auto* body = &atomOutput->body;
        const auto size = atomOutput->atom.size;
        auto* write = reinterpret_cast<uint8_t*> (lv2_atom_sequence_begin (body));
        auto* event = lv2_atom_sequence_begin (body);
        while (!lv2_atom_sequence_is_end (body, size, event))
        {
            auto* next = lv2_atom_sequence_next (event);
            const auto length =
                (size_t) (reinterpret_cast<uint8_t*> (next) - reinterpret_cast<uint8_t*> (event));
            const bool isObject = event->body.type == atomObject || event->body.type == atomBlank;
            const bool isPatchSet =
                isObject && reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == patchSet;
            if (!isPatchSet)
            {
                if (write != reinterpret_cast<uint8_t*> (event))
                    std::memmove (write, event, length);
                write += length;
            }
            event = next;
        }
        atomOutput->atom.size =
            (uint32_t) (write - reinterpret_cast<uint8_t*> (body)); // the body header stays counted
    }
};

LV2_URID mapUri (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
        {
            const auto* map = static_cast<const LV2_URID_Map*> ((*f)->data);
            return map->map (map->handle, uri);
        }
    return 0;
}

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char* bundle,
                        const LV2_Feature* const* features)
{
    lastCreatedProcessor = nullptr;
    auto* inner = framework().instantiate (&framework(), rate, bundle, features);
    auto* processor = lastCreatedProcessor;
    lastCreatedProcessor = nullptr;
    if (inner == nullptr || processor == nullptr)
    {
        if (inner != nullptr)
            framework().cleanup (inner);
        return nullptr;
    }

    auto layer = std::make_unique<PluginLayer>();
    layer->inner = inner;
    layer->processor = processor;
    const auto audioPorts =
        (uint32_t) (processor->getTotalNumInputChannels() + processor->getTotalNumOutputChannels());
    layer->firstParameterPort = audioPorts + frameworkControlPorts;
    layer->atomOutputPort = audioPorts + atomOutputOffset;
    layer->atomObject = mapUri (features, LV2_ATOM__Object);
    layer->atomBlank = mapUri (features, LV2_ATOM__Blank);
    layer->patchSet = mapUri (features, LV2_PATCH__Set);

    for (auto* parameter : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
        {
            // Every parameter of ours has a range; a port needs one.
            framework().cleanup (inner);
            return nullptr;
        }
        layer->parameters.push_back (ranged);
    }

    layer->ports.assign (layer->parameters.size(), nullptr);
    layer->hostValues = std::make_unique<std::atomic<float>[]> (layer->parameters.size());
    // The ports start at their declared defaults, which are the parameters' defaults.
    for (size_t i = 0; i < layer->parameters.size(); ++i)
    {
        auto* p = layer->parameters[i];
        layer->hostValues[i].store (p->convertFrom0to1 (p->getDefaultValue()));
    }
    return layer.release();
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    auto& layer = *static_cast<PluginLayer*> (handle);
    if (port >= layer.firstParameterPort)
    {
        const auto index = (size_t) (port - layer.firstParameterPort);
        if (index < layer.ports.size())
            layer.ports[index] = static_cast<const float*> (data);
        return;
    }
    if (port == layer.atomOutputPort)
        layer.atomOutput = static_cast<LV2_Atom_Sequence*> (data);
    framework().connect_port (layer.inner, port, data);
}

void activate (LV2_Handle handle)
{
    framework().activate (static_cast<PluginLayer*> (handle)->inner);
}

void run (LV2_Handle handle, uint32_t numSamples)
{
    auto& layer = *static_cast<PluginLayer*> (handle);
    layer.applyPorts();
    framework().run (layer.inner, numSamples);
    layer.removePatchSets();
}

void deactivate (LV2_Handle handle)
{
    framework().deactivate (static_cast<PluginLayer*> (handle)->inner);
}

void cleanup (LV2_Handle handle)
{
    std::unique_ptr<PluginLayer> layer (static_cast<PluginLayer*> (handle));
    framework().cleanup (layer->inner);
}

const LV2_State_Interface* frameworkState()
{
    return static_cast<const LV2_State_Interface*> (framework().extension_data (LV2_STATE__interface));
}

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                            uint32_t flags, const LV2_Feature* const* features)
{
    return frameworkState()->save (static_cast<PluginLayer*> (handle)->inner, store, state, flags, features);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                               LV2_State_Handle state, uint32_t flags, const LV2_Feature* const* features)
{
    auto& layer = *static_cast<PluginLayer*> (handle);
    const auto status = frameworkState()->restore (layer.inner, retrieve, state, flags, features);
    if (status == LV2_STATE_SUCCESS)
        layer.adoptPortValues = true;
    return status;
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state{ saveState, restoreState };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    return framework().extension_data (uri);
}

//==================================================================================================
const LV2UI_Descriptor& frameworkUi()
{
    return *vireo_framework_lv2ui_descriptor (0);
}

struct UiLayer
{
    LV2UI_Handle inner = nullptr;
    PluginLayer* plugin = nullptr;
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    std::vector<float> lastSent; // NaN: nothing sent yet

    // Hands the host every parameter the plug-in holds at another value than the host's port.
    void sendPluginChanges()
    {
        for (size_t i = 0; i < plugin->parameters.size(); ++i)
        {
            const float value = plugin->plainValue (i);
            const float host = plugin->hostValues[i].load (std::memory_order_relaxed);
            if (plugin->near (i, value, host) || value == lastSent[i])
                continue;
            lastSent[i] = value;
            write (controller, plugin->firstParameterPort + (uint32_t) i, sizeof (float), 0, &value);
        }
    }
};

LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundle,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    // The framework's window finds its plug-in through instance access: hand it the framework's own
    // instance instead of this layer.
    PluginLayer* plugin = nullptr;
    std::vector<LV2_Feature> copies;
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
    {
        copies.push_back (**f);
        if (std::strcmp ((*f)->URI, LV2_INSTANCE_ACCESS_URI) == 0 && (*f)->data != nullptr)
        {
            plugin = static_cast<PluginLayer*> ((*f)->data);
            copies.back().data = plugin->inner;
        }
    }
    if (plugin == nullptr)
        return nullptr;

    std::vector<const LV2_Feature*> pointers;
    for (const auto& f : copies)
        pointers.push_back (&f);
    pointers.push_back (nullptr);

    auto ui = std::make_unique<UiLayer>();
    ui->inner = frameworkUi().instantiate (&frameworkUi(), pluginUri, bundle, write, controller, widget,
                                           pointers.data());
    if (ui->inner == nullptr)
        return nullptr;
    ui->plugin = plugin;
    ui->write = write;
    ui->controller = controller;
    ui->lastSent.assign (plugin->parameters.size(), std::numeric_limits<float>::quiet_NaN());
    return ui.release();
}

void cleanupUi (LV2UI_Handle handle)
{
    std::unique_ptr<UiLayer> ui (static_cast<UiLayer*> (handle));
    frameworkUi().cleanup (ui->inner);
}

void portEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (frameworkUi().port_event != nullptr)
        frameworkUi().port_event (static_cast<UiLayer*> (handle)->inner, port, size, format, buffer);
}

template <typename Interface>
const Interface* frameworkUiInterface (const char* uri)
{
    return frameworkUi().extension_data != nullptr
               ? static_cast<const Interface*> (frameworkUi().extension_data (uri))
               : nullptr;
}

int idleUi (LV2UI_Handle handle)
{
    auto& ui = *static_cast<UiLayer*> (handle);
    int result = 0;
    if (const auto* idle = frameworkUiInterface<LV2UI_Idle_Interface> (LV2_UI__idleInterface))
        result = idle->idle (ui.inner);
    if (result == 0)
        ui.sendPluginChanges();
    return result;
}

int resizeUi (LV2UI_Feature_Handle handle, int width, int height)
{
    const auto* resize = frameworkUiInterface<LV2UI_Resize> (LV2_UI__resize);
    return resize != nullptr ? resize->ui_resize (static_cast<UiLayer*> (handle)->inner, width, height) : 1;
}

uint32_t getUiOptions (LV2_Handle handle, LV2_Options_Option* options)
{
    const auto* o = frameworkUiInterface<LV2_Options_Interface> (LV2_OPTIONS__interface);
    return o != nullptr ? o->get (static_cast<UiLayer*> (handle)->inner, options)
                        : (uint32_t) LV2_OPTIONS_ERR_UNKNOWN;
}

uint32_t setUiOptions (LV2_Handle handle, const LV2_Options_Option* options)
{
    const auto* o = frameworkUiInterface<LV2_Options_Interface> (LV2_OPTIONS__interface);
    return o != nullptr ? o->set (static_cast<UiLayer*> (handle)->inner, options)
                        : (uint32_t) LV2_OPTIONS_ERR_UNKNOWN;
}

const void* uiExtensionData (const char* uri)
{
    static const LV2UI_Idle_Interface idle{ idleUi };
    static const LV2UI_Resize resize{ nullptr, resizeUi };
    static const LV2_Options_Interface options{ getUiOptions, setUiOptions };

    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;
    // The host sizes the window through ui:resize: the framework's window does not follow its parent
    // window by itself (lv2lint calls the interface deprecated; see tests/validators/run-validator.sh).
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resize;
    if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
        return &options;
    // Anything else carries no handle of ours (or is unknown): the framework's answer stands.
    return frameworkUi().extension_data != nullptr ? frameworkUi().extension_data (uri) : nullptr;
}
} // namespace

// Called by the framework's LV2 wrapper instead of createPluginFilter() (the build renames the call in
// the wrapper's source only), so the layer learns which processor the instance it created holds.
juce::AudioProcessor* vireoLv2CreatePluginFilter();
juce::AudioProcessor* vireoLv2CreatePluginFilter()
{
    auto* processor = createPluginFilter();
    lastCreatedProcessor = processor;
    return processor;
}

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;
    static const LV2_Descriptor descriptor{ framework().URI, instantiate, connectPort,  activate, run,
                                            deactivate,      cleanup,     extensionData };
    return &descriptor;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;
    static const LV2UI_Descriptor descriptor{ frameworkUi().URI, instantiateUi, cleanupUi, portEvent,
                                              uiExtensionData };
    return &descriptor;
}
