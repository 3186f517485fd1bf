/*
 * Compiles shader bodies into linked programs and owns their GL names. Build puts a prelude before
 * each body, compiles both stages and links them; a failure at one step returns the driver's log
 * and frees the shaders or program made so far. Only the linked program is kept, and it moves from
 * owner to owner without being copied.
 */
#include "engine/render/GlProgram.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "engine/render/GlDataTexture.h"

namespace bd {
namespace {

constexpr std::string_view kDesktopVersion = "#version 330 core\n";
// ES has no default float precision in fragment shaders, and uniforms both stages declare
// must agree on theirs: everything highp. Data textures hold full floats, so their samplers too.
constexpr std::string_view kEsVersion =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n";

static_assert(GlDataTexture::kWidth == 1024, "FetchTexel below splits indices for rows of 1024 texels");
// Texel 2500 lies in column 2500 & 1023 = 452 of row 2500 >> 10 = 2, as 2 × 1024 + 452 = 2500.
constexpr std::string_view kFetchTexel =
    "vec4 FetchTexel(sampler2D data, int i) { return texelFetch(data, ivec2(i & 1023, i >> 10), 0); }\n";

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the terminating zero and is 0 when there is no log; keeping at
  // least one zero byte makes log.data() a valid empty string then.
  std::vector<char> log(static_cast<size_t>(std::max(length, 1)), '\0');
  if (isProgram)
    glGetProgramInfoLog(object, length, nullptr, log.data());
  else
    glGetShaderInfoLog(object, length, nullptr, log.data());
  return std::string(log.data());
}

std::expected<GLuint, std::string> Compile(GLenum stage, std::string_view source) {
  GLuint shader = glCreateShader(stage);
  const GLchar* text = source.data();
  // The explicit length lets the source be a string_view, which need not end in a zero.
  const auto length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::string log = InfoLog(shader, false);
    glDeleteShader(shader);
    return std::unexpected(std::move(log));
  }
  return shader;
}

}  // namespace

GlProgram::~GlProgram() {
  if (program != 0) glDeleteProgram(program);
}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
  if (this != &other) {
    if (program != 0) glDeleteProgram(program);
    // Leaving 0 behind keeps the destructor of the moved-from object from deleting the program.
    program = std::exchange(other.program, 0);
  }
  return *this;
}

std::string GlProgram::Source(GlslStage stage, std::string_view body, GlslDialect dialect) {
  // #version has to come before any other statement in the text, so the helper and the body can
  // only follow it.
  std::string text(dialect == GlslDialect::Es ? kEsVersion : kDesktopVersion);
  if (stage == GlslStage::Vertex) text += kFetchTexel;
  text += body;
  return text;
}

std::expected<GlProgram, std::string> GlProgram::Build(std::string_view name, std::string_view vertexBody,
                                                       std::string_view fragmentBody) {
  auto vertex = Compile(GL_VERTEX_SHADER, Source(GlslStage::Vertex, vertexBody));
  if (!vertex) return std::unexpected(fmt::format("{} vertex shader: {}", name, vertex.error()));
  auto fragment = Compile(GL_FRAGMENT_SHADER, Source(GlslStage::Fragment, fragmentBody));
  if (!fragment) {
    glDeleteShader(*vertex);
    return std::unexpected(fmt::format("{} fragment shader: {}", name, fragment.error()));
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, *vertex);
  glAttachShader(program, *fragment);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it along with the program.
  glDeleteShader(*vertex);
  glDeleteShader(*fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    // The log belongs to the program, so it has to be read before the program is deleted.
    std::string log = InfoLog(program, true);
    glDeleteProgram(program);
    return std::unexpected(fmt::format("{} link: {}", name, log));
  }
  return GlProgram(program);
}

}  // namespace bd
