// A trace line built field by field must read exactly as the JSON library writes the same object: the
// traces of earlier runs are compared byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/io/Trace.h"
#include "platform/io/TraceLine.h"
#include "platform/objects/Engine.h"
#include "support/AllocationCounter.h"

namespace {
using Json = nlohmann::ordered_json;

// Trace and Engine are reached through static calls, so their state outlives a test. Each test
// therefore starts from a reset engine with capture on, and leaves capture off and the engine
// reset behind it. Both() needs that start: it takes the newest captured line and compares it with
// one whose frame is fixed at 0.
class TraceLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Trace::SetCapture(true);
    }
    void TearDown() override {
        Trace::SetCapture(false);
        Engine::Reset();
    }
    // The line `build` writes, and the one the JSON library makes of `fields`.
    static std::pair<std::string, std::string> Both(const std::function<void(TraceLine&)>& build,
                                                    const Json& fields) {
        {
            // The inner block ends the line's life before captured() is read: the line is handed
            // to the trace when it is destroyed, so without the block back() would not find it.
            TraceLine line("e");
            build(line);
        }
        // An ordered_json keeps keys in the order they were inserted, so frame and event come
        // first and the case's fields follow in their own order. A sorted object would put event
        // before frame.
        Json j;
        j["frame"] = 0;
        j["event"] = "e";
        for (auto& [k, v] : fields.items()) j[k] = v;
        // An indent of -1 gives one compact line, and false leaves non-ASCII text as it is. The
        // replace handler turns broken UTF-8 into U+FFFD; the default handler would throw on the
        // "bad" field.
        return {Trace::captured().back(), j.dump(-1, ' ', false, Json::error_handler_t::replace)};
    }
};

TEST_F(TraceLineTest, ReadsAsTheJsonLibraryWritesTheSameFields) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(TraceLine&)> build;
        Json fields;
    };
    // A brace list whose elements are all pairs starting with a string becomes a JSON object. Real
    // arrays are spelled Json::array so that they cannot be taken for one.
    const Case cases[] = {
        {"integers",
         [](TraceLine& l) { l.Add("a", -7).Add("b", int64_t{-9000000000}).Add("c", uint32_t{4000000000u}); },
         {{"a", -7}, {"b", int64_t{-9000000000}}, {"c", uint32_t{4000000000u}}}},
        {"floats as the library widens them",
         [](TraceLine& l) {
             // The library stores a float as a double and prints the shortest text that reads back
             // as that double, so 0.1f comes out as 0.10000000149011612 and not 0.1. Negative zero
             // keeps its sign.
             l.Add("a", 0.1f)
                 .Add("b", 1.0f)
                 .Add("c", 1e-5f)
                 .Add("d", -0.0f)
                 .Add("e", 3e38f)
                 .Add("f", 29.983334f);
         },
         {{"a", 0.1f}, {"b", 1.0f}, {"c", 1e-5f}, {"d", -0.0f}, {"e", 3e38f}, {"f", 29.983334f}}},
        {"non-finite floats",
         [&](TraceLine& l) { l.Add("a", nan).Add("b", -inf); },
         {{"a", nan}, {"b", -inf}}},
        {"bool and null",
         [](TraceLine& l) { l.Add("a", true).Add("b", false).Add("c", nullptr); },
         {{"a", true}, {"b", false}, {"c", nullptr}}},
        {"escapes and control characters",
         [](TraceLine& l) { l.Add("q\"k", "a\"b\\c\n\t\r\b\f").Add("ctl", std::string("\x01\x1f\x7f", 3)); },
         {{"q\"k", "a\"b\\c\n\t\r\b\f"}, {"ctl", std::string("\x01\x1f\x7f", 3)}}},
        {"UTF-8, whole and broken",
         [](TraceLine& l) { l.Add("ja", "\xe3\x81\x82").Add("bad", "x\xff\xc3y"); },
         {{"ja", "\xe3\x81\x82"}, {"bad", "x\xff\xc3y"}}},
        {"nested arrays",
         [](TraceLine& l) {
             // Builds [null,[2,true],[]]: commas have to be right after a null, after a nested
             // array and around an empty one.
             l.BeginArray("cells")
                 .Item(nullptr)
                 .BeginArray()
                 .Item(2)
                 .Item(true)
                 .EndArray()
                 .BeginArray()
                 .EndArray();
             // The first EndArray closes "cells" itself, so "empty" and "after" are fields of the
             // line again.
             l.EndArray().BeginArray("empty").EndArray().Add("after", 1);
         },
         {{"cells", Json::array({nullptr, Json::array({2, true}), Json::array()})},
          {"empty", Json::array()},
          {"after", 1}}},
        {"an array left open is closed",
         [](TraceLine& l) { l.BeginArray("p").Item(1.5f).Item(-2.0f); },
         {{"p", Json::array({1.5f, -2.0f})}}},
        {"any JSON value",
         [](TraceLine& l) {
             l.AddJson("size", Json::array({450.0f, 800.0f})).AddJson("o", {{"k", "v"}});
         },
         {{"size", Json::array({450.0f, 800.0f})}, {"o", {{"k", "v"}}}}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto [built, reference] = Both(tc.build, tc.fields);
        EXPECT_EQ(built, reference);
    }
}

TEST_F(TraceLineTest, WritesNothingWhileTheTraceIsOffAndAllocatesNothingOnceWarm) {
    Trace::SetCapture(false);
    // The temporary dies at the end of this statement, while capture is still off, so its line
    // must not turn up in the list read below.
    TraceLine("e").Add("a", 1);
    Trace::SetCapture(true);
    EXPECT_TRUE(Trace::captured().empty());

    // The capture list allocates per line; the file path alone is what play pays.
    Trace::SetCapture(false);
    const std::string path = ::testing::TempDir() + "lb_traceline.jsonl";
    // Without an open file the loop below would write nothing, and a count of zero allocations
    // would prove nothing.
    ASSERT_TRUE(Trace::Open(path));
    // "cells" is left open on purpose; the one EndArray closes the inner array, so closing at the
    // end of the line is measured too.
    auto write = [] {
        TraceLine("board")
            .Add("reason", "refill")
            .Add("time", 12.5f)
            .BeginArray("cells")
            .Item(nullptr)
            .BeginArray()
            .Item(3)
            .Item(false)
            .EndArray();
    };
    // The first line may allocate while buffers grow, so it is written before counting starts.
    write();
    AllocationCounter::Start();
    for (int i = 0; i < 100; ++i) write();
    EXPECT_EQ(AllocationCounter::Stop(), 0);
    Trace::Close();
    std::remove(path.c_str());
}
}  // namespace
