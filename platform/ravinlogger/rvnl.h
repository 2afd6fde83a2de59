#ifndef RVNL_H
#define RVNL_H

// Stream items that steer a log line rather than adding text to it.
namespace RVNL {

// Priority of a line: the smaller the number, the more serious the line.
enum LogMessagePriorityType {
    ErrorPriority = 10,
    WarningPriority = 100,
    TracePriority = 1000
};

// Stream manipulators; EndLine (0) ends the line and writes it.
enum LogStreamManipType {
    EndLine = 0
};

} // namespace RVNL

#endif // RVNL_H
