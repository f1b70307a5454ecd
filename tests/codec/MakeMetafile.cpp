// Writes the metafile fixtures of the codec tests with libuemf. It runs as a program of its
// own: libuemf exports functions under the same names as the WMF library that ImageMagick's WMF
// reader uses, so the two must never share a process.
//
// make_metafile emf|wmf <path> <width> <height>

#include <uemf.h>
#include <uwmf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// A nonzero return from the wrapped libuemf call prints the call's source text to stderr and ends
// the program with status 1, so the calling test sees the failure.
#define CHECK_ZERO(call)                                 \
    do {                                                 \
        if ((call) != 0) {                               \
            std::fprintf(stderr, "failed: %s\n", #call); \
            std::exit(1);                                \
        }                                                \
    } while (0)

namespace {

// Records are appended through the tracker et, and brush handles come from the table eht; the
// header record goes first and the end-of-file record last, before emf_finish completes the file
// at path.
void MakeEmf(const std::string& path, int width, int height) {
    EMFTRACK* et = nullptr;
    EMFHANDLES* eht = nullptr;
    CHECK_ZERO(emf_start(path.c_str(), 100000, 25000, &et));
    CHECK_ZERO(htable_create(128, 128, &eht));
    // Bounds are inclusive pixel coordinates, hence width - 1 and height - 1.
    const U_RECTL bounds = rectl_set(point32_set(0, 0), point32_set(width - 1, height - 1));
    // The frame in hundredths of a millimetre at 96 dots per inch.
    const U_RECTL frame =
        rectl_set(point32_set(0, 0), point32_set(width * 2540 / 96, height * 2540 / 96));
    // The header names a 1920 x 1080 reference device that measures 508 x 286 mm. The frame
    // multiplies before dividing, so a width of 96 gives 96 * 2540 / 96 = 2540, one inch.
    emf_append(
        reinterpret_cast<U_ENHMETARECORD*>(U_EMRHEADER_set(
            bounds, frame, nullptr, 0, nullptr, sizel_set(1920, 1080), sizel_set(508, 286), 0)),
        et, U_REC_FREE);
    // createbrushindirect_set stores in brush the index eht assigns, and selectobject_set needs
    // that index, so the creation record must be appended before the selection.
    uint32_t brush = 0;
    emf_append(reinterpret_cast<U_ENHMETARECORD*>(createbrushindirect_set(
                   &brush, eht, logbrush_set(U_BS_SOLID, U_RGB(255, 0, 0), 0))),
               et, U_REC_FREE);
    emf_append(reinterpret_cast<U_ENHMETARECORD*>(selectobject_set(brush, eht)), et, U_REC_FREE);
    // The selected solid red brush fills from x 0 to width / 2 across the full height.
    emf_append(reinterpret_cast<U_ENHMETARECORD*>(U_EMRRECTANGLE_set(
                   rectl_set(point32_set(0, 0), point32_set(width / 2, height - 1)))),
               et, U_REC_FREE);
    emf_append(reinterpret_cast<U_ENHMETARECORD*>(U_EMREOF_set(0, nullptr, et)), et, U_REC_FREE);
    CHECK_ZERO(emf_finish(et, eht));
    emf_free(&et);
    htable_free(&eht);
}

// Sets the window origin and extent so logical units match width x height pixels. It then paints a
// white rectangle over the whole window and a red one over the left half, and the header must be
// appended through wmf_header_append before the other records.
void MakeWmf(const std::string& path, int width, int height) {
    WMFTRACK* wt = nullptr;
    WMFHANDLES* wht = nullptr;
    CHECK_ZERO(wmf_start(path.c_str(), 100000, 25000, &wt));
    CHECK_ZERO(wmf_htable_create(128, 128, &wht));
    // The header size is in inches at 96 per inch: a width of 192 gives 2.0.
    U_PAIRF size{static_cast<float>(width) / 96.0f, static_cast<float>(height) / 96.0f};
    wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(&size, 96)), wt, 1);
    wmf_append(reinterpret_cast<U_METARECORD*>(U_WMRSETWINDOWORG_set(point16_set(0, 0))), wt, 1);
    // The extent is cast to int16_t, so width and height fit only up to 32767.
    wmf_append(reinterpret_cast<U_METARECORD*>(U_WMRSETWINDOWEXT_set(
                   point16_set(static_cast<int16_t>(width), static_cast<int16_t>(height)))),
               wt, 1);
    uint32_t white = 0;
    wmf_append(reinterpret_cast<U_METARECORD*>(wcreatebrushindirect_set(
                   &white, wht, U_WLOGBRUSH_set(U_BS_SOLID, U_RGB(255, 255, 255), 0))),
               wt, 1);
    wmf_append(reinterpret_cast<U_METARECORD*>(wselectobject_set(white, wht)), wt, 1);
    wmf_append(reinterpret_cast<U_METARECORD*>(U_WMRRECTANGLE_set(U_RECT16_set(
                   point16_set(0, 0),
                   point16_set(static_cast<int16_t>(width), static_cast<int16_t>(height))))),
               wt, 1);
    // The second brush gets its own handle and is selected after the white rectangle is drawn, so
    // the red rectangle paints over the white one.
    uint32_t red = 0;
    wmf_append(reinterpret_cast<U_METARECORD*>(wcreatebrushindirect_set(
                   &red, wht, U_WLOGBRUSH_set(U_BS_SOLID, U_RGB(255, 0, 0), 0))),
               wt, 1);
    wmf_append(reinterpret_cast<U_METARECORD*>(wselectobject_set(red, wht)), wt, 1);
    wmf_append(reinterpret_cast<U_METARECORD*>(U_WMRRECTANGLE_set(U_RECT16_set(
                   point16_set(0, 0),
                   point16_set(static_cast<int16_t>(width / 2), static_cast<int16_t>(height))))),
               wt, 1);
    wmf_append(reinterpret_cast<U_METARECORD*>(U_WMREOF_set()), wt, 1);
    CHECK_ZERO(wmf_finish(wt));
    wmf_free(&wt);
    wmf_htable_free(&wht);
}

}  // namespace

// Takes a kind, a path, a width and a height. Any kind other than "emf" writes a WMF, atoi turns a
// non-numeric size into 0, and exit status 2 means wrong usage.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_metafile emf|wmf <path> <width> <height>\n");
        return 2;
    }
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    if (std::strcmp(argv[1], "emf") == 0) {
        MakeEmf(argv[2], width, height);
    } else {
        MakeWmf(argv[2], width, height);
    }
    return 0;
}
