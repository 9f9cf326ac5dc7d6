/*
 * Checks how service settings are built from three layers: a shipped JSON file, a user file over
 * it, and environment variables over both. The fixture writes the files to a temp folder, and each
 * Load reads whatever files and variables are there at that moment, so a test changes its inputs
 * first and loads afterwards. A bad user file or variable costs a log line and leaves the value
 * below it in place, while a bad shipped file throws LoadError. Further tests cover masking of
 * secrets, the naming of variables and the default file locations.
 */
#include "platform/sdk/service_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/load_error.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace {

namespace fs = std::filesystem;

// The shipped file also fixes which settings exist and their types: a user member that is not here
// is reported, and one of another type is refused. There is one text, whole number, fraction and
// true/false value to test each kind.
constexpr const char* kShipped = R"({
  "ads": {"sdkKey": "shipped-key", "bannerUnit": "shipped-banner", "retries": 3,
          "fillRate": 0.5, "testMode": false},
  "remoteConfig": {"address": ""}
})";

// Shipped and user files in a folder of their own; variables set here are unset afterwards.
class ServiceConfigFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("wk_services_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        Write(shipped_, kShipped);
    }
    void TearDown() override {
        // Variables belong to the whole process, so one left behind would override the files in
        // later tests. Unsetting a name that is already gone does nothing.
        for (const std::string& v : vars_) unsetenv(v.c_str());
        fs::remove_all(dir_);
    }
    void Write(const fs::path& name, const std::string& text) {
        // Replaces the whole file. The temporary stream closes at the end of the statement, so the
        // text is on disk before a following Load. Binary mode keeps bytes such as 0xFF as given.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    void Env(const std::string& name, const std::string& value) {
        setenv(name.c_str(), value.c_str(), 1);
        vars_.push_back(name);
    }
    wk::ServiceConfig Load() { return wk::ServiceConfig::Load(dir_ / shipped_, dir_ / user_); }

    fs::path dir_;
    const fs::path shipped_ = "shipped.json", user_ = "user.json";
    std::vector<std::string> vars_;
};

TEST_F(ServiceConfigFiles, UserFileOverridesShippedAndEnvironmentOverridesBoth) {
    struct Case {
        const char* user;      // user file, nullptr for none
        const char* env;       // WAKEUP_ADS_BANNER_UNIT, nullptr for unset
        const char* expected;  // ads.bannerUnit
        const char* from;
    };
    // In the last case the variable is set but empty. That still counts as set, so the result is
    // an empty text and not "user-banner".
    const Case cases[] = {
        {nullptr, nullptr, "shipped-banner", "(shipped file)"},
        {R"({"ads": {"bannerUnit": "user-banner"}})", nullptr, "user-banner", "(user file)"},
        {nullptr, "env-banner", "env-banner", "(WAKEUP_ADS_BANNER_UNIT)"},
        {R"({"ads": {"bannerUnit": "user-banner"}})", "env-banner", "env-banner",
         "(WAKEUP_ADS_BANNER_UNIT)"},
        {R"({"ads": {"bannerUnit": "user-banner"}})", "", "", "(WAKEUP_ADS_BANNER_UNIT)"},
    };
    wk::Log::Quiet quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user ? c.user : "-") + " / " + (c.env ? c.env : "-"));
        // The previous case may have left a user file; removing one that is not there is no error.
        fs::remove(dir_ / user_);
        if (c.user) Write(user_, c.user);
        if (c.env)
            Env("WAKEUP_ADS_BANNER_UNIT", c.env);
        else
            unsetenv("WAKEUP_ADS_BANNER_UNIT");
        const wk::ServiceConfig config = Load();
        EXPECT_EQ(config.String("ads", "bannerUnit"), c.expected);
        // Describe ends with the layer the value came from, so this checks the source as well as
        // the value.
        EXPECT_NE(config.Describe("ads", "bannerUnit").find(c.from), std::string::npos)
            << config.Describe("ads", "bannerUnit");
        // Only the one member moved.
        EXPECT_EQ(config.Int("ads", "retries"), 3);
    }
}

TEST_F(ServiceConfigFiles, TypedReadsAndDefaults) {
    Write(user_, R"({"ads": {"retries": 5, "fillRate": 1}})");
    Env("WAKEUP_ADS_TEST_MODE", "true");
    wk::Log::Quiet quiet;
    const wk::ServiceConfig config = Load();
    EXPECT_EQ(config.Int("ads", "retries"), 5);
    // The shipped value is a fraction, and a whole number from the user file is accepted for it.
    EXPECT_DOUBLE_EQ(config.Double("ads", "fillRate"), 1.0);  // a whole number does
    EXPECT_DOUBLE_EQ(config.Double("ads", "retries"), 5.0);
    EXPECT_TRUE(config.Bool("ads", "testMode"));
    EXPECT_EQ(config.String("ads", "missing", "dflt"), "dflt");
    EXPECT_EQ(config.Int("nosection", "retries", 9), 9);
    // Started only now, so that the count below covers just the two mismatched reads. Each returns
    // the caller's fallback and logs one line.
    wk::Log::Capture capture;
    // The user file says 1, but the setting keeps the shipped fraction type, so reading it as a
    // whole number is refused.
    EXPECT_EQ(config.Int("ads", "fillRate", 7), 7);  // a fraction is no whole number
    EXPECT_EQ(config.String("ads", "retries", "x"), "x");
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST_F(ServiceConfigFiles, WrongTypesAreLoggedWithWhereAndTheValueBelowStays) {
    Write(user_, R"({"ads": {"retries": "many", "fillRate": true, "testMode": 1,
                     "bannerUnit": ["a"], "bannerUnti": "typo"},
                     "remoteConfig": 4})");
    // These three settings are now wrong in both upper layers, so the value must come from two
    // layers down, the shipped file.
    Env("WAKEUP_ADS_FILL_RATE", "half");
    Env("WAKEUP_ADS_RETRIES", "2.5");
    Env("WAKEUP_ADS_TEST_MODE", "yes");
    wk::Log::Capture capture;
    wk::Log::Quiet quiet;
    const wk::ServiceConfig config = Load();
    EXPECT_EQ(config.Int("ads", "retries"), 3);
    EXPECT_DOUBLE_EQ(config.Double("ads", "fillRate"), 0.5);
    // The fallback is true on purpose: a false result shows that the shipped value was found and
    // the fallback not used.
    EXPECT_FALSE(config.Bool("ads", "testMode", true));
    EXPECT_EQ(config.String("ads", "bannerUnit"), "shipped-banner");
    const std::string file = (dir_ / user_).string();
    // Six faults in the user file and three in the environment. Together with the count of 9 after
    // the loop, this proves that each is logged once and nothing else is.
    for (const std::string& where :
         {file + ": /ads/retries: is text, not a whole number",
          file + ": /ads/fillRate: is true or false, not a number",
          file + ": /ads/testMode: is a whole number, not true or false",
          file + ": /ads/bannerUnit: is not text, a number or true/false",
          file + ": /ads/bannerUnti: no such setting", file + ": /remoteConfig: not an object",
          std::string("environment WAKEUP_ADS_FILL_RATE: is not a number"),
          std::string("environment WAKEUP_ADS_RETRIES: is not a whole"),
          std::string("environment WAKEUP_ADS_TEST_MODE: is not true")}) {
        bool found = false;
        for (const std::string& line : capture.Lines())
            found = found || line.find(where) != std::string::npos;
        EXPECT_TRUE(found) << where << "\n" << ::testing::PrintToString(capture.Lines());
    }
    EXPECT_EQ(capture.Lines().size(), 9u);
}

TEST_F(ServiceConfigFiles, BrokenUserFileKeepsTheShippedSettings) {
    // Most of these are malformed or of the wrong shape. The 300,000 spaces before "{}" are valid
    // JSON and fail by length alone, and the 100,000 brackets test deep nesting. The 0xFF byte
    // sits in a literal of its own because raw strings do not process escapes.
    const std::string broken[] = {
        R"({"ads": {"bannerUnit": "user-banner")",
        "",
        R"(["ads"])",
        R"({"ads": {"bannerUnit": {"deep": 1}}})",
        std::string(300'000, ' ') + "{}",
        std::string(100'000, '['),
        R"({"ads": {"bannerUnit": "bad utf-8 )"
        "\xff"
        R"("}})",
    };
    for (const std::string& text : broken) {
        SCOPED_TRACE(text.substr(0, 60));
        Write(user_, text);
        wk::Log::Capture capture;
        wk::Log::Quiet quiet;
        const wk::ServiceConfig config = Load();
        EXPECT_EQ(config.String("ads", "bannerUnit"), "shipped-banner");
        // One fault, one line: the whole user file is dropped, however much is wrong with it.
        ASSERT_EQ(capture.Lines().size(), 1u);
        // rfind with position 0 matches only at the start of the line, so the line must open with
        // the file and a path beginning with "/".
        EXPECT_EQ(capture.Lines()[0].rfind("Services: " + (dir_ / user_).string() + ": /", 0), 0u)
            << capture.Lines()[0];
    }
}

TEST_F(ServiceConfigFiles, BrokenShippedFileIsALoadErrorNamingFileAndPath) {
    struct Case {
        std::string text, path;
    };
    // A setting's name must map to exactly one variable. Dashes and underscores are refused, and
    // "sdkKey" and "sdkKEY" clash because both become WAKEUP_ADS_SDK_KEY. Lists and nulls are
    // reported at their own path, not at their section's.
    const Case cases[] = {
        {R"({"ads": )", "/"},
        {R"([])", "/"},
        {R"({"ads": 1})", "/ads"},
        {R"({"ads": {"units": ["a"]}})", "/ads/units"},
        {R"({"ads": {"unit": null}})", "/ads/unit"},
        {R"({"ads": {"bad-name": 1}})", "/ads/bad-name"},
        {R"({"ads": {"sdk_key": 1}})", "/ads/sdk_key"},
        {R"({"ads": {"sdkKey": "a", "sdkKEY": "b"}})", "/ads/sdkKey"},  // one variable for both
        {std::string(300'000, ' ') + "{}", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        Write(shipped_, c.text);
        try {
            Load();
            // Reached only if Load returned, which would mean that a broken file was accepted.
            ADD_FAILURE() << "loaded";
        } catch (const wk::LoadError& e) {
            EXPECT_EQ(e.file(), (dir_ / shipped_).string());
            // An empty path stands for the whole document; the table writes it as "/".
            EXPECT_EQ(e.jsonPath().empty() ? "/" : e.jsonPath(), c.path) << e.what();
        }
    }
    // A missing shipped file is an error too, unlike a missing user file, which is simply skipped.
    fs::remove(dir_ / shipped_);
    EXPECT_THROW(Load(), wk::LoadError);
}

TEST_F(ServiceConfigFiles, SecretsNeverReachTheLog) {
    const std::string secret = "s3cr3t-VALUE";
    Write(shipped_, R"({"ads": {"sdkKey": ")" + secret + R"(", "apiKEY": "", "authToken": "t",
                     "unit": "u"}, "attribution": {"apiKey": "k"},
                     "remoteConfig": {"address": ""}})");
    // Set in the user file, in the environment, quoted inside broken text, and inside an
    // address's user part and query.
    Write(user_, R"({"ads": {"authToken": ")" + secret + R"("}, "attribution": {"apiKey": ")" +
                     secret + R"("}, "remoteConfig": {"address": "https://me:)" + secret +
                     R"(@example.org/rc.json?token=)" + secret + R"("}})");
    Env("WAKEUP_ADS_SDK_KEY", secret);
    wk::Log::Capture capture;
    wk::Log::Quiet quiet;
    wk::ServiceConfig config = Load();
    // Reads hand out the real value; only descriptions and log lines mask it.
    EXPECT_EQ(config.String("ads", "sdkKey"), secret);
    EXPECT_EQ(config.String("attribution", "apiKey"), secret);
    EXPECT_EQ(config.String("ads", "authToken"), secret);
    // Puts the description in the log as well, so the search at the end covers it.
    wk::Log::Write(config.Describe("ads", "sdkKey"));
    // An empty secret is shown as empty, which tells a maintainer that it is not set.
    EXPECT_EQ(config.Describe("ads", "apiKEY"), "ads.apiKEY = (empty) (shipped file)");
    EXPECT_EQ(config.Describe("ads", "unit"), R"(ads.unit = "u" (shipped file))");
    // Cut off inside the secret itself, where a parser's error message could quote the text it
    // stopped at. The next file has the secret in a list, which is the wrong type.
    Write(user_, R"({"ads": {"sdkKey": ")" + secret);
    Load();
    Write(user_, R"({"ads": {"sdkKey": [")" + secret + R"("]}})");
    Load();
    // Without enough lines the search below would pass on an empty log and prove nothing.
    ASSERT_GE(capture.Lines().size(), 5u);
    EXPECT_TRUE(capture.Contains("Services: ads.sdkKey = (secret) (WAKEUP_ADS_SDK_KEY)"));
    EXPECT_TRUE(capture.Contains(
        R"(Services: remoteConfig.address = "https://example.org/rc.json?…" (user file))"));
    for (const std::string& line : capture.Lines())
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST(ServiceConfig, NamesOfVariablesAndSecrets) {
    EXPECT_EQ(wk::ServiceConfig::EnvName("ads", "sdkKey"), "WAKEUP_ADS_SDK_KEY");
    EXPECT_EQ(wk::ServiceConfig::EnvName("remoteConfig", "address"),
              "WAKEUP_REMOTE_CONFIG_ADDRESS");
    // A run of capitals is one word: "feedURL" gives FEED_URL, not FEED_U_R_L.
    EXPECT_EQ(wk::ServiceConfig::EnvName("crossPromotion", "feedURL"),
              "WAKEUP_CROSS_PROMOTION_FEED_URL");
    for (const char* name : {"sdkKey", "apikey", "clientSecret", "TOKEN", "password"})
        EXPECT_TRUE(wk::ServiceConfig::IsSecret(name)) << name;
    // "keyed" contains "key" and still is no secret, so holding the word somewhere is not enough.
    // Upper or lower case makes no difference in the names above.
    for (const char* name : {"bannerUnit", "address", "keyed", ""})
        EXPECT_FALSE(wk::ServiceConfig::IsSecret(name)) << name;
}

TEST(ServiceConfig, UserFileFollowsTheConfigFolderAndShippedFileLoads) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Copied before the first setenv, which may invalidate the pointers from getenv. Afterwards
    // xdg is only tested for null, to know whether to restore the variable or unset it.
    const std::string oldXdg = xdg ? xdg : "",
                      oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/tmp/wk-xdg", 1);
    EXPECT_EQ(wk::UserServicesFile(), fs::path("/tmp/wk-xdg/wakeup/services.json"));
    // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "", 1);
    setenv("HOME", "/tmp/wk-home", 1);
    EXPECT_EQ(wk::UserServicesFile(), fs::path("/tmp/wk-home/.config/wakeup/services.json"));
    // The shipped settings, with no user file in that folder.
    const wk::ServiceConfig config = wk::ServiceConfig::Load();
    EXPECT_EQ(config.String("ads", "sdkKey").size(), 86u);  // the SDK key's form
    EXPECT_EQ(config.String("ads", "rewardedUnit"), "local-rewarded");
    // The fallback "x" shows that the empty address is a value the shipped file sets, not a
    // missing member.
    EXPECT_EQ(config.String("remoteConfig", "address", "x"), "");
    setenv("HOME", oldHome.c_str(), 1);
    if (xdg)
        setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
