// The CLAP's entry: the JUCE extension's own (built under another name), with Bypass flagged as
// the plug-in's bypass parameter, which the extension does not do. A host then maps its own
// bypass button onto Bypass (crossfaded, and level-matched with Level Match), as VST3 hosts do.
#include "parameters/Parameters.h"

#include <clap/clap.h>
#include <clap-juce-extensions/clap-juce-extensions.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstring>

extern "C" const clap_plugin_entry olma_clap_framework_entry;

namespace
{
// Every instance the extension makes shares these: its plug-ins' functions are the same for all.
std::atomic<const void* (*) (const clap_plugin*, const char*)> frameworkGetExtension { nullptr };
std::atomic<const clap_plugin_params*> frameworkParams { nullptr };

bool isBypass (const clap_param_info& info)
{
    const auto* variant = static_cast<const JUCEParameterVariant*> (info.cookie);
    return variant != nullptr && variant->rangedParameter != nullptr && variant->rangedParameter->getParameterID() == parameterIds::bypass;
}

bool paramInfo (const clap_plugin* plugin, uint32_t index, clap_param_info* info)
{
    const auto* params = frameworkParams.load();
    if (params == nullptr || ! params->get_info (plugin, index, info))
        return false;
    if (isBypass (*info))
        info->flags |= CLAP_PARAM_IS_BYPASS;
    return true;
}

uint32_t paramCount (const clap_plugin* p) { return frameworkParams.load()->count (p); }
bool paramValue (const clap_plugin* p, clap_id id, double* v) { return frameworkParams.load()->get_value (p, id, v); }
bool valueToText (const clap_plugin* p, clap_id id, double v, char* text, uint32_t size)
{
    return frameworkParams.load()->value_to_text (p, id, v, text, size);
}
bool textToValue (const clap_plugin* p, clap_id id, const char* text, double* v)
{
    return frameworkParams.load()->text_to_value (p, id, text, v);
}
void flush (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out)
{
    frameworkParams.load()->flush (p, in, out);
}

const clap_plugin_params params { paramCount, paramInfo, paramValue, valueToText, textToValue, flush };

const void* getExtension (const clap_plugin* plugin, const char* id)
{
    const auto* extension = frameworkGetExtension.load() (plugin, id);
    if (extension == nullptr || std::strcmp (id, CLAP_EXT_PARAMS) != 0)
        return extension;
    frameworkParams = static_cast<const clap_plugin_params*> (extension);
    return &params;
}

const clap_plugin_factory* frameworkFactory()
{
    return static_cast<const clap_plugin_factory*> (olma_clap_framework_entry.get_factory (CLAP_PLUGIN_FACTORY_ID));
}

uint32_t pluginCount (const clap_plugin_factory*) { return frameworkFactory()->get_plugin_count (frameworkFactory()); }
const clap_plugin_descriptor* descriptor (const clap_plugin_factory*, uint32_t index)
{
    return frameworkFactory()->get_plugin_descriptor (frameworkFactory(), index);
}

const clap_plugin* createPlugin (const clap_plugin_factory*, const clap_host* host, const char* pluginId)
{
    const auto* plugin = frameworkFactory()->create_plugin (frameworkFactory(), host, pluginId);
    if (plugin == nullptr)
        return nullptr;
    // The extension's plug-in keeps its function table in an object of its own, not a constant.
    auto* table = const_cast<clap_plugin*> (plugin);
    frameworkGetExtension = table->get_extension;
    table->get_extension = getExtension;
    return plugin;
}

const clap_plugin_factory factory { pluginCount, descriptor, createPlugin };

bool init (const char* path) { return olma_clap_framework_entry.init (path); }
void deinit() { olma_clap_framework_entry.deinit(); }
const void* getFactory (const char* id)
{
    return std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : olma_clap_framework_entry.get_factory (id);
}
} // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry { CLAP_VERSION, init, deinit, getFactory };
