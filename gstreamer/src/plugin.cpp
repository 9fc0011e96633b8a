// The optiport GStreamer plugin: one element, optiportsrc.
#include <gst/gst.h>

#include "gstoptiportsrc.h"

// GStreamer calls this when the plugin loads; rank none keeps optiportsrc out of automatic element
// selection.
static gboolean plugin_init(GstPlugin* plugin) {
    return gst_element_register(plugin, "optiportsrc", GST_RANK_NONE, GST_TYPE_OPTIPORT_SRC);
}

// GST_PLUGIN_DEFINE reads PACKAGE as the plugin's package name.
#define PACKAGE "camerastack"

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, optiport,
                  "Industrial cameras through the Optiport camera API", plugin_init, "0.1", "Proprietary",
                  "camerastack", "https://example.invalid/camerastack")
