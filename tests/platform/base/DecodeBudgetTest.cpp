// Decodes run together only while their stated needs fit the budget; a big one runs alone.
#include "platform/base/DecodeBudget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

namespace kn {
namespace {

// 100 MiB, that is 104857600 bytes; every row and the over-budget case below are measured against
// this figure.
constexpr uint64_t kBudget = 100 << 20;

// Sets the budget for one test's scope. The destructor sets 0, which the last test shows brings
// back a positive default.
struct BudgetOf {
    explicit BudgetOf(uint64_t bytes) { SetDecodeBudgetBytes(bytes); }
    ~BudgetOf() { SetDecodeBudgetBytes(0); }
};

// Each row holds one admission on this thread, then asks for another on a second thread. The ask
// counts as admitted if it finishes within 200 ms. 30+30 and 60+40 MiB fit the 100 MiB. 60 MiB
// plus 40 MiB and one byte does not. A 60 MiB ask waits beside 10 MiB held, although 70 MiB would
// fit. A 30 MiB ask joins a held 60 MiB one. An ask of 0 passes even with the whole budget held.
TEST(DecodeBudgetTest, DecodesRunTogetherOnlyWhileTheirNeedsFitAndBigOnesRunAlone) {
    const BudgetOf budget(kBudget);
    const struct {
        const char* what;
        uint64_t held;
        uint64_t asked;
        bool admitted;
    } rows[] = {
        {"two small ones", 30 << 20, 30 << 20, true},
        {"small ones that fill the budget", 60 << 20, 40 << 20, true},
        {"a small one past the budget beside a big one", 60 << 20, (40 << 20) + 1, false},
        {"a big one beside a small one", 10 << 20, 60 << 20, false},
        {"a small one beside a big one", 60 << 20, 30 << 20, true},
        {"a need the format does not state", 100 << 20, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Held in an optional so that reset() can end the admission in the middle of the row.
        std::optional<DecodeAdmission> held(std::in_place, row.held);
        // The admission is built and destroyed at once; it blocks only while it waits to be let
        // in.
        std::future<void> other =
            std::async(std::launch::async, [&row] { DecodeAdmission a(row.asked); });
        const bool ready =
            other.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
        EXPECT_EQ(ready, row.admitted);
        // Ending the held admission lets a waiting one in; get() then waits for it. The total must
        // fall back to 0 before the next row.
        held.reset();
        other.get();  // a waiting decode starts once the other one ends
        EXPECT_EQ(AdmittedDecodeBytes(), 0u);
    }
}

TEST(DecodeBudgetTest, ADecodeWithinAnotherOnTheSameThreadIsCountedInTheOuterOne) {
    const BudgetOf budget(kBudget);
    const DecodeAdmission outer(80 << 20);
    // 80+80 MiB would pass the 100 MiB budget, so only the outer need may be counted.
    const DecodeAdmission inner(80 << 20);  // would wait for ever if it were counted again
    EXPECT_EQ(AdmittedDecodeBytes(), uint64_t{80} << 20);
}

// A need exactly equal to the budget passes. 100 MiB plus one byte is refused and reported as 101
// MB, so the size is rounded up to whole megabytes.
TEST(DecodeBudgetTest, ANeedAboveTheBudgetIsRefusedWithWhatItNeeds) {
    const BudgetOf budget(kBudget);
    EXPECT_NO_THROW(CheckDecodeBudget("a.png", kBudget));
    try {
        CheckDecodeBudget("big.png", kBudget + 1);
        ADD_FAILURE() << "admitted";
    } catch (const TooLargeToOpen& e) {
        EXPECT_STREQ(e.what(), "\"big.png\" is too large to open here: it needs 101 MB.");
        EXPECT_EQ(e.Bytes(), kBudget + 1);
    }
}

TEST(DecodeBudgetTest, TheDefaultIsAQuarterOfMemoryAtMostTwoGigabytes) {
    SetDecodeBudgetBytes(0);
    EXPECT_GT(DecodeBudgetBytes(), 0u);
    EXPECT_LE(DecodeBudgetBytes(), uint64_t{2} << 30);
}

}  // namespace
}  // namespace kn
