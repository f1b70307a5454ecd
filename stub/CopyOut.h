#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace kn {

// Copies size bytes at offset of the open file source (named sourceName in messages) into a new
// file target with exactly the given permission bits. The target must not exist yet and is never
// reached through a symbolic link. Raises kn::Error naming the file that failed.
void CopyOutToNewFile(int source, uint64_t offset, uint64_t size, const std::string& sourceName,
                      const std::string& target, mode_t mode);

}  // namespace kn
