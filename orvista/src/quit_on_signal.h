// Ends the application's event loop on SIGTERM, SIGINT or SIGHUP, so that a viewer stopped from a
// terminal or by a script closes its cameras and windows as when its window is closed, instead of
// dying with its streams running.
#pragma once

class QObject;

namespace orvista {

// Installs handlers for the three signals that only write a byte to a pipe (whichever thread takes the
// signal); the GUI thread's event loop watches the pipe and quits. The watcher lives as a child of
// `parent`. Returns false when the pipe or a handler cannot be had.
bool quitOnTerminationSignals(QObject* parent);

}  // namespace orvista
