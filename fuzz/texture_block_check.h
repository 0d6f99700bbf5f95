// What the texture fuzz targets check of the textures found: no control
// byte in the lines printed about them, at most the number shown, each
// with as many indices as its size, a line that says why when there are
// none, a block that lies within the size it says it takes (the canvas is
// exactly that size, so a pixel drawn outside it is caught by the sanitizers),
// and, laid out with the preview's other parts, a block inside the canvas and
// clear of the palettes and the plot.
#pragma once

#include "preview/world_textures.h"

namespace lumafix::fuzz {

void CheckTextureBlock(const WorldTextures& found);

}  // namespace lumafix::fuzz
