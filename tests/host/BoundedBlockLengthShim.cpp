// Loaded into Debian's lv2file (LD_PRELOAD) by the LV2 hosting test. lv2file runs a plug-in in
// blocks no longer than the maximum it announces through the options feature, but it does not list
// the "bounded block length" feature that says so, and the framework's LV2 wrapper refuses to start
// without it. This adds that one feature to the list lv2file passes when it instantiates a plug-in;
// nothing else about the host changes.
#include <dlfcn.h>

#include <vector>

namespace
{
// The layout of LV2's LV2_Feature.
struct Feature
{
    const char* uri;
    void* data;
};

Feature boundedBlockLength{ "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength", nullptr };
} // namespace

extern "C" __attribute__ ((visibility ("default"))) void*
lilv_plugin_instantiate (const void* plugin, double sampleRate, const Feature* const* features)
{
    using Instantiate = void* (*) (const void*, double, const Feature* const*);
    static const auto real = reinterpret_cast<Instantiate> (dlsym (RTLD_NEXT, "lilv_plugin_instantiate"));
    if (real == nullptr)
        return nullptr;

    std::vector<const Feature*> all;
    for (auto* f = features; f != nullptr && *f != nullptr; ++f)
        all.push_back (*f);
    all.push_back (&boundedBlockLength);
    all.push_back (nullptr);
    return real (plugin, sampleRate, all.data());
}
