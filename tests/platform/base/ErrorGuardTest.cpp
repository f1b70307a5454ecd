/*
 * Checks RunGuarded and the scoped receivers. RunGuarded returns true when its function runs
 * through. Otherwise it turns any thrown value into one report, with the message of an Error or
 * "Unknown error" for anything else. ScopedErrorReporter and ScopedNotifier route reports and
 * messages to a receiver while they live, and the nearest scope wins. When an inner scope ends,
 * the outer receivers get everything again.
 */
#include "platform/base/ErrorGuard.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Notifier.h"

namespace kn {
namespace {

// Implements both receiver interfaces, so one object can record reports and messages in the order
// they arrive.
struct Recorder : IErrorReporter, INotifier {
    std::vector<std::string> errors, messages;
    void ReportError(const std::string& m) override { errors.push_back(m); }
    void ShowMessage(const std::string& m) override { messages.push_back(m); }
};

TEST(ErrorGuardTest, ExceptionBecomesOneReportAndTheProgramGoesOn) {
    Recorder recorder;
    ScopedErrorReporter scope(recorder);
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_FALSE(RunGuarded([] { throw Error("Cannot open \"a.kvb\": No such file"); }));
    // A thrown int carries no message, so the report reads "Unknown error".
    EXPECT_FALSE(RunGuarded([] { throw 42; }));
    EXPECT_EQ(recorder.errors,
              (std::vector<std::string>{"Cannot open \"a.kvb\": No such file", "Unknown error"}));
}

// Each inner scope must take both reports and messages while it lives. After it ends, the outer
// receivers must get them again.
TEST(ErrorGuardTest, ScopesRestoreThePreviousReceivers) {
    Recorder outer, inner;
    ScopedErrorReporter a(outer);
    ScopedNotifier n(outer);
    {
        ScopedErrorReporter b(inner);
        ScopedNotifier m(inner);
        RunGuarded([] { throw Error("inner"); });
        ShowMessage("Not find Stubrun.exe");
    }
    RunGuarded([] { throw Error("outer"); });
    EXPECT_EQ(inner.errors, std::vector<std::string>{"inner"});
    EXPECT_EQ(inner.messages, std::vector<std::string>{"Not find Stubrun.exe"});
    EXPECT_EQ(outer.errors, std::vector<std::string>{"outer"});
}

}  // namespace
}  // namespace kn
