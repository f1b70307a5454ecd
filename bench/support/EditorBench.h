#pragma once

#include <string>

#include "platform/base/Paths.h"

namespace kn::bench {

// The folder of a benchmark that runs the editor's window headless: a private folder under the
// temporary folder whose name starts with `prefix`, holding the editor's cache. Qt is set to its
// offscreen platform, whose warning at every window it cannot raise is silenced.
PrivateFolder EditorBenchFolder(const std::string& prefix);

}  // namespace kn::bench
