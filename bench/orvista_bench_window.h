// What Orvista's window benchmarks share: a file chooser that chooses nothing, the GUI thread's longest
// stall (the longest gap between two ticks of a 2 ms timer), and running the event loop as the
// program's loop runs it, blocking while it has nothing to do.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "camera_binding.h"
#include "document.h"
#include "main_frame.h"

namespace orvista::bench {

class NoFiles : public orvista::FileChooser {
public:
    QString openPath(QWidget*) override { return {}; }
    QString savePath(QWidget*, const QString&) override { return {}; }
};

// The main window with its camera side, shown, as the program puts it together.
struct BenchWindow {
    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("orvista.ini")), QSettings::IniFormat};
    orvista::Document document;
    NoFiles files;
    orvista::MainFrame frame{document, files, settings};
    orvista::CameraBinding camera{frame, document, std::make_unique<orvista::OptiportSdk>()};

    BenchWindow() { frame.show(); }
};

// The longest gap between two ticks of a 2 ms timer on the GUI thread, from reset() on.
class StallMeter {
public:
    StallMeter() {
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.start(2);
    }
    void reset() {
        clock_.restart();
        longest_ = 0;
    }
    qint64 longestMs() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// Runs the event loop, blocking while it has nothing to do (as the program's loop does), until
// `condition` holds; false after `timeoutMs`.
inline bool runUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

inline void runFor(int ms) {
    runUntil([] { return false; }, ms);
}

}  // namespace orvista::bench
