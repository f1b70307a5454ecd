#pragma once

// libjpeg-turbo, wrapped once. Nothing outside JpegLibrary.cpp sees libjpeg's structs or its error
// convention: a libjpeg error jumps back into a small C-style frame inside this file and comes out
// as a false result (decoder) or as kn::Error (encoder); it never unwinds C++ frames.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "metadata/ByteSink.h"

namespace kn {

// The colour models a JPEG file can hold, as far as this program tells them apart.
enum class TJpegColorModel { Unknown, Gray, Rgb, YCbCr, Cmyk, Ycck };

// What the frame header and the JFIF and Adobe segments say.
struct TJpegHeaderInfo {
    int Width = 0;
    int Height = 0;
    int Components = 0;
    TJpegColorModel Model = TJpegColorModel::Unknown;
    bool Progressive = false;
    // JFIF density: libjpeg reports unit 0 and 1 x 1 when the file has no JFIF segment.
    bool HasJfif = false;
    int DensityUnit = 0;
    int XDensity = 1;
    int YDensity = 1;
    bool HasAdobe = false;
};

// A kept APPn or COM segment, valid while its decompressor lives.
struct TJpegSegmentView {
    uint8_t Marker = 0;
    std::span<const uint8_t> Payload;
};

// One decompression, from memory or from an open file descriptor at an offset (read with pread,
// so only the bytes libjpeg asks for are read). Each step returns false after a libjpeg error;
// ErrorText() then holds libjpeg's message, and only Segments(), the warning counters and the
// destructor may still be used.
class TJpegDecompressor {
public:
    explicit TJpegDecompressor(std::span<const uint8_t> data);
    TJpegDecompressor(int fd, uint64_t offset);
    ~TJpegDecompressor();
    TJpegDecompressor(const TJpegDecompressor&) = delete;
    TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;

    // Reads up to the first scan, keeping every APPn and COM segment whole when asked.
    bool ReadHeader(bool keepSegments);
    TJpegHeaderInfo Header() const;

    // Output settings, before Start(): scale 1/denominator (1, 2, 4 or 8) or eighths/8 (1 to
    // 8), the DCT method (0 integer, 1 fast integer, 2 floating point; others leave libjpeg's
    // default) and the output: CMYK (4 samples) for CMYK and YCCK files, RGB (3 samples) for
    // every other.
    void SetScale(int denominator);
    void SetScaleEighths(int eighths);
    void SetDctMethod(int method);
    // Off: the chroma is doubled by repeating samples, which is quicker and good enough for
    // thumbnails. On by default.
    void SetSmoothUpsampling(bool on);
    // From now on the decode gives up, as on damaged data, once it has taken `seconds`;
    // TimedOut() tells that it did.
    void SetTimeLimit(double seconds);
    bool TimedOut() const;
    // The output size the settings give, known before any pixel memory is allocated.
    bool CalcOutputSize(int& width, int& height);

    bool Start();
    int OutputWidth() const;
    int OutputHeight() const;
    int OutputComponents() const;
    int OutputLine() const;
    // Decodes up to `count` next lines into `rows` (each OutputWidth() * OutputComponents()
    // bytes); OutputLine() tells how far it got, also after a failure.
    bool ReadLines(uint8_t* const* rows, int count);
    bool Finish();

    std::vector<TJpegSegmentView> Segments() const;
    int WarningCount() const;
    int LastWarningCode() const;
    const std::string& ErrorText() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Settings of one compression.
struct TJpegEncodeSettings {
    int Width = 0;
    int Height = 0;
    bool CmykInput = false;  // input lines hold 4 samples (CMYK), else 3 (RGB)
    TJpegColorModel FileModel = TJpegColorModel::YCbCr;
    bool WriteJfif = false;  // also for a model where libjpeg would not write it
    int XDensity = 300;      // JFIF density in dots per inch
    int YDensity = 300;
    int DctMethod = 0;
    bool OptimalHuffman = false;
    int Smoothing = 0;
    int Quality = 80;
    int ChromaSubsampling = 1;  // YCbCr only: 0 2 x 1, 1 2 x 2, 2 1 x 1
    bool Progressive = false;
    // libjpeg writes the Adobe segment of RGB, CMYK and YCCK files right behind the start of
    // image; held, the caller writes it (AdobeSegmentFor) where it belongs among its own.
    bool HoldAdobe = false;
};

// The payload of the Adobe segment libjpeg writes for a file of the model, or nothing for the
// models that have none (gray, YCbCr).
std::vector<uint8_t> AdobeSegmentFor(TJpegColorModel model);

// One compression into a sink. Every step raises kn::Error with libjpeg's message (or the sink's)
// after an error; the compressor is then unusable.
class TJpegCompressor {
public:
    explicit TJpegCompressor(TByteSink& sink);
    ~TJpegCompressor();
    TJpegCompressor(const TJpegCompressor&) = delete;
    TJpegCompressor& operator=(const TJpegCompressor&) = delete;

    // Writes the start of image and the JFIF and Adobe segments the settings call for.
    void Start(const TJpegEncodeSettings& settings);
    // A segment of at most 65533 payload bytes, between Start() and the first line.
    void WriteSegment(uint8_t marker, std::span<const uint8_t> payload);
    void WriteLines(const uint8_t* const* rows, int count);
    void Finish();

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace kn
