// optiportsrc: a live source of one camera through the camera API (liboptiport.so).
#pragma once

#include <gst/base/gstpushsrc.h>

G_BEGIN_DECLS

#define GST_TYPE_OPTIPORT_SRC (gst_optiport_src_get_type())
G_DECLARE_FINAL_TYPE(GstOptiportSrc, gst_optiport_src, GST, OPTIPORT_SRC, GstPushSrc)

G_END_DECLS
