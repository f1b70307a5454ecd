#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "notebook/PooledDeflater.h"
#include "notebook/ZStream.h"

struct stat;

namespace kn {

// What a pack entry can be read from: a regular file below 2 GiB. Raises kn::Error naming path.
void CheckPackEntryFile(const std::string& path, const struct stat& st);

// Writes a pack (the format of FilePack.h) entry by entry through a sink, the entries' contents
// compressed on one pool of threads (PooledDeflater), each whole or in pieces as DeflatesWhole
// chooses: the same bytes whether an entry comes from a file, from memory or bit by bit. The
// sink is called on the caller's thread only, unless the writer is given as
// PooledDeflater::Writer::OwnThread (see there). Errors of the compression raise
// PooledDeflater::Failure with the entry's index; errors of the sink pass through as they are.
class PackWriter {
public:
    // Writes the entry count at once. largeEntries counts the entries that may be larger than a
    // piece, those whose size is not known yet included.
    PackWriter(Deflater::Sink sink, size_t entryCount, size_t largeEntries,
               PooledDeflater::Writer writer = PooledDeflater::Writer::Caller);
    ~PackWriter();
    PackWriter(const PackWriter&) = delete;
    PackWriter& operator=(const PackWriter&) = delete;

    // The next entry, named storedName (Windows-1251, checked by the caller), read from the file
    // at path: exactly the size it has when opened. Raises kn::Error naming path for a file
    // that is not a regular file below 2 GiB or that changes its length meanwhile.
    void AddFile(const std::string& path, const std::string& storedName);
    // The next entry, of bytes in memory (below 2 GiB).
    void AddBytes(const std::string& storedName, std::vector<unsigned char> contents);
    // A buffer to fill with the contents of an entry for AddBytes (one that served before when
    // there is).
    std::vector<unsigned char> TakeBuffer();

    // The next entry, of bytes given bit by bit by AddToOpen until EndOpen. Its size is not
    // known when its fields are written: it is written as 0, and the caller writes the size
    // that EndOpen returns over it once Finish has returned, at OpenSizeOffset() (counted from
    // the first byte of the pack).
    void BeginOpen(const std::string& storedName);
    void AddToOpen(const unsigned char* data, size_t size);
    uint64_t EndOpen();
    uint64_t OpenSizeOffset() const;

    // Writes everything handed over; returns once the sink has all of it.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kn
