// The printed page: paper, fitting of the picture and the one-page PDF.
#include "print/print_page.h"

#include "foundation/last_error.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <paper.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The PDF's title metadata; print.cpp also passes it to queue_submit.
const char PAGE_TITLE[] = "Brevomark document";

// Hundredths of a millimetre in an inch, and PDF points in an inch.
static const double HMM_PER_INCH = 2540.0;
// Together with HMM_PER_INCH, this converts hundredths of millimetres to points by multiplying by
// 72 / 2540. For example, a width of 21590 becomes 612 points.
static const double POINTS_PER_INCH = 72.0;
// The paper of a system that names none.
static const char FALLBACK_PAPER[] = "Letter";

static cairo_status_t append_bytes(void *closure, const unsigned char *data, unsigned int length);
static void fill_picture(cairo_surface_t *picture, const unsigned char *rgb, int src_w, int src_h);

// The name is tried as a PPD name, then a PWG name, then a legacy name, and the first match wins.
// The size is kept in hundredths of millimetres. The margins are left at zero by the PrintPage{}
// reset.
int page_paper(const char *name, PrintPage *out)
{
    if (name == nullptr || out == nullptr) {
        err_set("no paper named");
        return 0;
    }
    pwg_media_t *media = pwgMediaForPPD(name);
    if (media == nullptr) media = pwgMediaForPWG(name);
    if (media == nullptr) media = pwgMediaForLegacy(name);
    if (media == nullptr || media->width <= 0 || media->length <= 0) {
        err_setf("unknown paper %s", name);
        return 0;
    }
    *out = PrintPage{};
    // snprintf truncates to the buffer and always terminates it. A media entry without a PWG name
    // leaves the field empty.
    snprintf(out->media, sizeof out->media, "%s", media->pwg ? media->pwg : "");
    out->width = media->width;
    out->length = media->length;
    out->dpi = PAGE_DEFAULT_DPI;
    return 1;
}

// libpaper gives the system paper's size in points. This converts it to hundredths of millimetres:
// 612 x 792 points becomes 21590 x 27940. With no paper name or no positive size, it uses
// FALLBACK_PAPER through page_paper.
int page_system_paper(PrintPage *out)
{
    if (out == nullptr) return 0;
    paperinit();
    char *name = systempapername();
    const struct paper *paper = name != nullptr && name[0] != '\0' ? paperinfo(name) : nullptr;
    double width = paper != nullptr ? paperpswidth(paper) : 0.0;
    double length = paper != nullptr ? paperpsheight(paper) : 0.0;
    // By this point width and length have been copied out of paper, so the libpaper state can be
    // released by paperdone right after.
    free(name);
    paperdone();
    if (!(width > 0.0 && length > 0.0)) return page_paper(FALLBACK_PAPER, out);
    *out = PrintPage{};
    out->width = (int)std::lround(width * HMM_PER_INCH / POINTS_PER_INCH);
    out->length = (int)std::lround(length * HMM_PER_INCH / POINTS_PER_INCH);
    // Looks up a PWG name for the exact size; with no match the media name stays empty.
    pwg_media_t *media = pwgMediaForSize(out->width, out->length);
    snprintf(out->media, sizeof out->media, "%s", media != nullptr && media->pwg != nullptr ? media->pwg : "");
    out->dpi = PAGE_DEFAULT_DPI;
    return 1;
}

// Gives the printable area in printer pixels, truncated down. Letter with no margins at 300 dpi
// gives 21590 * 300 / 2540 = 2550 by 27940 * 300 / 2540 = 3300. Both outputs are zeroed first, so
// a failure leaves them at 0.
int page_pixels(const PrintPage *page, int *width, int *height)
{
    if (width) *width = 0;
    if (height) *height = 0;
    if (page == nullptr || page->dpi <= 0) return 0;
    // The product is taken in long long so that large sizes at high resolutions do not overflow
    // int.
    long long w = (long long)(page->width - page->left - page->right) * page->dpi / 2540;
    long long h = (long long)(page->length - page->top - page->bottom) * page->dpi / 2540;
    // Fails when the margins leave no area or a side is too large for int.
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return 0;
    if (width) *width = (int)w;
    if (height) *height = (int)h;
    return 1;
}

// The aspect ratio is a float and each product is cut toward zero to whole
// printer pixels, so the picture never reaches past the printable area.
int page_fit(int window_w, int window_h, int page_w, int page_h, PageRect *out)
{
    if (out == nullptr) return 0;
    *out = PageRect{0, 0, 0, 0};
    // Any non-positive size returns 0 with out already zeroed.
    if (window_w <= 0 || window_h <= 0 || page_w <= 0 || page_h <= 0) return 0;
    float a = (float)window_h / (float)window_w;
    // Fits the width first. An 800 x 600 window on a 2550 x 3300 page gives h = 1912, so 2550 x
    // 1912. A 600 x 1000 window gives h = 4250, which is more than 3300, so the height is fitted
    // instead: (int)(3300 * 0.6) = 1980, giving 1980 x 3300. The rectangle always starts at the
    // area's corner, not centred.
    int h = (int)((float)page_w * a);
    if (h > page_h) {
        float b = (float)window_w / (float)window_h;
        *out = PageRect{0, 0, (int)((float)page_h * b), page_h};
    } else {
        *out = PageRect{0, 0, page_w, h};
    }
    return 1;
}

int page_make_pdf(const PrintPage *page, const unsigned char *rgb, int src_w, int src_h, const PageRect *dest,
                  std::vector<unsigned char> *pdf)
{
    if (pdf == nullptr) return 0;
    // Cleared before any check, so every failing return leaves pdf empty.
    pdf->clear();
    if (page == nullptr || page->dpi <= 0 || page->width <= 0 || page->length <= 0 || rgb == nullptr ||
        src_w <= 0 || src_h <= 0 || dest == nullptr || dest->w <= 0 || dest->h <= 0) {
        err_set("no picture to print");
        return 0;
    }
    double to_points = POINTS_PER_INCH / HMM_PER_INCH;
    cairo_surface_t *surface =
        cairo_pdf_surface_create_for_stream(append_bytes, pdf, page->width * to_points, page->length * to_points);
    // Both surfaces are created before any check; cairo reports failures through their status.
    // Both are destroyed below on every path.
    cairo_surface_t *picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, src_w, src_h);
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(picture);
    if (status == CAIRO_STATUS_SUCCESS) {
        fill_picture(picture, rgb, src_w, src_h);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, PAGE_TITLE);
        cairo_t *cr = cairo_create(surface);
        // From the printable area's corner, in printer pixels, then in picture pixels.
        cairo_translate(cr, page->left * to_points, page->top * to_points);
        cairo_scale(cr, POINTS_PER_INCH / page->dpi, POINTS_PER_INCH / page->dpi);
        cairo_translate(cr, dest->x, dest->y);
        // Stretches the source to the fitted rectangle. For example, 798 x 598 source pixels drawn
        // into 2550 x 1912 printer pixels scale by about 3.2.
        cairo_scale(cr, (double)dest->w / src_w, (double)dest->h / src_h);
        cairo_set_source_surface(cr, picture, 0.0, 0.0);
        // Nearest filtering keeps each source pixel a sharp block when it is scaled up, not
        // blended with its neighbours.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr, 0.0, 0.0, src_w, src_h);
        cairo_fill(cr);
        cairo_show_page(cr);
        status = cairo_status(cr);
        cairo_destroy(cr);
        // Finishing writes the rest of the document into pdf through append_bytes. It has to
        // happen before the surface is destroyed. The status read after it reports any error in
        // writing.
        cairo_surface_finish(surface);
        if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(picture);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        // Partial bytes from a failed document are discarded.
        pdf->clear();
        err_setf("the page could not be made: %s", cairo_status_to_string(status));
        return 0;
    }
    return 1;
}

// cairo's write function: appends the bytes to the vector given as closure.
static cairo_status_t append_bytes(void *closure, const unsigned char *data, unsigned int length)
{
    std::vector<unsigned char> *out = static_cast<std::vector<unsigned char> *>(closure);
    // The closure is the vector given when the PDF surface was made. Appending always reports
    // success to cairo.
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Copies packed RGB rows into a cairo RGB24 image surface.
static void fill_picture(cairo_surface_t *picture, const unsigned char *rgb, int src_w, int src_h)
{
    // The flush before writing into the data directly, and mark_dirty afterwards, keep cairo's
    // view of the pixels in step with what is written here.
    cairo_surface_flush(picture);
    unsigned char *data = cairo_image_surface_get_data(picture);
    int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < src_h; y++) {
        // Rows of the surface are stride bytes apart, which can be more than src_w * 4. Source
        // rows are packed at 3 bytes per pixel, top row first.
        uint32_t *row = reinterpret_cast<uint32_t *>(data + (size_t)y * (size_t)stride);
        const unsigned char *from = rgb + (size_t)y * (size_t)src_w * 3;
        for (int x = 0; x < src_w; x++, from += 3) {
            // RGB24 stores each pixel as a native 32-bit word: red in bits 16 to 23, green in 8 to
            // 15, blue in 0 to 7, with the top byte unused.
            row[x] = ((uint32_t)from[0] << 16) | ((uint32_t)from[1] << 8) | (uint32_t)from[2];
        }
    }
    cairo_surface_mark_dirty(picture);
}
