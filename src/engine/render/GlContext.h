#pragma once

namespace bd {

// What a window needs to know of the GL context it made, without GL's headers.

/// The current context's version as major * 10 + minor (33 for OpenGL 3.3).
int GlContextVersion();
/// Waits until every GL command issued so far has been carried out.
void GlFinish();

}  // namespace bd
