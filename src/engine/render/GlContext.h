#pragma once

namespace bd {

// What a window needs to know of the GL context it made, without GL's headers.

/// The current context's version as major * 10 + minor (33 for OpenGL 3.3).
int GlContextVersion();
/// The version the renderer needs, in the same form: 33 (OpenGL 3.3 core) on the desktop,
/// 30 (OpenGL ES 3.0, what WebGL 2 is) in the browser build.
int GlVersionNeeded();
/// Whether the renderer is built for OpenGL ES (the browser) rather than desktop OpenGL.
bool GlIsEs();
/// "OpenGL" or "OpenGL ES", for messages.
const char* GlApiName();
/// Waits until every GL command issued so far has been carried out.
void GlFinish();

}  // namespace bd
