#include "MediaFrameworkWarmUp.h"

#ifdef KORVEL_HAVE_GSTREAMER
#include <gst/gst.h>
#endif

namespace MediaFrameworkWarmUp {

#ifdef KORVEL_HAVE_GSTREAMER

namespace {

// The GStreamer plugins a first file of the program's input types (AVI,
// MPEG, MP4, WMV/ASF, MOV, VOB) loads on its way to the first picture:
// finding the type, the playback bin, the demuxers, parsers and decoders,
// and the conversions before the outputs. A name not installed is skipped.
constexpr const char *PluginNames[] = {
    "coreelements",
    "typefindfunctions",
    "playback",
    "autodetect",
    "audioconvert",
    "audioresample",
    "volume",
    "videoconvertscale",
    "isomp4",
    "avi",
    "asf",
    "mpegpsdemux",
    "mpegtsdemux",
    "audioparsers",
    "videoparsersbad",
    "libav",
};

void loadPlugin(const char *name)
{
    if (GstPlugin *plugin = gst_plugin_load_by_name(name))
        gst_object_unref(plugin);
}

} // namespace

void LoadDecoders()
{
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return;
    for (const char *name : PluginNames)
        loadPlugin(name);
    // The automatic sound output tries every audio sink in turn when a file
    // first plays: their libraries only, which opens no device.
    GList *sinks = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_SINK | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
    for (GList *sink = sinks; sink; sink = sink->next) {
        if (GstPluginFeature *loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(sink->data)))
            gst_object_unref(loaded);
    }
    gst_plugin_feature_list_free(sinks);
}

#else

void LoadDecoders() {}

#endif

} // namespace MediaFrameworkWarmUp
