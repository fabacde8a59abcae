// The desktop tools' runner: what it reports for each way a tool can end,
// waited for and in the background.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QObject>

#include <memory>
#include <optional>

#include "common/QtWait.h"
#include "ui/ProcessRunner.h"

using namespace quarn;
using quarn::test::WaitFor;

namespace {

struct Case {
    const char* name;
    CToolRun run;
    ToolResult want;
    const char* output;  // what it printed, as kept
};

const Case kCases[] = {
    {"exit 0", {"sh", {"-c", "printf out"}}, ToolResult::Ok, "out"},
    {"exit 3", {"sh", {"-c", "printf out; exit 3"}}, ToolResult::Failed, "out"},
    {"not installed", {"quarn-no-such-tool", {}}, ToolResult::Missing, ""},
    {"too slow", {"sleep", {"30"}, 200}, ToolResult::Failed, ""},
    {"error output left out", {"sh", {"-c", "printf err >&2; printf out"}}, ToolResult::Ok, "out"},
    {"error output merged", {"sh", {"-c", "printf err >&2"}, 0, true, true}, ToolResult::Ok, "err"},
    {"output not kept", {"sh", {"-c", "printf out"}, 0, false}, ToolResult::Ok, ""},
    // The arguments reach the tool as they are, never through a shell.
    {"no shell", {"printf", {"%s", "$HOME;*"}}, ToolResult::Ok, "$HOME;*"},
};

TEST(ProcessRunner, WaitedForToolsEndAsTheyReport)
{
    for (const Case& c : kCases) {
        std::string output;
        EXPECT_EQ(RunToolAndWait(c.run, &output), c.want) << c.name;
        if (c.want != ToolResult::Failed) {
            EXPECT_EQ(output, c.output) << c.name;
        }
    }
}

TEST(ProcessRunner, BackgroundToolsAnswerFromTheEventLoop)
{
    QObject context;
    for (const Case& c : kCases) {
        std::optional<ToolResult> result;
        QByteArray output;
        RunToolAsync(&context, c.run, [&](ToolResult r, const QByteArray& o) {
            result = r;
            output = o;
        });
        EXPECT_FALSE(result) << c.name << ": answered before the loop ran";
        ASSERT_TRUE(WaitFor([&] { return result.has_value(); })) << c.name;
        EXPECT_EQ(*result, c.want) << c.name;
        if (c.want == ToolResult::Ok) {
            EXPECT_EQ(output.toStdString(), c.output) << c.name;
        }
    }

    // A tool whose context goes is stopped, and its answer never comes.
    bool answered = false;
    auto owner = std::make_unique<QObject>();
    RunToolAsync(owner.get(), {"sleep", {"30"}}, [&](ToolResult, const QByteArray&) { answered = true; });
    owner.reset();
    EXPECT_FALSE(WaitFor([&] { return answered; }, 300));
}

}  // namespace
