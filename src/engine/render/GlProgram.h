#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "engine/render/GlApi.h"

namespace bd {

/// The shading language a program is compiled as: GLSL 3.30 core on the desktop, GLSL ES 3.00
/// (WebGL 2) in the browser build.
enum class GlslDialect { Desktop, Es };

/// A shader stage, for `GlProgram::Source`.
enum class GlslStage { Vertex, Fragment };

/// A linked GL shader program (vertex + fragment). Owns the GL name; move-only. Needs the
/// GL context current while it is built, used and destroyed.
///
/// Shader bodies carry no `#version` line: `Build` puts the build's prelude before them (the
/// version, highp precision for floats, ints and samplers, and in vertex shaders
/// `vec4 FetchTexel(sampler2D data, int i)`, texel i of a `GlDataTexture`). Bodies keep to what
/// both dialects accept (no implicit int-to-float conversions, no buffer textures).
class GlProgram {
 public:
#if defined(BELTDROP_GLES)
  static constexpr GlslDialect kDialect = GlslDialect::Es;
#else
  static constexpr GlslDialect kDialect = GlslDialect::Desktop;
#endif

  GlProgram() = default;
  ~GlProgram();
  GlProgram(GlProgram&& other) noexcept : program(std::exchange(other.program, 0)) {}
  GlProgram& operator=(GlProgram&& other) noexcept;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// The whole text compiled for `body` as `stage` in `dialect`: the prelude, then the body.
  static std::string Source(GlslStage stage, std::string_view body, GlslDialect dialect = kDialect);
  /// Compiles and links the bodies in this build's dialect; the error is the compiler's or
  /// linker's log, prefixed with `name` and the stage.
  static std::expected<GlProgram, std::string> Build(std::string_view name, std::string_view vertexBody,
                                                     std::string_view fragmentBody);

  /// Makes the program current.
  void Use() const { glUseProgram(program); }
  /// The location of uniform `name`, or -1 when the program has none by that name.
  GLint Uniform(const char* name) const { return glGetUniformLocation(program, name); }
  GLuint Id() const { return program; }

 private:
  explicit GlProgram(GLuint program) : program(program) {}
  GLuint program = 0;
};

}  // namespace bd
