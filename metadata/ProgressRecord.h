#pragma once

namespace kn {

// What the metadata engine's readers and writers report back to their caller. Setting
// Aborting is how they say that they refused the stream or stopped early; they never raise on
// malformed data.
struct TProgressRecord {
    bool Aborting = false;
};

}  // namespace kn
