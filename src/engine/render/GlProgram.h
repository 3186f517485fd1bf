#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include <epoxy/gl.h>

namespace bd {

/// A linked GL shader program (vertex + fragment). Owns the GL name; move-only. Needs the
/// GL context current while it is built, used and destroyed.
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(GlProgram&& other) noexcept : program(std::exchange(other.program, 0)) {}
  GlProgram& operator=(GlProgram&& other) noexcept;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Compiles and links GLSL 3.30 sources; the error is the compiler's or linker's log.
  static std::expected<GlProgram, std::string> Build(std::string_view name, std::string_view vertexSource,
                                                     std::string_view fragmentSource);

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
