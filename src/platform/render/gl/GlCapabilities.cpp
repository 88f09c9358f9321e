/*
 * Asks libepoxy about the current context, so one must be current before query() is called.
 */
#include "platform/render/gl/GlCapabilities.h"

#include <epoxy/gl.h>

namespace rcsim::platform {

GlCapabilities GlCapabilities::query() {
    GlCapabilities caps;
    caps.version = epoxy_gl_version();
    caps.s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    return caps;
}

}  // namespace rcsim::platform
