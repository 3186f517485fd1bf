#include "engine/render/GlContext.h"

#include <epoxy/gl.h>

namespace bd {

int GlContextVersion() { return epoxy_gl_version(); }

void GlFinish() { glFinish(); }

}  // namespace bd
