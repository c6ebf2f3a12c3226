#pragma once
// Probes for tests that check whether processes really ended.

#include <string>
#include <vector>

namespace tessvane::test {

// True when no live process has this id: it is absent, or only a zombie waiting for a parent
// (an orphan's zombie may linger where the init process does not reap).
bool process_gone(long pid);

// Polls process_gone for up to `seconds`.
bool wait_process_gone(long pid, double seconds);

// Reads the first integer of a small text file, waiting up to `seconds` for it to appear and be
// complete (a line ending). Returns -1 when it never does.
long wait_for_number(const char* path, int line, double seconds);

// Ids of the live processes (zombies excluded) one of whose arguments contains `needle`.
std::vector<long> processes_mentioning(const std::string& needle);

// Polls processes_mentioning until it finds none, for up to `seconds` (a killed process takes a
// moment to finish dying). Returns what is still running then, empty on success.
std::vector<long> wait_none_mentioning(const std::string& needle, double seconds);

} // namespace tessvane::test
