#include "widgets/TerminationSignal.h"

#include <gtest/gtest.h>

#include <QTest>
#include <csignal>

namespace kn {
namespace {

TEST(TerminationSignalTest, SigtermBecomesOneCallOnTheEventLoop) {
    int calls = 0;
    {
        TTerminationSignal termination([&calls] { ++calls; });
        ASSERT_EQ(std::raise(SIGTERM), 0);
        EXPECT_EQ(calls, 0) << "nothing runs inside the signal handler";
        EXPECT_TRUE(QTest::qWaitFor([&calls] { return calls == 1; }, 2000));
        std::raise(SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&calls] { return calls == 2; }, 2000));
    }
    // The previous handler is back: ignoring the signal now must not end the test.
    std::signal(SIGTERM, SIG_IGN);
    std::raise(SIGTERM);
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace kn
