// The EXIF thumbnail's JPEG codec, over libjpeg. libjpeg reports errors by calling a function
// that must not return: ours longjmps back into the small C-style frame that called libjpeg,
// which holds no C++ objects, and the C++ side turns the failure into a result or an error.

#include "metadata/ThumbnailJpeg.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <memory>
#include <span>
#include <string>

#include "metadata/TiffThumbnail.h"
#include "platform/base/Error.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

namespace {

// The error manager is the first member, so the pointer libjpeg keeps in cinfo->err can be cast
// back to the whole trap, bringing the jump buffer and message with it.
struct TJpegErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats libjpeg's pending error into the trap's message, then jumps back to the setjmp in
// RunEncode or RunDecode, which destroys the codec and returns false.
void TrapError(j_common_ptr cinfo) {
    auto* trap = reinterpret_cast<TJpegErrorTrap*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, trap->message);
    std::longjmp(trap->jump, 1);
}

// Swallows libjpeg's warning and trace output so nothing is printed.
void DropMessage(j_common_ptr) {}

// Runs before jpeg_create_*, so errors raised during creation already reach TrapError; the message
// starts empty.
void InstallTrap(TJpegErrorTrap& trap) {
    jpeg_std_error(&trap.manager);
    trap.manager.error_exit = TrapError;
    trap.manager.output_message = DropMessage;
    trap.message[0] = '\0';
}

// A damaged progressive file may hold a great many scans; a thumbnail never needs this many.
constexpr int kMaxScans = 500;

// libjpeg calls this while it decodes; once the scan number passes 500, it calls error_exit, which
// is TrapError, and the decode fails.
void LimitScans(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        (*cinfo->err->error_exit)(cinfo);
    }
}

struct TEncodeJob {
    const uint8_t* rgb;  // rows of 3 bytes a pixel
    int width;
    int height;
    int quality;
    unsigned char* out;
    unsigned long outSize;
};

// C-style frame: only trivially destructible state lives here across setjmp.
bool RunEncode(TEncodeJob& job, TJpegErrorTrap& trap) {
    jpeg_compress_struct cinfo;
    cinfo.err = &trap.manager;
    InstallTrap(trap);
    // setjmp returns nonzero only when TrapError jumps back, so this branch is the failure exit
    // for every libjpeg call below it.
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // libjpeg mallocs the output buffer and reports it through job.out and job.outSize; the caller
    // frees it whether or not encoding succeeds.
    jpeg_mem_dest(&cinfo, &job.out, &job.outSize);
    cinfo.image_width = static_cast<JDIMENSION>(job.width);
    cinfo.image_height = static_cast<JDIMENSION>(job.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job.quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Row r starts r*3*width bytes into the packed input; with width 160, row 2 starts at byte
        // 960.
        JSAMPROW row = const_cast<JSAMPROW>(job.rgb + size_t(cinfo.next_scanline) * 3 * job.width);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

struct TDecodeJob {
    const uint8_t* data;
    size_t size;
    int maxSide;
    int width;
    int height;
    uint8_t* rgb;  // malloc'ed rows of 3 bytes a pixel, owned by the caller once set
};

bool RunDecode(TDecodeJob& job, TJpegErrorTrap& trap) {
    jpeg_decompress_struct cinfo;
    jpeg_progress_mgr progress;
    cinfo.err = &trap.manager;
    InstallTrap(trap);
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // The hook is installed before the header is read, so every scan libjpeg reads passes through
    // LimitScans.
    progress.progress_monitor = LimitScans;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, job.data, static_cast<unsigned long>(job.size));
    jpeg_read_header(&cinfo, TRUE);
    // These checks run before any pixel memory is allocated, so the RGB buffer is at most
    // maxSide*maxSide*3 bytes.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK ||
        cinfo.image_width == 0 || cinfo.image_height == 0 ||
        cinfo.image_width > static_cast<JDIMENSION>(job.maxSide) ||
        cinfo.image_height > static_cast<JDIMENSION>(job.maxSide)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    job.width = static_cast<int>(cinfo.output_width);
    job.height = static_cast<int>(cinfo.output_height);
    job.rgb = static_cast<uint8_t*>(std::malloc(size_t(job.width) * job.height * 3));
    if (job.rgb == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = job.rgb + size_t(cinfo.output_scanline) * 3 * job.width;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Lets unique_ptr release buffers obtained with malloc, whether by libjpeg or by RunDecode.
struct TMallocFree {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

std::vector<uint8_t> EncodeThumbnailJpeg(const TImageBitmap& image, int quality) {
    if (image.Empty()) {
        throw Error("Cannot encode an empty EXIF thumbnail as JPEG");
    }
    std::vector<uint8_t> rgb;
    const uint8_t* rows = image.Data();
    // RGBA pixels are repacked by keeping the first three of every four bytes; without alpha, the
    // bitmap's data is passed as it is.
    if (image.HasAlpha()) {
        rgb.resize(size_t(image.Width()) * image.Height() * 3);
        const uint8_t* from = image.Data();
        for (size_t i = 0, n = size_t(image.Width()) * image.Height(); i < n; ++i) {
            std::copy_n(from + 4 * i, 3, rgb.data() + 3 * i);
        }
        rows = rgb.data();
    }
    // Quality is held to 1..100, so 0 encodes at 1 and 150 at 100.
    TEncodeJob job{rows, image.Width(), image.Height(), std::clamp(quality, 1, 100), nullptr, 0};
    TJpegErrorTrap trap;
    const bool ok = RunEncode(job, trap);
    // Ownership is taken before the check, so the output buffer is freed on both the throwing and
    // the returning path.
    const std::unique_ptr<unsigned char, TMallocFree> out(job.out);
    if (!ok) {
        throw Error(std::string("Cannot encode the EXIF thumbnail as JPEG: ") + trap.message);
    }
    return std::vector<uint8_t>(out.get(), out.get() + job.outSize);
}

bool DecodeThumbnailJpeg(std::span<const uint8_t> jpeg, TImageBitmap& image) {
    if (jpeg.empty()) {
        return false;
    }
    TDecodeJob job{jpeg.data(), jpeg.size(), kMaxExifThumbnailSide, 0, 0, nullptr};
    TJpegErrorTrap trap;
    const bool ok = RunDecode(job, trap);
    // Taken before the check, so pixels allocated before a later libjpeg failure are still freed.
    const std::unique_ptr<uint8_t, TMallocFree> rgb(job.rgb);
    if (!ok) {
        return false;
    }
    image.Allocate(job.width, job.height, TPixelFormat::Rgb24);
    std::copy_n(rgb.get(), size_t(job.width) * job.height * 3, image.Data());
    return true;
}

}  // namespace kn
