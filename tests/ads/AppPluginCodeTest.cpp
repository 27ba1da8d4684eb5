// The analytics start-up over a recording Java bridge.
#include <gtest/gtest.h>

#include "ads/AppPluginCode.h"
#include "platform/io/Settings.h"
#include "platform/io/Trace.h"
#include "platform/services/JavaBridge.h"

namespace {

// Answers everything with an empty value; the test cares only which object it is.
struct FakeActivity : JavaObject {
    JavaValue Call(const std::string&, const JavaArgs&) override { return {}; }
    JavaValue Get(const std::string&) override { return {}; }
};

// Writes static reads, static calls and constructions to one log, so their order can be checked as
// well as their number.
struct RecordingBridge : IJavaBridge {
    std::string PlayerClassName() const override { return "test.Player"; }
    JavaValue GetStatic(const std::string& cls, const std::string& field) override {
        log.push_back("get " + cls + "." + field);
        // Only the player class's activity field yields an object; any other read comes back
        // empty.
        return cls == "test.Player" && field == "currentActivity" ? JavaValue{activity} : JavaValue{};
    }
    JavaValue CallStatic(const std::string& cls, const std::string& method, const JavaArgs& args) override {
        log.push_back("call " + cls + "." + method);
        lastArgs = args;
        return {};
    }
    JavaRef New(const std::string& cls, const JavaArgs&) override {
        log.push_back("new " + cls);
        return nullptr;
    }
    JavaRef activity = std::make_shared<FakeActivity>();
    std::vector<std::string> log;
    JavaArgs lastArgs;
};

class AppPluginCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::Reset();
        Settings::LoadFile("");
        Settings::Set("AnalyticsKey", "KEY4TEST0000000000ZZ");
        Trace::SetCapture(true);
    }
    void TearDown() override {
        // The bridge is a local of the test body, so its pointer must not stay installed.
        JavaBridge::Install(nullptr);
        Trace::SetCapture(false);
        Settings::Reset();
    }
};

TEST_F(AppPluginCodeTest, StartsFlurryWithTheActivityAndTheKeyThenNothingElse) {
    RecordingBridge bridge;
    JavaBridge::Install(&bridge);
    AppPluginCode::SetupFlurryAnalytics();
    // Comparing the whole log makes an extra call fail as surely as a missing one.
    ASSERT_EQ(bridge.log, (std::vector<std::string>{"get test.Player.currentActivity",
                                                    "call jp.tirvane.plugin.Flurry.Initialize"}));
    ASSERT_EQ(bridge.lastArgs.size(), 2u);
    // The very same object, not just some activity.
    EXPECT_EQ(JavaBridge::AsObject(bridge.lastArgs[0]), bridge.activity);
    EXPECT_EQ(std::get<std::string>(bridge.lastArgs[1]), "KEY4TEST0000000000ZZ");
    // The key must not reach the trace. Searching for its first eight characters also catches a
    // shortened form.
    for (const std::string& line : Trace::captured())
        EXPECT_EQ(line.find("KEY4TEST"), std::string::npos) << line;
}

}  // namespace
