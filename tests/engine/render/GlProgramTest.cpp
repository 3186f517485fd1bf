// Every shader of the renderer checked as the desktop (GLSL 3.30 core) and the browser
// (GLSL ES 3.00, WebGL 2) build compile it, with the reference compiler (glslang-tools), so
// a body that only one dialect accepts fails here rather than in a browser.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/render/GlMeshShaders.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlQuadShaders.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

constexpr const char* kValidator = "/usr/bin/glslangValidator";

struct ShaderPair {
  const char* name;
  std::string_view vertex;
  std::string_view fragment;
};
constexpr ShaderPair kShaders[] = {
    {"mesh", shaders::kMeshVertex, shaders::kMeshFragment},
    {"sky", shaders::kSkyVertex, shaders::kSkyFragment},
    {"quad", shaders::kQuadVertex, shaders::kQuadFragment},
    {"occluder", shaders::kOccluderVertex, shaders::kOccluderFragment},
    {"layer", shaders::kOccluderVertex, shaders::kLayerFragment},
};

struct Outcome {
  int status = -1;
  std::string output;
};

// Compiles and links the two stages; the paths are the test's own temporary files.
Outcome Validate(const std::filesystem::path& vertex, const std::filesystem::path& fragment) {
  const std::string command =
      std::string(kValidator) + " -l '" + vertex.string() + "' '" + fragment.string() + "' 2>&1";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) outcome.output += buffer;
  outcome.status = pclose(pipe);
  return outcome;
}

void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

TEST(GlProgram, EveryShaderCompilesAndLinksAsDesktopGlslAndAsGlslEs) {
  ASSERT_TRUE(std::filesystem::exists(kValidator))
      << kValidator << " is missing (Debian's glslang-tools; scripts/install-deps.sh installs it)";
  test::TempDir dir;
  for (const ShaderPair& shader : kShaders) {
    for (const GlslDialect dialect : {GlslDialect::Desktop, GlslDialect::Es}) {
      const std::string label = std::string(shader.name) + (dialect == GlslDialect::Es ? "-es" : "-desktop");
      SCOPED_TRACE(label);
      const auto vertex = dir.path() / (label + ".vert");
      const auto fragment = dir.path() / (label + ".frag");
      Write(vertex, GlProgram::Source(GlslStage::Vertex, shader.vertex, dialect));
      Write(fragment, GlProgram::Source(GlslStage::Fragment, shader.fragment, dialect));
      const Outcome outcome = Validate(vertex, fragment);
      EXPECT_EQ(outcome.status, 0) << outcome.output;
    }
  }
}

}  // namespace
}  // namespace bd
