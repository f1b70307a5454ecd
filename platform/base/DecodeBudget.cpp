/*
 * Sets how much memory picture decodes may hold at once and makes each decode wait for room.
 * DecodeBudgetBytes gives the budget, and CheckDecodeBudget refuses any single decode above it.
 * DecodeAdmission objects add their bytes to one shared, mutex-guarded Gate while they live. A
 * thread's nested admissions count only in its outermost one. Decode time limits scale with pixel
 * count.
 */
#include "platform/base/DecodeBudget.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "platform/base/Error.h"

namespace kn {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kMaxDefaultBudget = uint64_t{2} << 30;

std::atomic<uint64_t> setBudget{0};
std::atomic<double> timeScale{1};

// Worked out once per process and cached; later environment changes are not seen. The variable
// must be a whole positive decimal, so "512MB" or "0" falls back to memory size.
uint64_t DefaultBudget() {
    static const uint64_t budget = [] {
        if (const char* text = std::getenv("KN_DECODE_BUDGET_MB")) {
            char* end = nullptr;
            const unsigned long long mb = std::strtoull(text, &end, 10);
            if (end != text && *end == '\0' && mb > 0) {
                return static_cast<uint64_t>(mb) * kMiB;
            }
        }
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        // When sysconf cannot report memory, the fallback is 1 GiB.
        if (pages <= 0 || pageSize <= 0) {
            return kMaxDefaultBudget / 2;
        }
        return std::min(static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 4,
                        kMaxDefaultBudget);
    }();
    return budget;
}

struct Gate {
    std::mutex mutex;
    std::condition_variable freed;
    uint64_t held = 0;
    int running = 0;
};

Gate& TheGate() {
    static Gate gate;
    return gate;
}

// Admissions this thread holds: a decode inside another (a command that holds its file's whole
// load, and the codec's own admission within it) is counted in the outer one.
thread_local int heldHere = 0;

}  // namespace

uint64_t DecodeBudgetBytes() {
    // Zero in setBudget means none was set.
    const uint64_t set = setBudget.load();
    return set != 0 ? set : DefaultBudget();
}

void SetDecodeBudgetBytes(uint64_t bytes) {
    setBudget = bytes;
    // Waiting admissions recheck against the new budget at once.
    TheGate().freed.notify_all();
}

double DecodeSecondsAllowed(uint64_t pixels) {
    // For example, 300 million pixels gives 30 s, while 50 million gives 5 s, raised to the 10 s
    // floor.
    constexpr double kSecondsPerPixel = 10.0 / 100e6;
    constexpr double kLeastSeconds = 10;
    return std::max(kLeastSeconds, static_cast<double>(pixels) * kSecondsPerPixel) *
           timeScale.load();
}

void SetDecodeTimeScale(double scale) {
    timeScale = scale > 0 ? scale : 1;
}

std::string NeedsText(uint64_t bytes, bool beyond) {
    // Rounds up, so 1.5 MiB reads "2 MB".
    const uint64_t mb = bytes / kMiB + (bytes % kMiB != 0);
    return std::string("it needs ") + (beyond ? "more than " : "") + std::to_string(mb) + " MB.";
}

void CheckDecodeBudget(const std::string& name, uint64_t bytes) {
    if (bytes > DecodeBudgetBytes()) {
        throw TooLargeToOpen(name, bytes);
    }
}

// A nested admission keeps zero bytes, so both the constructor and destructor skip the gate.
DecodeAdmission::DecodeAdmission(uint64_t bytes) : bytes_(heldHere > 0 ? 0 : bytes) {
    if (bytes_ == 0) {
        return;
    }
    Gate& gate = TheGate();
    std::unique_lock lock(gate.mutex);
    // An empty gate admits anything. Otherwise, with a 2048 MiB budget and 1500 held, a 600 MiB
    // request waits: it is under half, but 2100 exceeds 2048.
    gate.freed.wait(lock, [&] {
        if (gate.running == 0) {
            return true;
        }
        const uint64_t budget = DecodeBudgetBytes();
        return bytes_ <= budget / 2 && gate.held + bytes_ <= budget;
    });
    gate.held += bytes_;
    ++gate.running;
    ++heldHere;
}

DecodeAdmission::~DecodeAdmission() {
    if (bytes_ == 0) {
        return;
    }
    --heldHere;
    Gate& gate = TheGate();
    {
        std::lock_guard lock(gate.mutex);
        gate.held -= bytes_;
        --gate.running;
    }
    // Notified after the lock is released, so woken waiters can take it at once.
    gate.freed.notify_all();
}

uint64_t AdmittedDecodeBytes() {
    Gate& gate = TheGate();
    std::lock_guard lock(gate.mutex);
    return gate.held;
}

}  // namespace kn
