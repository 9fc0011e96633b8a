// The histogram window and background subtraction on the live picture of a simulated colour camera:
// the commands' enabling with the camera side's handlers, the background taken off every frame the
// view takes in, and the histogram window following the stream.
#include <QtTest>

#include <QLineEdit>
#include <QPushButton>

#include "background.h"
#include "dialog_controls.h"
#include "histogram_dialog.h"
#include "viewer_testing.h"

using namespace orvista::command;
using orvista::HistogramChannel;
using orvista::test::eventually;
using orvista::test::model;
using Viewer = orvista::test::SimulatedViewer;
using qtsharedtest::control;

namespace {

std::vector<std::uint8_t> shownPixels(const orvista::Document& document) {
    const orvista::Picture& picture = *document.picture();
    return {picture.pixels(), picture.pixels() + picture.pixelBytes()};
}

std::vector<std::uint8_t> latestFrame(Viewer& v) {
    std::vector<std::uint8_t> frame;
    v.camera.worker().frames().withLatest([&](const orvista::LivePicture& live) { frame = live.pixels; });
    return frame;
}

// Stops live video; once it is stopped no frame arrives any more.
void stopLiveVideo(Viewer& v) {
    v.frame.runCommand(kStartStopStream);
    QVERIFY(eventually([&] { return !v.state().streaming; }));
}

}  // namespace

class HistogramLiveTest : public QObject {
    Q_OBJECT

private slots:
    void backgroundIsTakenOffEveryFrameTakenIn();
    void histogramFollowsTheLivePicture();
};

void HistogramLiveTest::backgroundIsTakenOffEveryFrameTakenIn() {
    Viewer v;
    QCOMPARE(v.command(kSetBackground), (orvista::CommandUpdate{false, false}));
    v.simulator.plug(model("colour.json"));
    QVERIFY(v.streamingFrom("USB Colour LC130-0"));
    QVERIFY(eventually([&] { return v.camera.framesShown() >= 2; }));
    QCOMPARE(v.command(kSetBackground), (orvista::CommandUpdate{true, false}));
    QCOMPARE(v.command(kSubtractBackground), (orvista::CommandUpdate{false, false}));

    v.frame.runCommand(kSetBackground);
    const std::vector<std::uint8_t> background = shownPixels(v.document);
    QCOMPARE(v.command(kSubtractBackground), (orvista::CommandUpdate{true, false}));
    v.frame.runCommand(kSubtractBackground);
    QCOMPARE(v.command(kSubtractBackground), (orvista::CommandUpdate{true, true}));
    QCOMPARE(v.command(kSetBackground), (orvista::CommandUpdate{false, false}));
    const quint64 shown = v.camera.framesShown();
    QVERIFY(eventually([&] { return v.camera.framesShown() >= shown + 3; }));

    stopLiveVideo(v);
    QCOMPARE(v.command(kSubtractBackground), (orvista::CommandUpdate{false, true}));
    // The full-view toggle takes the last frame in again: it is shown with the background taken off,
    // once (the picture shown before had it taken off already).
    v.frame.runCommand(kFullView);
    v.frame.runCommand(kFullView);
    std::vector<std::uint8_t> expected = latestFrame(v);
    QCOMPARE(expected.size(), background.size());
    const std::vector<std::uint8_t> frame = expected;
    orvista::subtractBackground(expected, background);
    QVERIFY2(expected != frame, "the scene moved: parts of it are brighter than the background");
    QVERIFY(shownPixels(v.document) == expected);
}

// Brightness and red of the live picture; when live video stops, the window ends on the histogram of
// the picture last shown.
void HistogramLiveTest::histogramFollowsTheLivePicture() {
    Viewer v;
    v.frame.show();  // the view feeds the window as it paints
    QVERIFY(QTest::qWaitForWindowExposed(&v.frame));
    v.simulator.plug(model("colour.json"));
    QVERIFY(v.streamingFrom("USB Colour LC130-0"));
    v.frame.runCommand(kHistogram);
    orvista::HistogramDialog* dialog = v.frame.view().histogramDialog();
    QVERIFY(dialog && dialog->isVisible());
    for (int id : {orvista::kChannelButtonIds[0], orvista::kChannelButtonIds[1]}) {
        control<QPushButton>(*dialog, id)->click();
    }
    auto* redMean = control<QLineEdit>(*dialog, orvista::kMeanTextIds[1]);
    auto* brightnessMaximum = control<QLineEdit>(*dialog, orvista::kMaximumTextIds[0]);
    QVERIFY(eventually([&] { return !redMean->text().isEmpty() && !brightnessMaximum->text().isEmpty(); }));
    QCOMPARE(dialog->plot().curves().size(), 2u);

    stopLiveVideo(v);
    orvista::ChannelSet both;
    both.set(HistogramChannel::Brightness, true);
    both.set(HistogramChannel::Red, true);
    QVERIFY(eventually([&] {
        const orvista::Picture& picture = *v.document.picture();
        const std::optional<orvista::Histogram> last =
            orvista::computeHistogram({picture.pixels(), picture.pixelBytes()}, 24, both);
        return redMean->text() == QString::number((*last)[HistogramChannel::Red].mean) &&
               brightnessMaximum->text() == QString::number((*last)[HistogramChannel::Brightness].maximum);
    }));
}

QTEST_MAIN(HistogramLiveTest)
#include "histogram_live_test.moc"
