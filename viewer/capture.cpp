// Screen capture of the GL window into a TGA file.
#include "viewer/capture.h"

#include "foundation/file_table.h"
#include "foundation/last_error.h"
#include "viewer/frame.h"
#include "viewer/view_state.h"
#include "viewer/window.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

// TGA header and image ID sizes.
static const int TGA_HEADER_SIZE = 18;
static const int TGA_ID_SIZE = 255;
// The identification comment written into every capture (83 characters).
static const char *const CAPTURE_ID_TEXT =
    "Druvex 3D model viewer: screen capture of the GL window, 128 x 128 pixels, 24 bits.";

static int smallest(int a, int b, int c);

int capture_read_frame(ViewState *view, Viewer *viewer, unsigned char *bgr)
{
    memset(bgr, 0, CAPTURE_PIXEL_BYTES);
    if (view == nullptr || view->gl_window == 0) {
        err_set("no GL window");
        return 0;
    }
    if (!win_alive(view->gl_window)) {
        err_set("the GL window is gone");
        return 0;
    }
    // The front buffer cannot be read back reliably, so the frame is drawn again
    // into the back buffer and read there before any swap.
    win_make_current(view->gl_window);
    win_hold_swaps(1);
    view_draw_frame(view, viewer);
    win_hold_swaps(0);
    if (win_current_hwnd() != view->gl_window) {
        err_set("the GL window cannot be drawn");
        return 0;
    }

    // Only what was drawn is read: the viewport within the drawing size and the window.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    int window_w = 0, window_h = 0;
    win_get_geometry(view->gl_window, nullptr, nullptr, &window_w, &window_h);
    int w = smallest(viewport[2], smallest(view->window_w, window_w, CAPTURE_SIZE) - viewport[0], CAPTURE_SIZE);
    int h = smallest(viewport[3], smallest(view->window_h, window_h, CAPTURE_SIZE) - viewport[1], CAPTURE_SIZE);
    if (w > 0 && h > 0) {
        std::vector<unsigned char> rgb((size_t)w * (size_t)h * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(viewport[0], viewport[1], w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                const unsigned char *from = &rgb[((size_t)y * (size_t)w + (size_t)x) * 3];
                unsigned char *to = &bgr[((size_t)y * CAPTURE_SIZE + (size_t)x) * 3];
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
        }
    }
    return 1;
}

int capture_screen_tga(ViewState *view, Viewer *viewer, const char *path, int width, int height)
{
    if (path == nullptr) return 0;
    std::vector<unsigned char> file((size_t)(TGA_HEADER_SIZE + TGA_ID_SIZE + CAPTURE_PIXEL_BYTES), 0);
    unsigned char *header = file.data();
    header[0] = TGA_ID_SIZE;
    header[1] = 0;   // no colour map
    header[2] = 2;   // uncompressed true colour
    header[12] = CAPTURE_SIZE & 0xff;
    header[13] = (CAPTURE_SIZE >> 8) & 0xff;
    header[14] = CAPTURE_SIZE & 0xff;
    header[15] = (CAPTURE_SIZE >> 8) & 0xff;
    header[16] = 24;
    header[17] = 0;  // origin at the bottom left
    char id[TGA_ID_SIZE + 1];
    memset(id, 0, sizeof id);
    snprintf(id, sizeof id, "%s", CAPTURE_ID_TEXT);
    memcpy(header + TGA_HEADER_SIZE, id, TGA_ID_SIZE);
    if (!capture_read_frame(view, viewer, header + TGA_HEADER_SIZE + TGA_ID_SIZE)) return 0;
    return file_write_all(path, file.data(), file.size());
}

static int smallest(int a, int b, int c)
{
    int m = a < b ? a : b;
    return m < c ? m : c;
}
