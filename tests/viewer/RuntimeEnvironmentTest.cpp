/*
 * Checks how the viewer handles the variables its stub sets. RestoreUserEnvironment must put back
 * or remove every variable the runtime took over. ClearStubVariables must drop the staging and
 * pipe variables. ShownPipe and TellWindowShown must accept only a pipe descriptor, then write one
 * byte to it and close it. ScopedVariables applies each case's variables and restores the test
 * process's own values when it is destroyed, so one case's leftovers never reach the next. Get
 * turns getenv's null into nullopt, so an absent variable and an empty one compare as different.
 */
#include "viewer/RuntimeEnvironment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace kn {
namespace {

using Values = std::map<std::string, std::optional<std::string>>;

// Sets (or, for nullopt, removes) the given variables for one case and puts back what the test
// process had at its end.
class ScopedVariables {
public:
    // Saves the earlier value before overwriting it. A variable that was absent is saved as
    // nullopt, so the destructor unsets it rather than leaving it empty.
    explicit ScopedVariables(const Values& values) {
        for (const auto& [name, value] : values) {
            const char* before = std::getenv(name.c_str());
            saved_[name] = before ? std::optional<std::string>(before) : std::nullopt;
            Set(name, value);
        }
    }
    ~ScopedVariables() {
        for (const auto& [name, value] : saved_)
            Set(name, value);
    }
    // An empty string sets the variable to empty instead of removing it. The case where the user
    // had an empty QT_PLUGIN_PATH relies on this.
    static void Set(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

private:
    Values saved_;
};

std::optional<std::string> Get(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// What the stub handed the viewer, and what programs the viewer starts must see afterwards.
TEST(RuntimeEnvironmentTest, TheUsersEnvironmentIsPutBackForTheProgramsTheViewerStarts) {
    const std::string runtime = "/cache/kelvonotebook/KelvoNotebook_Runtime_ab";
    struct Case {
        const char* name;
        Values given;
        Values after;
    } cases[] = {
        {"the user had none of them",
         {{"KELVO_NOTEBOOK_RUNTIME", runtime},
          {"LD_LIBRARY_PATH", runtime + "/lib"},
          {"QT_PLUGIN_PATH", runtime + "/plugins"},
          {"QT_QPA_PLATFORM_PLUGIN_PATH", runtime + "/plugins/platforms"},
          {"FONTCONFIG_FILE", runtime + "/fonts/fonts.conf"},
          {"MAGICK_CODER_MODULE_PATH", runtime + "/magick"},
          {"MAGICK_CONFIGURE_PATH", runtime + "/magick"}},
         {{"KELVO_NOTEBOOK_RUNTIME", std::nullopt},
          {"LD_LIBRARY_PATH", std::nullopt},
          {"QT_PLUGIN_PATH", std::nullopt},
          {"QT_QPA_PLATFORM_PLUGIN_PATH", std::nullopt},
          {"FONTCONFIG_FILE", std::nullopt},
          {"MAGICK_CODER_MODULE_PATH", std::nullopt},
          {"MAGICK_CONFIGURE_PATH", std::nullopt}}},
        {"the user had some, one of them empty",
         {{"KELVO_NOTEBOOK_RUNTIME", runtime},
          {"LD_LIBRARY_PATH", runtime + "/lib:/opt/lib"},
          {"KELVO_NOTEBOOK_USER_LD_LIBRARY_PATH", "/opt/lib"},
          {"QT_PLUGIN_PATH", runtime + "/plugins"},
          {"KELVO_NOTEBOOK_USER_QT_PLUGIN_PATH", ""},
          {"FONTCONFIG_FILE", runtime + "/fonts/fonts.conf"},
          {"KELVO_NOTEBOOK_USER_FONTCONFIG_FILE", "/home/ann/fonts.conf"},
          {"MAGICK_CODER_MODULE_PATH", runtime + "/magick"}},
         {{"KELVO_NOTEBOOK_RUNTIME", std::nullopt},
          {"LD_LIBRARY_PATH", "/opt/lib"},
          {"KELVO_NOTEBOOK_USER_LD_LIBRARY_PATH", std::nullopt},
          {"QT_PLUGIN_PATH", ""},
          {"KELVO_NOTEBOOK_USER_QT_PLUGIN_PATH", std::nullopt},
          {"FONTCONFIG_FILE", "/home/ann/fonts.conf"},
          {"KELVO_NOTEBOOK_USER_FONTCONFIG_FILE", std::nullopt},
          {"MAGICK_CODER_MODULE_PATH", std::nullopt}}},
        {"not started against a runtime: nothing is touched",
         {{"KELVO_NOTEBOOK_RUNTIME", std::nullopt},
          {"LD_LIBRARY_PATH", "/opt/lib"},
          {"KELVO_NOTEBOOK_USER_LD_LIBRARY_PATH", "/elsewhere"}},
         {{"LD_LIBRARY_PATH", "/opt/lib"}, {"KELVO_NOTEBOOK_USER_LD_LIBRARY_PATH", "/elsewhere"}}},
    };
    // Each case builds its own ScopedVariables. It is destroyed at the end of the iteration, after
    // `absent`, so the variables are back to the process's values before the next case sets its
    // own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedVariables scoped(c.given);
        // Variables a case does not give are absent.
        ScopedVariables absent({{"KELVO_NOTEBOOK_USER_MAGICK_CODER_MODULE_PATH", std::nullopt},
                                {"KELVO_NOTEBOOK_USER_MAGICK_CONFIGURE_PATH", std::nullopt},
                                {"KELVO_NOTEBOOK_USER_QT_QPA_PLATFORM_PLUGIN_PATH", std::nullopt}});
        // Trace of the second case: LD_LIBRARY_PATH "<runtime>/lib:/opt/lib" with the user copy
        // "/opt/lib" becomes "/opt/lib", and the copy is removed. The empty user copy of
        // QT_PLUGIN_PATH leaves QT_PLUGIN_PATH empty, not unset. MAGICK_CODER_MODULE_PATH has no
        // user copy, so it is removed.
        RestoreUserEnvironment();
        for (const auto& [name, value] : c.after)
            EXPECT_EQ(Get(name.c_str()), value) << name;
        // After the call, the runtime variable is gone in every case, and in the third case it was
        // never set.
        EXPECT_FALSE(StartedWithRuntime());
    }
}

// What the stub told the viewer alone goes once the viewer has read it: programs the viewer
// starts must not take the staging folder or the stub's pipe for their own.
TEST(RuntimeEnvironmentTest, TheStubsVariablesAreClearedForTheProgramsTheViewerStarts) {
    // LD_LIBRARY_PATH is given only to show that variables outside the stub's two are left as they
    // were.
    ScopedVariables given({{"KELVO_NOTEBOOK_STAGING", "/cache/kelvonotebook/KelvoNotebook_Temp.a"},
                           {"KELVO_NOTEBOOK_SHOWN_FD", "9"},
                           {"LD_LIBRARY_PATH", "/opt/lib"}});
    ClearStubVariables();
    EXPECT_EQ(Get("KELVO_NOTEBOOK_STAGING"), std::nullopt);
    EXPECT_EQ(Get("KELVO_NOTEBOOK_SHOWN_FD"), std::nullopt);
    EXPECT_EQ(Get("LD_LIBRARY_PATH"), "/opt/lib");
}

// The viewer writes one byte on the stub's pipe once its window shows, and on nothing else.
TEST(RuntimeEnvironmentTest, TheWindowIsToldOnTheStubsPipeAlone) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // An open descriptor that is not a pipe, so the "a file" case can only be refused because of
    // its type.
    const int file = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    const struct {
        const char* name;
        std::optional<std::string> value;
        int expected;
    } cases[] = {
        {"not set", std::nullopt, -1},
        {"empty", "", -1},
        {"not a number", "4x", -1},
        {"standard error", "2", -1},
        {"not open", "999", -1},
        {"a file, not a pipe", std::to_string(file), -1},
        {"the pipe", std::to_string(fds[1]), fds[1]},
    };
    // "2" is refused even though standard error is open, and "999" is refused because no such
    // descriptor is open. Only the real pipe's write end comes back as itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedVariables given({{"KELVO_NOTEBOOK_SHOWN_FD", c.value}});
        EXPECT_EQ(ShownPipe(), c.expected);
    }
    // Kept from the programs the viewer starts, written once and closed.
    EXPECT_EQ(fcntl(fds[1], F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    TellWindowShown(fds[1]);
    // fcntl returning -1 shows that TellWindowShown closed the descriptor after writing.
    EXPECT_EQ(fcntl(fds[1], F_GETFD), -1);
    char bytes[4];
    // The buffer holds four bytes, but exactly one arrives. The second read returns 0 (end of
    // file) because the only write end is now closed.
    EXPECT_EQ(read(fds[0], bytes, sizeof bytes), 1);
    EXPECT_EQ(read(fds[0], bytes, sizeof bytes), 0);
    // A descriptor of -1 must be ignored without touching any other descriptor.
    TellWindowShown(-1);
    close(fds[0]);
    close(file);
}

}  // namespace
}  // namespace kn
