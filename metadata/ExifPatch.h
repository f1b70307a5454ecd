#pragma once

#include <cstdint>
#include <vector>

#include "metadata/ImageParams.h"

namespace kn {

// Writes an edited record's EXIF over the TIFF structure of the block it was loaded from
// (record.ExifOrigin), so that everything the record has no field for survives: tags of every
// directory, the Interoperability directory, maker notes of any layout with whatever their
// offsets point at, the thumbnail as stored.
//
// The structure keeps its byte order and every byte it held stays where it was, so offsets
// into it stay valid. Only the entries of the parts that `changed` flags (ChangedExifParts) are
// replaced, by the entries the writer builds for them from the record, their values written in
// place where they fit and behind the structure otherwise; a directory that grows moves behind
// the structure too. A changed thumbnail gets a new IFD1 (or none when it was removed). Bytes
// that nothing points at any more are zeroed, so an edited value does not linger.
//
// `tiff` receives the TIFF structure (without the "Exif" prefix). False when the loaded
// structure cannot be followed (a directory outside it); the caller then builds the block afresh.
bool PatchExifBlock(TImageParams& record, const std::vector<bool>& changed,
                    std::vector<uint8_t>& tiff);

}  // namespace kn
