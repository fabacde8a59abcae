// Running the desktop's tools: always the program itself with an argument
// list, never through a shell, found on the PATH.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QByteArray;
class QObject;

namespace quarn {

enum class ToolResult {
    Ok,       // ran and exited 0
    Missing,  // the program is not installed
    Failed,   // could not start, crashed, timed out or exited non-zero
};

struct CToolRun {
    std::string program;
    std::vector<std::string> args;
    int timeoutMs = 0;             // stopped and failed after this long; 0: no limit
    bool keepOutput = true;        // false: what it prints goes nowhere
    bool mergeErrorOutput = false;  // its error output too; otherwise that goes nowhere
};

// Runs the tool and waits for it; output, when given, gets what it printed.
ToolResult RunToolAndWait(const CToolRun& run, std::string* output = nullptr);

using ToolDone = std::function<void(ToolResult result, const QByteArray& output)>;

// Starts the tool and returns at once. done follows from the event loop once
// the tool has ended. A tool still running when context goes is killed and
// done never runs; with no context the tool is nobody's, and may outlive us.
void RunToolAsync(QObject* context, const CToolRun& run, ToolDone done);

}  // namespace quarn
