#pragma once

// Stopping the program with SIGTERM or SIGINT (at the end of a desktop
// session, by a service manager, Ctrl+C): the application quits through its
// normal end, closing its database connection.
//
// Libraries the program loads (the Firebird engine among them) install
// handlers of their own for these signals. So the signals are blocked in every
// thread, before the first thread starts, and read by the main thread from a
// descriptor instead: no other handler ever runs.

// Call first thing in main, before any thread exists.
void blockTerminationSignals();
// Call once the application object exists.
void quitOnTerminationSignals();
