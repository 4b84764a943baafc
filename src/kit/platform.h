// The few operating-system services the game needs beside the window: the process table, starting
// another program, the process's memory, and the working folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// True while a process runs whose program file name (without folders) begins with `nameUtf8`.
bool ProgramRunning(std::string_view nameUtf8);
// Starts a program (disk path) with arguments, detached; false when it could not be started.
bool StartProgram(const std::string& diskPath, const std::vector<std::string>& arguments);
// Resident memory of this process in bytes, 0 when unknown.
long long WorkingSetBytes();
// The working folder as a UTF-8 disk path.
std::string WorkingFolder();
// A monotonic real-time clock in nanoseconds (for measuring, whatever clock the kit runs on).
long long SteadyNanoseconds();
// Sleeps in real time, whatever clock the kit runs on.
void SleepMs(int ms);
// The folder that holds the running program, empty when unknown.
std::string ExecutableFolder();

}  // namespace kit
