// The printers through CUPS: destinations, their pages and the print job.
#include "print/print_queue.h"

#include "foundation/last_error.h"
#include "print/print_page.h"

#include <cstdio>
#include <cstring>

// The paper word that stands for the destination's own default media.
static const char PAPER_DEFAULT[] = "default";

static int resolution_of(const PrintQueue *queue);
static int unlisted_page(const PrintQueue *queue, const char *paper, PrintPage *out);
static void fail_with_cups(const char *what, const char *name);

// Succeeds whenever queue is given: a lookup that finds nothing leaves count 0, and a negative
// count from CUPS is held at 0, so loops over dests run zero times. The struct is reset first, so
// an earlier list is released with queue_clear before listing again.
int queue_list(PrintQueue *queue)
{
    if (queue == nullptr) return 0;
    *queue = PrintQueue{};
    cups_dest_t *dests = nullptr;
    int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    queue->dests = dests;
    queue->count = count > 0 ? count : 0;
    return 1;
}

void queue_names(const PrintQueue *queue, std::vector<std::string> *names, std::string *default_name)
{
    if (names) names->clear();
    if (default_name) default_name->clear();
    if (queue == nullptr) return;
    for (int i = 0; i < queue->count; i++) {
        const cups_dest_t *dest = &queue->dests[i];
        std::string name = dest->name ? dest->name : "";
        // Names take the form "name/instance", the form queue_choose splits on the first slash;
        // for example, destination office with instance duplex becomes "office/duplex".
        if (dest->instance) name += std::string("/") + dest->instance;
        // default_name stays empty when no destination is marked default.
        if (dest->is_default && default_name) *default_name = name;
        if (names) names->push_back(name);
    }
}

int queue_choose(PrintQueue *queue, const char *name)
{
    if (queue == nullptr || name == nullptr) return 0;
    // Both fields are cleared before the lookup, so a failed choose leaves no printer chosen, and
    // queue_page and queue_submit then refuse with "no printer chosen".
    if (queue->info) cupsFreeDestInfo(queue->info);
    queue->info = nullptr;
    queue->dest = nullptr;
    std::string base = name;
    std::string instance;
    // "office/duplex" splits into base "office" and instance "duplex"; without a slash the
    // instance is empty and is passed as null, which picks the plain destination.
    size_t slash = base.find('/');
    if (slash != std::string::npos) {
        instance = base.substr(slash + 1);
        base.erase(slash);
    }
    cups_dest_t *dest = cupsGetDest(base.c_str(), instance.empty() ? nullptr : instance.c_str(), queue->count,
                                    queue->dests);
    if (dest == nullptr) {
        err_setf("no printer named %s", name);
        return 0;
    }
    // info holds the media lists and defaults that queue_page, resolution_of and queue_submit
    // read.
    queue->info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (queue->info == nullptr) {
        fail_with_cups("does not answer", name);
        return 0;
    }
    // dest is set only once info has been fetched, so a non-null dest always comes with a non-null
    // info.
    queue->dest = dest;
    return 1;
}

int queue_page(const PrintQueue *queue, const char *paper, PrintPage *out)
{
    if (queue == nullptr || queue->dest == nullptr || queue->info == nullptr || paper == nullptr || out == nullptr) {
        err_set("no printer chosen");
        return 0;
    }
    // A destination that lists no media at all takes its page from the system paper tables
    // instead.
    if (cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, queue->dest, queue->info, CUPS_MEDIA_FLAGS_DEFAULT) <= 0) {
        return unlisted_page(queue, paper, out);
    }
    cups_size_t size;
    memset(&size, 0, sizeof size);
    const char *media = "";
    int found = 0;
    // For "default", media stays "", so out->media is empty and queue_submit sends no media
    // option, which leaves the choice to the destination.
    if (strcmp(paper, PAPER_DEFAULT) == 0) {
        found = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, queue->dest, queue->info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
    } else {
        // The paper word is tried as a PPD name, then a PWG name, then a legacy name; the PWG name
        // found is what is looked up here and later sent as the media option.
        pwg_media_t *named = pwgMediaForPPD(paper);
        if (named == nullptr) named = pwgMediaForPWG(paper);
        if (named == nullptr) named = pwgMediaForLegacy(paper);
        if (named != nullptr && named->pwg != nullptr) {
            media = named->pwg;
            found = cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, queue->dest, queue->info, media,
                                           CUPS_MEDIA_FLAGS_DEFAULT, &size);
        }
    }
    // A size found with a zero width or length counts as no paper.
    if (!found || size.width <= 0 || size.length <= 0) {
        err_setf("%s has no paper %s", queue->dest->name, paper);
        return 0;
    }
    *out = PrintPage{};
    snprintf(out->media, sizeof out->media, "%s", media);
    out->width = size.width;
    out->length = size.length;
    out->left = size.left;
    out->top = size.top;
    out->right = size.right;
    out->bottom = size.bottom;
    out->dpi = resolution_of(queue);
    return 1;
}

int queue_submit(const PrintQueue *queue, const char *title, const PrintPage *page, const unsigned char *pdf,
                 size_t size)
{
    if (queue == nullptr || queue->dest == nullptr || queue->info == nullptr || page == nullptr || pdf == nullptr) {
        err_set("no printer chosen");
        return 0;
    }
    cups_dest_t *dest = queue->dest;
    cups_option_t *options = nullptr;
    int option_count = 0;
    // A media option is added only when queue_page named a paper.
    if (page->media[0] != '\0') option_count = cupsAddOption("media", page->media, option_count, &options);
    int job_id = 0;
    int ok = 0;
    ipp_status_t status =
        cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, queue->info, &job_id, title, option_count, options);
    // IPP statuses up to OK_CONFLICTING are successes; anything above is an error.
    if (status > IPP_STATUS_OK_CONFLICTING || job_id <= 0) {
        fail_with_cups("refused the job", dest->name);
    } else if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, queue->info, job_id, title, CUPS_FORMAT_PDF, 0,
                                     nullptr, 1) != HTTP_STATUS_CONTINUE) {
        fail_with_cups("refused the document", dest->name);
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, job_id);
    } else if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char *>(pdf), size) !=
               HTTP_STATUS_CONTINUE) {
        fail_with_cups("did not take the document", dest->name);
        // The open document request is finished before the job is cancelled.
        cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, queue->info);
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, job_id);
    } else if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, queue->info) > IPP_STATUS_OK_CONFLICTING) {
        fail_with_cups("did not accept the document", dest->name);
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, job_id);
    } else {
        ok = 1;
    }
    // The options are freed on every path, whether the job succeeded or not.
    cupsFreeOptions(option_count, options);
    return ok;
}

void queue_clear(PrintQueue *queue)
{
    if (queue == nullptr) return;
    if (queue->info) cupsFreeDestInfo(queue->info);
    if (queue->dests) cupsFreeDests(queue->count, queue->dests);
    *queue = PrintQueue{};
}

// The chosen destination's default resolution in pixels per inch.
static int resolution_of(const PrintQueue *queue)
{
    ipp_attribute_t *attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, queue->dest, queue->info, "printer-resolution");
    if (attr == nullptr) return PAGE_DEFAULT_DPI;
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    int x = ippGetResolution(attr, 0, &y, &units);
    // Per-centimetre resolutions become per inch, rounded: 118 dots/cm gives 118 × 2.54 + 0.5 =
    // 300.2, truncated to 300.
    if (units == IPP_RES_PER_CM) x = (int)(x * 2.54 + 0.5);
    // A zero or negative resolution falls back to the default.
    return x > 0 ? x : PAGE_DEFAULT_DPI;
}

// The page of a destination that lists no paper at all (a raw queue, which hands
// jobs on to a print server): the system's default paper for "default", else
// the named paper, without margins.
static int unlisted_page(const PrintQueue *queue, const char *paper, PrintPage *out)
{
    int ok = strcmp(paper, PAPER_DEFAULT) == 0 ? page_system_paper(out) : page_paper(paper, out);
    // The resolution is set only on success, so a failed lookup leaves out as the page function
    // left it.
    if (ok) out->dpi = resolution_of(queue);
    return ok;
}

// Sets the last-error text to "<name> <what>: <CUPS's last message>".
static void fail_with_cups(const char *what, const char *name)
{
    const char *reason = cupsLastErrorString();
    // Either value may be null, so fixed words stand in for the name and the reason.
    err_setf("%s %s: %s", name ? name : "printer", what, reason ? reason : "unknown reason");
}
