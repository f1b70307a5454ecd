/*
 * Builds inputs for the codec tests. Convert runs an external converter as a child process,
 * BasePicture gives the converter arguments for a small two-colour picture, and MakeEmf and
 * MakeWmf write metafiles through the libUEMF record builders. Near compares pixels within a
 * tolerance. Failures are reported through gtest ASSERT macros, which return from the helper only,
 * not from the calling test.
 */
#include "tests/platform/codec/CodecFixtures.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <uemf.h>
#include <unistd.h>
#include <uwmf.h>

#include <cstdlib>

namespace kn::test {

// The strings stay owned by args; argv only points into them and ends with the null that execv
// needs.
void Convert(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // execv takes non-const pointers but does not write through them.
    argv.push_back(const_cast<char*>(kConvert));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execv(kConvert, argv.data());
        // _exit rather than exit, so a failed exec doesn't run the parent's atexit handlers or
        // flush its copied buffers in the child; 127 tells the parent the program could not run.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Only a normal exit with status 0 counts; the message names the last argument, the output
    // path when callers put it last.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "convert failed for " << args.back();
}

std::vector<std::string> BasePicture() {
    // A 12 x 8 canvas in one colour with a 4 x 4 square in another at the top left, since the
    // drawn rectangle includes both corners; callers append the output path.
    return {"-size", "12x8", "xc:#3060C0", "-fill", "#F0A020", "-draw", "rectangle 0,0 3,3"};
}

void MakeEmf(const std::string& path, int width, int height) {
    EMFTRACK* et = nullptr;
    EMFHANDLES* eht = nullptr;
    ASSERT_EQ(emf_start(path.c_str(), 100000, 25000, &et), 0);
    ASSERT_EQ(htable_create(128, 128, &eht), 0);
    // Bounds are inclusive device pixels, hence the - 1; for the frame, 96 pixels make 2540
    // hundredths of a millimetre, one inch.
    const U_RECTL bounds = rectl_set(point32_set(0, 0), point32_set(width - 1, height - 1));
    // The frame in hundredths of a millimetre at 96 dots per inch.
    const U_RECTL frame =
        rectl_set(point32_set(0, 0), point32_set(width * 2540 / 96, height * 2540 / 96));
    // The reference device is 1920 x 1080 pixels over 508 x 286 millimetres, 1920 pixels across 20
    // inches, so 96 per inch like the frame.
    emf_append(reinterpret_cast<U_ENHMETARECORD*>(U_EMRHEADER_set(
                   bounds, frame, nullptr, 0, nullptr, sizel_set(1920, 1080),
                   sizel_set(508, 286), 0)),
               et, U_REC_FREE);
    uint32_t brush = 0;
    // A solid red brush is created in the handle table and selected, so the rectangle fills the
    // left half in red.
    emf_append(reinterpret_cast<U_ENHMETARECORD*>(createbrushindirect_set(
                   &brush, eht, logbrush_set(U_BS_SOLID, U_RGB(255, 0, 0), 0))),
               et, U_REC_FREE);
    emf_append(reinterpret_cast<U_ENHMETARECORD*>(selectobject_set(brush, eht)), et, U_REC_FREE);
    emf_append(reinterpret_cast<U_ENHMETARECORD*>(U_EMRRECTANGLE_set(
                   rectl_set(point32_set(0, 0), point32_set(width / 2, height - 1)))),
               et, U_REC_FREE);
    // The end-of-file record comes last, before emf_finish writes the file; the track and handle
    // table are freed afterwards.
    emf_append(reinterpret_cast<U_ENHMETARECORD*>(U_EMREOF_set(0, nullptr, et)), et, U_REC_FREE);
    ASSERT_EQ(emf_finish(et, eht), 0);
    emf_free(&et);
    htable_free(&eht);
}

void MakeWmf(const std::string& path, int width, int height) {
    WMFTRACK* wt = nullptr;
    WMFHANDLES* wht = nullptr;
    ASSERT_EQ(wmf_start(path.c_str(), 100000, 25000, &wt), 0);
    ASSERT_EQ(wmf_htable_create(128, 128, &wht), 0);
    // The header takes the picture's size in inches at 96 units per inch.
    U_PAIRF size{static_cast<float>(width) / 96.0f, static_cast<float>(height) / 96.0f};
    wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(&size, 96)), wt, 1);
    wmf_append(reinterpret_cast<U_METARECORD*>(U_WMRSETWINDOWORG_set(point16_set(0, 0))), wt, 1);
    // Origin 0,0 and extent width x height make one logical unit one pixel, so both sides must fit
    // in int16_t.
    wmf_append(reinterpret_cast<U_METARECORD*>(
                   U_WMRSETWINDOWEXT_set(point16_set(static_cast<int16_t>(width),
                                                     static_cast<int16_t>(height)))),
               wt, 1);
    uint32_t white = 0;
    wmf_append(reinterpret_cast<U_METARECORD*>(wcreatebrushindirect_set(
                   &white, wht, U_WLOGBRUSH_set(U_BS_SOLID, U_RGB(255, 255, 255), 0))),
               wt, 1);
    wmf_append(reinterpret_cast<U_METARECORD*>(wselectobject_set(white, wht)), wt, 1);
    // White fills the whole window first, then red covers the left half, giving two known colours.
    wmf_append(reinterpret_cast<U_METARECORD*>(U_WMRRECTANGLE_set(U_RECT16_set(
                   point16_set(0, 0), point16_set(static_cast<int16_t>(width),
                                                  static_cast<int16_t>(height))))),
               wt, 1);
    uint32_t red = 0;
    wmf_append(reinterpret_cast<U_METARECORD*>(wcreatebrushindirect_set(
                   &red, wht, U_WLOGBRUSH_set(U_BS_SOLID, U_RGB(255, 0, 0), 0))),
               wt, 1);
    wmf_append(reinterpret_cast<U_METARECORD*>(wselectobject_set(red, wht)), wt, 1);
    wmf_append(reinterpret_cast<U_METARECORD*>(U_WMRRECTANGLE_set(U_RECT16_set(
                   point16_set(0, 0), point16_set(static_cast<int16_t>(width / 2),
                                                  static_cast<int16_t>(height))))),
               wt, 1);
    wmf_append(reinterpret_cast<U_METARECORD*>(U_WMREOF_set()), wt, 1);
    ASSERT_EQ(wmf_finish(wt), 0);
    wmf_free(&wt);
    wmf_htable_free(&wht);
}

// All four channels, alpha included, may differ by at most tolerance; the channels promote to int,
// so a difference can be negative before abs.
bool Near(TRgba a, TRgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

}  // namespace kn::test
