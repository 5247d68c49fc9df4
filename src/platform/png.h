// PNG snapshots of the framebuffer, written as indexed images in the display's palette.
#pragma once

#include <string>

#include "platform/graph.h"

namespace platform {

bool SavePng(const Framebuffer& framebuffer, const std::string& path);
// Reads a PNG written by SavePng back into colour indices; false if it cannot.
bool LoadPng(const std::string& path, Framebuffer& framebuffer);

}  // namespace platform
