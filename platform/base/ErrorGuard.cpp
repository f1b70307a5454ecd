/*
 * Keeps the program-wide error reporter in one global pointer, which starts at a reporter that
 * prints each message on its own line to standard error, and turns a caught exception into the
 * message shown.
 */
#include "platform/base/ErrorGuard.h"

#include <cstdio>
#include <new>
#include <stdexcept>

namespace kn {
namespace {

class StandardErrorReporter : public IErrorReporter {
public:
    void ReportError(const std::string& message) override {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
};

StandardErrorReporter g_defaultReporter;
IErrorReporter* g_reporter = &g_defaultReporter;

}  // namespace

void SetErrorReporter(IErrorReporter* reporter) {
    g_reporter = reporter ? reporter : &g_defaultReporter;
}

IErrorReporter& ErrorReporter() {
    return *g_reporter;
}

// Scoped installs nest: each one puts back the reporter it found, so they must end in reverse
// order of creation.
ScopedErrorReporter::ScopedErrorReporter(IErrorReporter& reporter) : previous_(g_reporter) {
    g_reporter = &reporter;
}

ScopedErrorReporter::~ScopedErrorReporter() {
    g_reporter = previous_;
}

std::string DescribeException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace kn
