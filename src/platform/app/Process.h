#pragma once
// What the process needs before it opens anything:
//  - descriptors 0, 1 and 2 open (on /dev/null when the caller closed them), so the first file the run
//    opens never becomes its stderr and receives warnings;
//  - SIGPIPE ignored: a reader that goes away is a failed write with a reason, not a silent death;
//  - SIGINT, SIGTERM and SIGHUP only noted (stopSignal()), so a run stopped at any moment still ends the
//    ordinary way, with its trace closed and its data written.
#include <signal.h>

class Process {
public:
    // All of the above, the stop signals unblocked if the starter blocked them; the stop handlers are
    // installed as by InstallStopHandlers. Safe to call again.
    static void Prepare();
    // The stop handlers alone (a run started in-process, without Prepare); true when this call installed
    // them. RestoreStopHandlers puts back what was there before.
    static bool InstallStopHandlers();
    static void RestoreStopHandlers();
    // The signal that asked the run to stop, 0 while none did; ClearStopSignal forgets it (a new run).
    static int stopSignal();
    static void ClearStopSignal();
    // "SIGINT", "SIGTERM", "SIGHUP", or "signal N".
    static const char* SignalName(int signal);
};
