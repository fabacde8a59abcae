// quarn-scan: the scan engine and the export writers on the command line.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace quarn {

// Exit status: every file read, some file not opened or read (or an output
// not written), a usage error.
enum : int { kScanToolOk = 0, kScanToolFailed = 1, kScanToolUsage = 2 };

// One line of JSON text for a string (quoted, escaped; bytes that are not
// UTF-8 become U+FFFD).
std::string JsonString(const std::string& text);

// A name as the table, the error lines and the progress line show it: control
// characters (newline, escape, the C1 range) and bytes that are not UTF-8
// become \n, \t, \r or \xNN, and a backslash is doubled, so that a file name
// can neither forge an output line nor drive the terminal.
std::string PrintableText(const std::string& text);

// SIGINT, SIGTERM and SIGHUP remove the temporary files of the writes under
// way (a collection, an extracted image) before the process dies of them.
void RemoveTemporaryFilesOnSignals();

// Runs the tool over its arguments (without the program name). The progress
// line goes to err only when progress is true (err is a terminal).
int RunScanTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool progress);

}  // namespace quarn
