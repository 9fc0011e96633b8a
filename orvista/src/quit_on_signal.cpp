#include "quit_on_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace orvista {

namespace {

// The pipe's write end, read by the signal handler; one per process.
int signalPipeWrite = -1;

void announceSignal(int) {
    int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a pending quit: the byte may be dropped.
    [[maybe_unused]] ssize_t written = write(signalPipeWrite, &byte, 1);
    errno = savedErrno;
}

}  // namespace

bool quitOnTerminationSignals(QObject* parent) {
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    signalPipeWrite = ends[1];
    struct sigaction action {};
    action.sa_handler = announceSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        if (sigaction(signalNumber, &action, nullptr) != 0) {
            return false;
        }
    }
    int readEnd = ends[0];
    auto* notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [readEnd] {
        std::array<char, 16> bytes{};
        while (read(readEnd, bytes.data(), bytes.size()) > 0) {
        }
        QCoreApplication::quit();
    });
    QObject::connect(notifier, &QObject::destroyed, [readEnd] { close(readEnd); });
    return true;
}

}  // namespace orvista
