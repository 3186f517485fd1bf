// Build step: bakes the game font's start glyphs into the atlas file the game loads beside it,
// so that no start of the game spends its first frame baking them.
//   beltdrop_fontbake FONT.ttf ATLAS

#include <cstdio>

#include "engine/render/GlFont.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: beltdrop_fontbake FONT.ttf ATLAS\n");
    return 2;
  }
  if (auto baked = bd::GlFont::BakeAtlasFile(argv[1], argv[2]); !baked) {
    std::fprintf(stderr, "beltdrop_fontbake: %s\n", baked.error().c_str());
    return 1;
  }
  return 0;
}
