// Where and how large the emulated screen appears in the window, and its nearest-neighbour
// scaling into 32-bit window pixels.
#pragma once

#include <cstdint>

#include "platform/graph.h"

namespace platform::sdl {

struct Rect {
    int X = 0, Y = 0, W = 0, H = 0;
};

// Height of the picture at scale 1. The 350- and 348-line modes had tall pixels that filled a
// 4:3 monitor, so they are shown 3/4 of their width high; the other modes have square pixels.
int ShownHeight(int width, int height);

// The largest whole scale (at least 1) at which the picture fits the area.
int FittingScale(int width, int height, int areaWidth, int areaHeight);

// The picture's place in a window: the largest whole scale that fits, centred with black bars
// around it; a window too small for scale 1 gets the picture shrunk to fit, aspect kept.
Rect PictureRect(int width, int height, int windowWidth, int windowHeight);

// The picture's place in a window with --scale=fit, as the page fits it: as large as the window
// allows with the aspect kept, or the largest whole scale where that fills nine tenths of it
// (every pixel the same size), centred.
Rect FitPictureRect(int width, int height, int windowWidth, int windowHeight);

// Whether the picture is smaller than the framebuffer in either direction.
bool Shrunk(int width, int height, Rect picture);

// Draws the framebuffer into the picture rectangle of a 32-bit surface (pitch in pixels),
// each window pixel taking the colour of the nearest framebuffer pixel; a shrunk picture
// blends the framebuffer pixels each window pixel covers. With smooth, a picture that is not a
// whole multiple of the framebuffer in both directions is drawn "sharp bilinear": as if scaled
// up by the whole factor above it and smoothed down from there, so that every pixel keeps its
// size and only its edges blend. colours maps colour indices to surface pixel values (8 bits a
// channel). Only the window pixels inside part are drawn.
void ScaleFrame(const Framebuffer& frame, const uint32_t (&colours)[256], uint32_t* pixels,
                int pitch, Rect picture, Rect part, bool smooth = false);
void ScaleFrame(const Framebuffer& frame, const uint32_t (&colours)[256], uint32_t* pixels,
                int pitch, Rect picture);

// The window pixels of the picture that show the framebuffer pixels of area (drawn smooth or
// not, as ScaleFrame).
Rect WindowArea(Rect area, int width, int height, Rect picture, bool smooth = false);

}  // namespace platform::sdl
