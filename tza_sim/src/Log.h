// Diagnostics on standard error, off unless asked for: TZASIM_LOG_LEVEL for the
// whole library, library parameter 200 per handle (the higher of the two counts).
#pragma once

namespace tzasim {

enum LogLevel { kLogError = 1, kLogInfo = 2, kLogDebug = 3 };

int globalLogLevel();
void setGlobalLogLevel(int level);

// printf-style; written when `level` is at most max(global level, handleLevel).
void logLine(int level, int handleLevel, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace tzasim
