// The PNG writer's code, compiled once here.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
