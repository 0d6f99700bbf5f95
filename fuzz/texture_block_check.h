// What the texture fuzz targets check of the textures found: at most the
// number shown, each with as many indices as its size, a line that says
// why when there are none, and a block that lies within the size it says
// it takes (the canvas is exactly that size, so a pixel drawn outside it
// is caught by the sanitizers).
#pragma once

#include "preview/world_textures.h"

namespace lumafix::fuzz {

void CheckTextureBlock(const WorldTextures& found);

}  // namespace lumafix::fuzz
