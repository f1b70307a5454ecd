/*
 * Wraps libjpeg's decoder and encoder. Each libjpeg call runs inside a Guarded function that sets
 * the jump point first; OnErrorExit formats the message and longjmps back there. The decoder then
 * keeps the text for ErrorText and returns false, while the encoder throws kn::Error. The decoder
 * reads a memory block or a file descriptor and feeds a fake end-of-image marker when the data
 * runs out. KeepSegment and libjpeg's own saving collect the metadata segments, which Segments
 * merges back into file order. LimitScans bounds the scan count and the decode time, and the
 * encoder hands its output to a TByteSink block by block.
 */
#include "metadata/JpegLibrary.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/probe/JpegLayout.h"

namespace kn {

namespace {

// Reads from a file come in blocks of this size: a header with its metadata segments usually
// fits in one.
constexpr size_t kFileBufferSize = 1 << 15;
// Blocks handed to a sink.
constexpr size_t kSinkBufferSize = 1 << 16;
// These bytes are fed again on every fill past the end; static storage keeps the pointer valid for
// as long as libjpeg holds it.
const JOCTET kFakeEoi[2] = {0xFF, JPEG_EOI};

// The error manager: error_exit keeps libjpeg's message and jumps back to the frame that made
// the call; emit_message counts warnings.
struct ErrorManager {
    // pub must stay the first member, because ErrorsOf casts libjpeg's cinfo->err pointer back to
    // the whole ErrorManager.
    jpeg_error_mgr pub;
    // Each guarded call sets this anew; a jump made after that call has returned would land in a
    // dead frame.
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int warnings;
    int lastWarning;
    // A source or sink failure to report instead of libjpeg's own text.
    char ioMessage[JMSG_LENGTH_MAX];
};

ErrorManager* ErrorsOf(j_common_ptr cinfo) {
    return reinterpret_cast<ErrorManager*>(cinfo->err);
}

extern "C" void OnErrorExit(j_common_ptr cinfo) {
    ErrorManager* err = ErrorsOf(cinfo);
    // A message left by the source, the sink or the progress monitor wins over libjpeg's generic
    // text for the error it raised.
    if (err->ioMessage[0] != 0) {
        std::snprintf(err->message, sizeof err->message, "%s", err->ioMessage);
    } else {
        (*cinfo->err->format_message)(cinfo, err->message);
    }
    // The jump skips every destructor between here and the guarded call, so those frames hold no
    // objects that need one.
    std::longjmp(err->jump, 1);
}

extern "C" void OnEmitMessage(j_common_ptr cinfo, int level) {
    // Level -1 marks a warning; non-negative levels are trace messages and are ignored.
    if (level < 0) {
        ErrorManager* err = ErrorsOf(cinfo);
        ++err->warnings;
        err->lastWarning = cinfo->err->msg_code;
    }
}

// Left empty so that nothing reaches stderr; the message is formatted in OnErrorExit instead.
extern "C" void OnOutputMessage(j_common_ptr) {}

// This must run before jpeg_create_*, since errors during creation already go through these
// handlers.
void InitErrors(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnErrorExit;
    err.pub.emit_message = OnEmitMessage;
    err.pub.output_message = OnOutputMessage;
    err.message[0] = 0;
    err.ioMessage[0] = 0;
    err.warnings = 0;
    err.lastWarning = 0;
}

// The source: a memory block handed over whole, or a file read in blocks with pread.
struct Source {
    // pub comes first so that cinfo->src casts back to Source.
    jpeg_source_mgr pub;
    const uint8_t* data;
    size_t size;
    int fd;  // -1 for memory
    // The file offset of the next block to read; a skip past the buffer moves it forward without
    // reading.
    uint64_t offset;
    uint8_t* buffer;
};

extern "C" void SourceInit(j_decompress_ptr) {}
extern "C" void SourceTerm(j_decompress_ptr) {}

// At the end of the data libjpeg gets a fake end-of-image marker and a warning, so a truncated
// file gives the lines that are there.
void FeedEoi(j_decompress_ptr cinfo) {
    // The warning goes through OnEmitMessage, so WarningCount and LastWarningCode show the
    // truncation.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kFakeEoi;
    cinfo->src->bytes_in_buffer = 2;
}

extern "C" boolean SourceFill(j_decompress_ptr cinfo) {
    Source* src = reinterpret_cast<Source*>(cinfo->src);
    // A memory source hands over its whole block at the start, so any refill means the data has
    // ended.
    if (src->fd < 0) {
        FeedEoi(cinfo);
        return TRUE;
    }
    const ssize_t n = ReadFullyAt(src->fd, src->buffer, kFileBufferSize, src->offset);
    // A negative count is a read failure; zero means the file has ended.
    if (n < 0) {
        ErrorManager* err = ErrorsOf(reinterpret_cast<j_common_ptr>(cinfo));
        std::snprintf(err->ioMessage, sizeof err->ioMessage, "Cannot read the JPEG data: %s",
                      std::strerror(errno));
        // ERREXIT does not return: it reaches OnErrorExit, which prefers the ioMessage set just
        // above.
        ERREXIT(cinfo, JERR_INPUT_EOF);
    }
    if (n == 0) {
        FeedEoi(cinfo);
        return TRUE;
    }
    src->offset += static_cast<uint64_t>(n);
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(n);
    return TRUE;
}

extern "C" void SourceSkip(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    Source* src = reinterpret_cast<Source*>(cinfo->src);
    const size_t wanted = static_cast<size_t>(count);
    // Within the buffer, only the pointer moves. For a file, the rest is skipped by moving the
    // offset: with 100 bytes buffered, a skip of 300 empties the buffer and starts the next read
    // 200 bytes further on.
    if (wanted <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += wanted;
        src->pub.bytes_in_buffer -= wanted;
        return;
    }
    const uint64_t beyond = wanted - src->pub.bytes_in_buffer;
    src->pub.bytes_in_buffer = 0;
    if (src->fd < 0) {
        FeedEoi(cinfo);
        return;
    }
    src->offset += beyond;
}

// The destination: blocks handed to the sink. A sink error is kept and reported as libjpeg's.
struct Destination {
    // pub comes first, for the same cast back from cinfo->dest.
    jpeg_destination_mgr pub;
    TByteSink* sink;
    uint8_t buffer[kSinkBufferSize];
};

// Hands `length` bytes to the sink; false (and the message kept) when the sink refused them.
// No exception leaves this function, so the libjpeg frames above it are never unwound.
bool DeliverToSink(j_compress_ptr cinfo, size_t length) {
    Destination* dest = reinterpret_cast<Destination*>(cinfo->dest);
    ErrorManager* err = ErrorsOf(reinterpret_cast<j_common_ptr>(cinfo));
    try {
        dest->sink->Write(dest->buffer, length);
        return true;
    } catch (const std::exception& e) {
        std::snprintf(err->ioMessage, sizeof err->ioMessage, "%s", e.what());
    } catch (...) {
        std::snprintf(err->ioMessage, sizeof err->ioMessage, "Cannot write the JPEG data");
    }
    return false;
}

extern "C" void DestinationInit(j_compress_ptr cinfo) {
    Destination* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kSinkBufferSize;
}

extern "C" boolean DestinationEmpty(j_compress_ptr cinfo) {
    // libjpeg calls this only when the whole buffer is full, so all kSinkBufferSize bytes go out
    // and the buffer starts over.
    if (!DeliverToSink(cinfo, kSinkBufferSize)) {
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
    Destination* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kSinkBufferSize;
    return TRUE;
}

extern "C" void DestinationTerm(j_compress_ptr cinfo) {
    Destination* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // Called by jpeg_finish_compress; only the filled part, the buffer size minus what is free,
    // goes out.
    if (!DeliverToSink(cinfo, kSinkBufferSize - dest->pub.free_in_buffer)) {
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
}

// libjpeg's progress monitor with the time a decode may take.
struct Progress {
    jpeg_progress_mgr pub;
    // `limited` stays false until SetTimeLimit; `timedOut` stays set after the jump, so TimedOut
    // tells a timeout from other failures.
    bool limited = false;
    bool timedOut = false;
    std::chrono::steady_clock::time_point deadline;
};

// A damaged progressive file may hold a great many scans, each a pass over the whole picture;
// real files have a dozen, and no more than its components and spectral bands can use. A decode
// past its time limit is given up.
extern "C" void LimitScans(j_common_ptr cinfo) {
    // The compressor sets no monitor; this check confines the cast below to decompressors.
    if (!cinfo->is_decompressor) {
        return;
    }
    auto* progress = reinterpret_cast<Progress*>(cinfo->progress);
    // The clock is read only when libjpeg calls the monitor, so the deadline is checked between
    // those calls.
    if (progress->limited && std::chrono::steady_clock::now() > progress->deadline) {
        progress->timedOut = true;
        ErrorManager* err = ErrorsOf(cinfo);
        std::snprintf(err->ioMessage, sizeof err->ioMessage,
                      "The JPEG data took longer to decode than it may");
        (*cinfo->err->error_exit)(cinfo);
    }
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    const int limit = JpegScanLimit(d->num_components);
    // input_scan_number counts the scans read so far; past the limit, the decode stops through
    // error_exit like any libjpeg error.
    if (d->input_scan_number > limit) {
        ErrorManager* err = ErrorsOf(cinfo);
        std::snprintf(err->ioMessage, sizeof err->ioMessage,
                      "The JPEG data holds more than %d scans", limit);
        (*cinfo->err->error_exit)(cinfo);
    }
}

TJpegColorModel ModelOf(J_COLOR_SPACE space) {
    switch (space) {
        case JCS_GRAYSCALE:
            return TJpegColorModel::Gray;
        case JCS_RGB:
            return TJpegColorModel::Rgb;
        case JCS_YCbCr:
            return TJpegColorModel::YCbCr;
        case JCS_CMYK:
            return TJpegColorModel::Cmyk;
        case JCS_YCCK:
            return TJpegColorModel::Ycck;
        default:
            // Any other space, JCS_UNKNOWN included, reads as Unknown.
            return TJpegColorModel::Unknown;
    }
}

J_COLOR_SPACE SpaceOf(TJpegColorModel model) {
    switch (model) {
        case TJpegColorModel::Gray:
            return JCS_GRAYSCALE;
        case TJpegColorModel::Rgb:
            return JCS_RGB;
        case TJpegColorModel::Cmyk:
            return JCS_CMYK;
        case TJpegColorModel::Ycck:
            return JCS_YCCK;
        // Unknown and YCbCr both ask for YCbCr.
        default:
            return JCS_YCbCr;
    }
}

}  // namespace

// Kept behind a unique_ptr so its address never moves, because cinfo.err, cinfo.src and
// cinfo.progress point into this same struct.
struct TJpegDecompressor::State {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    Source src;
    Progress progress;
    std::unique_ptr<uint8_t[]> buffer;  // left uninitialised: pread fills what is used
    // Set only after jpeg_create_decompress has succeeded; otherwise the destructor destroys
    // nothing.
    bool created = false;
    std::string errorText;
    // APPn (but APP0 and APP14) and COM segments, copied whole by KeepSegment: libjpeg's own
    // saving copies byte by byte, which showed in every metadata read. APP0 and APP14 stay with
    // libjpeg, which reads its JFIF and Adobe settings from them; `libjpegBefore` counts the
    // segments on libjpeg's list ahead of each one, so both lists merge back into file order.
    struct Kept {
        uint8_t marker;
        size_t offset;
        size_t length;
        size_t libjpegBefore;
    };
    // Each entry holds an offset into keptBytes rather than a pointer, since keptBytes reallocates
    // as it grows.
    std::vector<Kept> kept;
    std::vector<uint8_t> keptBytes;
    jpeg_saved_marker_ptr libjpegLast = nullptr;  // the last of libjpeg's segments counted
    size_t libjpegCount = 0;
};

// The guarded calls: setjmp here, the libjpeg call, nothing with a destructor in between.
namespace {

bool GuardedCreate(TJpegDecompressor::State* s) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    jpeg_create_decompress(&s->cinfo);
    return true;
}

// The next byte of the source; our sources never suspend (at the end they feed end markers).
uint8_t NextSourceByte(j_decompress_ptr cinfo) {
    if (cinfo->src->bytes_in_buffer == 0) {
        (*cinfo->src->fill_input_buffer)(cinfo);
    }
    --cinfo->src->bytes_in_buffer;
    return *cinfo->src->next_input_byte++;
}

// Copies one segment whole into the state's own memory, like libjpeg's saving with no length
// limit: a length word below 2 keeps nothing and skips nothing.
extern "C" boolean KeepSegment(j_decompress_ptr cinfo) {
    auto* s = static_cast<TJpegDecompressor::State*>(cinfo->client_data);
    const auto marker = static_cast<uint8_t>(cinfo->unread_marker);
    const uint8_t high = NextSourceByte(cinfo);
    const uint8_t low = NextSourceByte(cinfo);
    // The length word counts itself: 00 10 gives 16 - 2 = 14 payload bytes, and 00 01 gives -1,
    // which returns at once.
    const int length = (high << 8 | low) - 2;
    if (length < 0) {
        return TRUE;
    }
    // libjpeg only appends to its list, so counting goes on from where it stopped last time.
    for (jpeg_saved_marker_ptr m = s->libjpegLast != nullptr ? s->libjpegLast->next
                                                             : cinfo->marker_list;
         m != nullptr; m = m->next) {
        s->libjpegLast = m;
        ++s->libjpegCount;
    }
    const size_t offset = s->keptBytes.size();
    bool stored = true;
    try {
        // Room for the record is made here, inside the try, so the push_back at the end cannot
        // allocate and throw after the bytes have been copied.
        if (s->kept.size() == s->kept.capacity()) {
            s->kept.reserve(2 * s->kept.capacity() + 8);
        }
        s->keptBytes.resize(offset + static_cast<size_t>(length));
    } catch (...) {
        stored = false;
    }
    if (!stored) {
        // The jump is taken outside the catch handler, after the exception has been fully handled.
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    }
    uint8_t* out = s->keptBytes.data() + offset;
    size_t left = static_cast<size_t>(length);
    // The copy runs block by block through the source's refills; past the end of the data, the
    // fake end-marker bytes are copied in as segment bytes.
    while (left > 0) {
        if (cinfo->src->bytes_in_buffer == 0) {
            (*cinfo->src->fill_input_buffer)(cinfo);
        }
        const size_t n = std::min(left, cinfo->src->bytes_in_buffer);
        std::memcpy(out, cinfo->src->next_input_byte, n);
        cinfo->src->next_input_byte += n;
        cinfo->src->bytes_in_buffer -= n;
        out += n;
        left -= n;
    }
    s->kept.push_back({marker, offset, static_cast<size_t>(length), s->libjpegCount});
    return TRUE;
}

bool GuardedReadHeader(TJpegDecompressor::State* s, bool keepSegments) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    // The handlers must be in place before jpeg_read_header, which reads every segment ahead of
    // the first scan.
    if (keepSegments) {
        s->cinfo.client_data = s;
        jpeg_set_marker_processor(&s->cinfo, JPEG_COM, KeepSegment);
        for (int m = 0; m < 16; ++m) {
            if (m == 0 || m == 14) {
                // 0xFFFF keeps a segment whole, since no length word can exceed it.
                jpeg_save_markers(&s->cinfo, JPEG_APP0 + m, 0xFFFF);
            } else {
                jpeg_set_marker_processor(&s->cinfo, JPEG_APP0 + m, KeepSegment);
            }
        }
    }
    // With TRUE, a stream holding only tables is an error rather than a return.
    jpeg_read_header(&s->cinfo, TRUE);
    return true;
}

bool GuardedCalc(TJpegDecompressor::State* s) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    jpeg_calc_output_dimensions(&s->cinfo);
    return true;
}

bool GuardedStart(TJpegDecompressor::State* s) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    jpeg_start_decompress(&s->cinfo);
    return true;
}

bool GuardedReadLines(TJpegDecompressor::State* s, uint8_t* const* rows, int count) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    // Our sources never suspend, so libjpeg always delivers at least one line.
    return jpeg_read_scanlines(&s->cinfo, const_cast<JSAMPARRAY>(rows),
                               static_cast<JDIMENSION>(count)) > 0;
}

bool GuardedFinish(TJpegDecompressor::State* s) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    jpeg_finish_decompress(&s->cinfo);
    return true;
}

void InitSource(TJpegDecompressor::State& s) {
    s.src.pub.init_source = SourceInit;
    s.src.pub.fill_input_buffer = SourceFill;
    s.src.pub.skip_input_data = SourceSkip;
    s.src.pub.resync_to_restart = jpeg_resync_to_restart;
    s.src.pub.term_source = SourceTerm;
    if (s.src.fd < 0) {
        s.src.pub.next_input_byte = s.src.data;
        s.src.pub.bytes_in_buffer = s.src.size;
    } else {
        s.buffer.reset(new uint8_t[kFileBufferSize]);
        s.src.buffer = s.buffer.get();
        s.src.pub.next_input_byte = nullptr;
        s.src.pub.bytes_in_buffer = 0;
    }
}

void CreateDecompressor(TJpegDecompressor::State& s) {
    std::memset(&s.cinfo, 0, sizeof s.cinfo);
    InitErrors(s.err);
    s.cinfo.err = &s.err.pub;
    // A failed creation throws; after it, the later steps report through return values and
    // ErrorText.
    if (!GuardedCreate(&s)) {
        throw Error(std::string("JPEG decoder: ") + s.err.message);
    }
    s.created = true;
    InitSource(s);
    s.cinfo.src = &s.src.pub;
    s.progress.pub.progress_monitor = LimitScans;
    s.cinfo.progress = &s.progress.pub;
}

}  // namespace

// The span is referenced, not copied, so its bytes must outlive the decompressor.
TJpegDecompressor::TJpegDecompressor(std::span<const uint8_t> data)
    : state_(std::make_unique<State>()) {
    state_->src = Source{};
    state_->src.data = data.data();
    state_->src.size = data.size();
    state_->src.fd = -1;
    CreateDecompressor(*state_);
}

// The descriptor is only read from, starting at `offset`; the destructor does not close it.
TJpegDecompressor::TJpegDecompressor(int fd, uint64_t offset) : state_(std::make_unique<State>()) {
    state_->src = Source{};
    state_->src.fd = fd;
    state_->src.offset = offset;
    CreateDecompressor(*state_);
}

TJpegDecompressor::~TJpegDecompressor() {
    if (state_->created) {
        jpeg_destroy_decompress(&state_->cinfo);
    }
}

namespace {

// Always returns false, so a guarded call can chain into it with ||.
bool Failed(TJpegDecompressor::State& s) {
    s.errorText = s.err.message;
    return false;
}

}  // namespace

bool TJpegDecompressor::ReadHeader(bool keepSegments) {
    return GuardedReadHeader(state_.get(), keepSegments) || Failed(*state_);
}

TJpegHeaderInfo TJpegDecompressor::Header() const {
    const jpeg_decompress_struct& c = state_->cinfo;
    TJpegHeaderInfo h;
    h.Width = static_cast<int>(c.image_width);
    h.Height = static_cast<int>(c.image_height);
    h.Components = c.num_components;
    h.Model = ModelOf(c.jpeg_color_space);
    h.Progressive = c.progressive_mode != 0;
    h.HasJfif = c.saw_JFIF_marker != 0;
    h.DensityUnit = c.density_unit;
    h.XDensity = c.X_density;
    h.YDensity = c.Y_density;
    h.HasAdobe = c.saw_Adobe_marker != 0;
    return h;
}

// Scale and DCT settings take effect at CalcOutputSize or Start, so they must be set before those
// calls.
void TJpegDecompressor::SetScale(int denominator) {
    state_->cinfo.scale_num = 1;
    state_->cinfo.scale_denom = static_cast<unsigned>(denominator);
}

void TJpegDecompressor::SetScaleEighths(int eighths) {
    state_->cinfo.scale_num = static_cast<unsigned>(eighths);
    state_->cinfo.scale_denom = 8;
}

// Values other than 0, 1 and 2 leave libjpeg's current method in place.
void TJpegDecompressor::SetDctMethod(int method) {
    switch (method) {
        case 0:
            state_->cinfo.dct_method = JDCT_ISLOW;
            break;
        case 1:
            state_->cinfo.dct_method = JDCT_IFAST;
            break;
        case 2:
            state_->cinfo.dct_method = JDCT_FLOAT;
            break;
        default:
            break;
    }
}

bool TJpegDecompressor::CalcOutputSize(int& width, int& height) {
    jpeg_decompress_struct& c = state_->cinfo;
    // Grayscale, RGB and YCbCr all ask for RGB output; CMYK and YCCK come out as CMYK.
    switch (c.jpeg_color_space) {
        case JCS_CMYK:
        case JCS_YCCK:
            c.out_color_space = JCS_CMYK;
            break;
        case JCS_UNKNOWN:
            // Only libjpeg's null conversion exists for it; the caller handles 1, 3 and 4 samples.
            c.out_color_space = JCS_UNKNOWN;
            break;
        default:
            c.out_color_space = JCS_RGB;
            break;
    }
    if (!GuardedCalc(state_.get())) {
        return Failed(*state_);
    }
    width = static_cast<int>(c.output_width);
    height = static_cast<int>(c.output_height);
    return true;
}

bool TJpegDecompressor::Start() {
    return GuardedStart(state_.get()) || Failed(*state_);
}

int TJpegDecompressor::OutputWidth() const {
    return static_cast<int>(state_->cinfo.output_width);
}

int TJpegDecompressor::OutputHeight() const {
    return static_cast<int>(state_->cinfo.output_height);
}

int TJpegDecompressor::OutputComponents() const {
    return state_->cinfo.output_components;
}

int TJpegDecompressor::OutputLine() const {
    return static_cast<int>(state_->cinfo.output_scanline);
}

bool TJpegDecompressor::ReadLines(uint8_t* const* rows, int count) {
    // After the last line, this returns false without a libjpeg call and leaves ErrorText as it
    // was.
    if (state_->cinfo.output_scanline >= state_->cinfo.output_height) {
        return false;
    }
    return GuardedReadLines(state_.get(), rows, count) || Failed(*state_);
}

void TJpegDecompressor::SetTimeLimit(double seconds) {
    state_->progress.limited = true;
    // The deadline counts from this call, not from Start.
    state_->progress.deadline = std::chrono::steady_clock::now() +
                                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(seconds));
}

bool TJpegDecompressor::TimedOut() const {
    return state_->progress.timedOut;
}

void TJpegDecompressor::SetSmoothUpsampling(bool on) {
    state_->cinfo.do_fancy_upsampling = on ? TRUE : FALSE;
}

bool TJpegDecompressor::Finish() {
    return GuardedFinish(state_.get()) || Failed(*state_);
}

// For example, if libjpeg holds APP0 and APP14, and kept holds APP1 with libjpegBefore 1 and COM
// with 2, the result is APP0, APP1, APP14, COM. The views point into this decompressor's memory
// and live only as long as it does.
std::vector<TJpegSegmentView> TJpegDecompressor::Segments() const {
    std::vector<TJpegSegmentView> out;
    jpeg_saved_marker_ptr m = state_->cinfo.marker_list;
    size_t fromLibjpeg = 0;
    for (const State::Kept& k : state_->kept) {
        for (; m != nullptr && fromLibjpeg < k.libjpegBefore; m = m->next, ++fromLibjpeg) {
            out.push_back({static_cast<uint8_t>(m->marker), {m->data, m->data_length}});
        }
        out.push_back({k.marker, {state_->keptBytes.data() + k.offset, k.length}});
    }
    for (; m != nullptr; m = m->next) {
        out.push_back({static_cast<uint8_t>(m->marker), {m->data, m->data_length}});
    }
    return out;
}

int TJpegDecompressor::WarningCount() const {
    return state_->err.warnings;
}

int TJpegDecompressor::LastWarningCode() const {
    return state_->err.lastWarning;
}

const std::string& TJpegDecompressor::ErrorText() const {
    return state_->errorText;
}

std::vector<uint8_t> AdobeSegmentFor(TJpegColorModel model) {
    // "Adobe", version 100, no flags, and the colour transform of the coded data.
    uint8_t transform = 0;
    switch (model) {
        case TJpegColorModel::Rgb:
        case TJpegColorModel::Cmyk:
            break;
        case TJpegColorModel::Ycck:
            transform = 2;
            break;
        default:
            return {};
    }
    // Twelve bytes: the five letters, the version word 0x0064, two zero flag words and the
    // transform byte.
    return {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, transform};
}

struct TJpegCompressor::State {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    Destination dest;
    bool created = false;
};

namespace {

bool GuardedCreateCompress(TJpegCompressor::State* s) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    jpeg_create_compress(&s->cinfo);
    return true;
}

// Order matters here. The input space must be set before jpeg_set_defaults, which reads it.
// jpeg_set_colorspace resets the sampling factors, so they are set after it. jpeg_start_compress
// runs last, after which only segments and lines may follow.
bool GuardedSetup(TJpegCompressor::State* s, const TJpegEncodeSettings* st) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    jpeg_compress_struct& c = s->cinfo;
    c.image_width = static_cast<JDIMENSION>(st->Width);
    c.image_height = static_cast<JDIMENSION>(st->Height);
    c.input_components = st->CmykInput ? 4 : 3;
    c.in_color_space = st->CmykInput ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, SpaceOf(st->FileModel));
    if (st->WriteJfif) {
        c.write_JFIF_header = TRUE;
    }
    if (st->HoldAdobe) {
        // HoldAdobe keeps libjpeg from writing its own Adobe segment.
        c.write_Adobe_marker = FALSE;
    }
    // Density unit 1 means dots per inch.
    c.density_unit = 1;
    c.X_density = static_cast<UINT16>(st->XDensity);
    c.Y_density = static_cast<UINT16>(st->YDensity);
    switch (st->DctMethod) {
        case 0:
            c.dct_method = JDCT_ISLOW;
            break;
        case 1:
            c.dct_method = JDCT_IFAST;
            break;
        case 2:
            c.dct_method = JDCT_FLOAT;
            break;
        default:
            break;
    }
    c.optimize_coding = st->OptimalHuffman ? TRUE : FALSE;
    // Smoothing is clamped to 0..100: -5 becomes 0 and 250 becomes 100.
    c.smoothing_factor = st->Smoothing < 0 ? 0 : (st->Smoothing > 100 ? 100 : st->Smoothing);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&c, st->Quality, TRUE);
    if (st->FileModel == TJpegColorModel::YCbCr) {
        const int h[] = {2, 2, 1};
        const int v[] = {1, 2, 1};
        // k picks the luma sampling, with chroma at 1x1: 0 gives 2x1, 1 gives 2x2 and 2 gives 1x1;
        // any other value falls back to 1.
        const int k =
            st->ChromaSubsampling >= 0 && st->ChromaSubsampling <= 2 ? st->ChromaSubsampling : 1;
        c.comp_info[0].h_samp_factor = h[k];
        c.comp_info[0].v_samp_factor = v[k];
        for (int i = 1; i < 3; ++i) {
            c.comp_info[i].h_samp_factor = 1;
            c.comp_info[i].v_samp_factor = 1;
        }
    }
    if (st->Progressive) {
        jpeg_simple_progression(&c);
    }
    jpeg_start_compress(&c, TRUE);
    return true;
}

bool GuardedWriteMarker(TJpegCompressor::State* s, uint8_t marker, const uint8_t* data,
                        size_t length) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    jpeg_write_marker(&s->cinfo, marker, data, static_cast<unsigned>(length));
    return true;
}

bool GuardedWriteLines(TJpegCompressor::State* s, const uint8_t* const* rows, int count) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    int done = 0;
    while (done < count) {
        const JDIMENSION n = jpeg_write_scanlines(
            &s->cinfo, const_cast<JSAMPARRAY>(reinterpret_cast<const JSAMPLE* const*>(rows + done)),
            static_cast<JDIMENSION>(count - done));
        // A stall raises no libjpeg error; ThrowEncoderError then falls back to its general text
        // when no message was kept.
        if (n == 0) {
            return false;
        }
        done += static_cast<int>(n);
    }
    return true;
}

bool GuardedFinishCompress(TJpegCompressor::State* s) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    jpeg_finish_compress(&s->cinfo);
    return true;
}

[[noreturn]] void ThrowEncoderError(TJpegCompressor::State& s) {
    throw Error(std::string("JPEG encoder: ") +
                (s.err.message[0] != 0 ? s.err.message : "the data could not be written"));
}

}  // namespace

// The sink is held by pointer and must outlive the compressor; Start must come before WriteSegment
// and WriteLines.
TJpegCompressor::TJpegCompressor(TByteSink& sink) : state_(std::make_unique<State>()) {
    State& s = *state_;
    std::memset(&s.cinfo, 0, sizeof s.cinfo);
    InitErrors(s.err);
    s.cinfo.err = &s.err.pub;
    if (!GuardedCreateCompress(&s)) {
        ThrowEncoderError(s);
    }
    s.created = true;
    s.dest.sink = &sink;
    s.dest.pub.init_destination = DestinationInit;
    s.dest.pub.empty_output_buffer = DestinationEmpty;
    s.dest.pub.term_destination = DestinationTerm;
    s.cinfo.dest = &s.dest.pub;
}

TJpegCompressor::~TJpegCompressor() {
    if (state_->created) {
        jpeg_destroy_compress(&state_->cinfo);
    }
}

// jpeg_start_compress writes the start of image and any JFIF or Adobe segment, so segments written
// after Start follow them.
void TJpegCompressor::Start(const TJpegEncodeSettings& settings) {
    if (!GuardedSetup(state_.get(), &settings)) {
        ThrowEncoderError(*state_);
    }
}

void TJpegCompressor::WriteSegment(uint8_t marker, std::span<const uint8_t> payload) {
    if (!GuardedWriteMarker(state_.get(), marker, payload.data(), payload.size())) {
        ThrowEncoderError(*state_);
    }
}

void TJpegCompressor::WriteLines(const uint8_t* const* rows, int count) {
    if (!GuardedWriteLines(state_.get(), rows, count)) {
        ThrowEncoderError(*state_);
    }
}

// Writes the end of image and flushes the last partial block to the sink through DestinationTerm.
void TJpegCompressor::Finish() {
    if (!GuardedFinishCompress(state_.get())) {
        ThrowEncoderError(*state_);
    }
}

}  // namespace kn
