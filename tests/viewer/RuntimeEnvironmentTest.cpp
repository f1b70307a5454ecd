#include "viewer/RuntimeEnvironment.h"

#include <gtest/gtest.h>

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
          {"FONTCONFIG_FILE", runtime + "/fonts/fonts.conf"},
          {"MAGICK_CODER_MODULE_PATH", runtime + "/magick"}},
         {{"KELVO_NOTEBOOK_RUNTIME", std::nullopt},
          {"LD_LIBRARY_PATH", std::nullopt},
          {"QT_PLUGIN_PATH", std::nullopt},
          {"FONTCONFIG_FILE", std::nullopt},
          {"MAGICK_CODER_MODULE_PATH", std::nullopt}}},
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedVariables scoped(c.given);
        // Variables a case does not give are absent.
        ScopedVariables absent({{"KELVO_NOTEBOOK_USER_MAGICK_CODER_MODULE_PATH", std::nullopt}});
        RestoreUserEnvironment();
        for (const auto& [name, value] : c.after)
            EXPECT_EQ(Get(name.c_str()), value) << name;
        EXPECT_FALSE(StartedWithRuntime());
    }
}

}  // namespace
}  // namespace kn
