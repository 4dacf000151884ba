#pragma once
// Screen capture: the lower-left 128 x 128 pixels of the GL window's viewport
// as an uncompressed 24-bit TGA image.

struct ViewState;
struct Viewer;

// Side of the captured picture in pixels.
const int CAPTURE_SIZE = 128;
// Bytes of the captured picture: CAPTURE_SIZE rows of CAPTURE_SIZE blue, green, red pixels.
const int CAPTURE_PIXEL_BYTES = CAPTURE_SIZE * CAPTURE_SIZE * 3;

// Draws the frame again and reads the lower-left 128 x 128 pixels of the viewport
// into bgr (CAPTURE_PIXEL_BYTES), bottom row first; pixels outside the viewport or
// the drawing size are black. 1 when the GL window was read; 0 without a live GL
// window, bgr all black and the reason as the last-error text.
int capture_read_frame(ViewState *view, Viewer *viewer, unsigned char *bgr);
// Writes the captured picture to path as a TGA file, replacing it whole or not at all.
// The width and height asked for do not change the picture's size. 1 when the file was
// written; 0 with the reason as the last-error text (no GL window to read, or the
// system's), an old file left whole and no file made.
int capture_screen_tga(ViewState *view, Viewer *viewer, const char *path, int width, int height);
