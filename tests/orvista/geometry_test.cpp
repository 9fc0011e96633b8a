// The drawing rules: centring and bands, zoom steps and fit, Enter/Esc, the popup window's size rule,
// its zoomed placement and panning; and the command rules of the main window.
#include <QtTest>

#include "commands.h"
#include "popup_geometry.h"
#include "view_geometry.h"

using orvista::Edges;
using orvista::PopupRole;
using orvista::PopupView;
using orvista::Size;
using orvista::ZoomState;

// Registers Edges with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(orvista::Edges)

namespace {

QRect rectOf(const Edges& edges) {
    // Builds the rectangle from the left and top edges plus the width and height Edges reports, so
    // results can be compared with the QRect data columns.
    return QRect(QPoint(edges.left, edges.top), QSize(edges.width(), edges.height()));
}

}  // namespace

class GeometryTest : public QObject {
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void bandsCoverTheRestOfTheClientArea();
    void zoomStepsStopAtFourTimes();
    void zoomIsRefusedInFitMode();
    void fitStretchesOnlyWhenZoomed();
    void liveVideoDrawsOneToOne();
    void enterAndEscape_data();
    void enterAndEscape();
    void popupWindowSize_data();
    void popupWindowSize();
    void popupZoomOneFillsTheClientArea();
    void popupPansOnlyWhereThePictureIsLarger();
    void popupZoomStaysBetweenOneAndFive();
    void commandsNeverEnabled_data();
    void commandsNeverEnabled();
    void commandRules();
    void commandsWithoutHandlerAreDisabled();
};

void GeometryTest::placement_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("placed");
    // (1000 − 640) / 2 + 1 = 181 across and (800 − 480) / 2 + 1 = 161 down.
    QTest::newRow("narrower and lower: centred, one pixel on")
        << QSize(640, 480) << QSize(1000, 800) << QRect(181, 161, 640, 480);
    // Odd margins round down before the extra pixel: (200 − 101) / 2 + 1 = 50 and (100 − 51) / 2 +
    // 1 = 25.
    QTest::newRow("odd margins") << QSize(101, 51) << QSize(200, 100) << QRect(50, 25, 101, 51);
    QTest::newRow("wider and higher: from 0")
        << QSize(1280, 1024) << QSize(800, 600) << QRect(0, 0, 1280, 1024);
    QTest::newRow("same size: from 0") << QSize(800, 600) << QSize(800, 600) << QRect(0, 0, 800, 600);
    // Each axis is decided separately: centred across as (800 − 400) / 2 + 1 = 201, but from 0
    // down because 900 exceeds 600.
    QTest::newRow("narrower only") << QSize(400, 900) << QSize(800, 600) << QRect(201, 0, 400, 900);
}

void GeometryTest::placement() {
    QFETCH(QSize, picture);
    QFETCH(QSize, client);
    QFETCH(QRect, placed);
    Edges edges =
        orvista::picturePlacement({picture.width(), picture.height()}, {client.width(), client.height()});
    QCOMPARE(rectOf(edges), placed);
}

void GeometryTest::bandsCoverTheRestOfTheClientArea() {
    Size client{1000, 800};
    Edges placed = orvista::picturePlacement({640, 480}, client);
    QRegion covered(rectOf(placed));
    int area = placed.width() * placed.height();
    for (const Edges& band : orvista::bandsAround(placed, client)) {
        // Each band must miss everything already covered, and the summed area must equal the
        // client's, so bands and picture tile the client area exactly once.
        QVERIFY(!covered.intersects(rectOf(band)));
        covered += rectOf(band);
        area += band.width() * band.height();
    }
    QCOMPARE(covered, QRegion(0, 0, 1000, 800));
    QCOMPARE(area, 1000 * 800);  // no pixel filled twice
    // The first band is the full-width strip above the picture, down to its top edge at 161.
    QCOMPARE(rectOf(orvista::bandsAround(placed, client)[0]), QRect(0, 0, 1000, 161));
}

void GeometryTest::zoomStepsStopAtFourTimes() {
    ZoomState zoom;
    QList<QSize> targets;
    for (int press = 0; press < 4; ++press) {
        ZoomState::Result result = zoom.zoomIn();
        // The first three presses change the zoom; the fourth returns something other than
        // Changed.
        QCOMPARE(result == ZoomState::Result::Changed, press < 3);
        orvista::ViewDrawing drawing =
            orvista::viewDrawing({640, 480}, {800, 600}, zoom.step(), false, false);
        QVERIFY(drawing.stretched);
        targets << QSize(drawing.target.width(), drawing.target.height());
        QCOMPARE(drawing.scrollSize, (Size{drawing.target.width(), drawing.target.height()}));
    }
    // Each step draws (step + 1) times the picture less 2 pixels: 2 × 640 − 2 = 1278, 3 × 640 − 2
    // = 1918 and 4 × 640 − 2 = 2558, the last held at the limit.
    QCOMPARE(targets, (QList<QSize>{{1278, 958}, {1918, 1438}, {2558, 1918}, {2558, 1918}}));
    for (int press = 0; press < 3; ++press) {
        QVERIFY(zoom.zoomOut() == ZoomState::Result::Changed);
    }
    // Back at step 0, a further zoom out reports Unchanged.
    QVERIFY(zoom.zoomOut() == ZoomState::Result::Unchanged);
    QCOMPARE(zoom.step(), 0);
}

void GeometryTest::zoomIsRefusedInFitMode() {
    ZoomState zoom;
    zoom.zoomIn();
    zoom.toggleFit();
    // In fit mode both directions are refused and the step stays at 1.
    QVERIFY(zoom.zoomIn() == ZoomState::Result::RefusedInFitMode);
    QVERIFY(zoom.zoomOut() == ZoomState::Result::RefusedInFitMode);
    QCOMPARE(zoom.step(), 1);
}

void GeometryTest::fitStretchesOnlyWhenZoomed() {
    orvista::ViewDrawing atOneToOne = orvista::viewDrawing({640, 480}, {800, 600}, 0, true, false);
    QVERIFY(!atOneToOne.stretched);
    // At step 0 fit mode does not stretch: the picture is centred 1:1, and the scroll size is 2
    // pixels less than the picture on each axis.
    QCOMPARE(rectOf(atOneToOne.target), QRect(81, 61, 640, 480));
    QCOMPARE(atOneToOne.scrollSize, (Size{638, 478}));
    orvista::ViewDrawing fitted = orvista::viewDrawing({640, 480}, {800, 600}, 2, true, false);
    QVERIFY(fitted.stretched);
    // Once zoomed, fit mode stretches the picture over the whole 800 × 600 client area.
    QCOMPARE(rectOf(fitted.target), QRect(0, 0, 800, 600));
}

void GeometryTest::liveVideoDrawsOneToOne() {
    // With the last argument true the picture is drawn 1:1 and centred even at step 3.
    orvista::ViewDrawing drawing = orvista::viewDrawing({640, 480}, {800, 600}, 3, false, true);
    QVERIFY(!drawing.stretched);
    QCOMPARE(rectOf(drawing.target), QRect(81, 61, 640, 480));
}

void GeometryTest::enterAndEscape_data() {
    QTest::addColumn<int>("zoomIns");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("leavesFullScreen");
    QTest::newRow("nothing to undo") << 0 << false << false << false;
    QTest::newRow("zoomed") << 2 << false << false << false;
    QTest::newRow("fit at 1:1") << 0 << true << false << false;
    QTest::newRow("full screen") << 0 << false << true << true;
    QTest::newRow("zoomed in full screen") << 3 << true << true << true;
}

void GeometryTest::enterAndEscape() {
    QFETCH(int, zoomIns);
    QFETCH(bool, fit);
    QFETCH(bool, fullScreen);
    QFETCH(bool, leavesFullScreen);
    ZoomState zoom;
    for (int i = 0; i < zoomIns; ++i) {
        zoom.zoomIn();
    }
    if (fit) {
        zoom.toggleFit();
    }
    // backToNormal reports whether full screen should be left, which is exactly when it was on,
    // and in every row resets the step to 0 and switches fit off.
    QCOMPARE(zoom.backToNormal(fullScreen), leavesFullScreen);
    QCOMPARE(zoom.step(), 0);
    QVERIFY(!zoom.fit());
}

void GeometryTest::popupWindowSize_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("role");
    QTest::addColumn<QRect>("window");
    // Role 2 windows sit at y 80, role 1 windows lower at y 550; 640 × 480 scales by 600 / 640 to
    // 600 × 450, and 320 × 240 already fits, so it keeps its size.
    QTest::newRow("1280 x 1024 full view") << QSize(1280, 1024) << 2 << QRect(10, 80, 562, 450);
    QTest::newRow("2000 x 1000 full view") << QSize(2000, 1000) << 2 << QRect(10, 80, 600, 300);
    QTest::newRow("small picture keeps its size") << QSize(320, 240) << 2 << QRect(10, 80, 320, 240);
    QTest::newRow("session window lower down") << QSize(640, 480) << 1 << QRect(10, 550, 600, 450);
    // A negative height is taken by its size, so −1024 gives the same window as 1024.
    QTest::newRow("top-down height counts as its size") << QSize(1280, -1024) << 2 << QRect(10, 80, 562, 450);
}

void GeometryTest::popupWindowSize() {
    QFETCH(QSize, picture);
    QFETCH(int, role);
    QFETCH(QRect, window);
    Edges edges = orvista::popupWindowRect(picture.width(), picture.height(), static_cast<PopupRole>(role));
    QCOMPARE(rectOf(edges), window);
}

void GeometryTest::popupZoomOneFillsTheClientArea() {
    PopupView popup;
    popup.setPictureSize({1280, 1024});
    popup.place({562, 450});
    // At zoom 1 a 1280 × 1024 picture is larger than the 562 × 450 client area, so it scrolls both
    // ways and the visible part fills the client area.
    QVERIFY(popup.scrollsAcross());
    QVERIFY(popup.scrollsDown());
    QCOMPARE(rectOf(popup.visible()), QRect(0, 0, 562, 450));
}

void GeometryTest::popupPansOnlyWhereThePictureIsLarger() {
    PopupView popup;
    popup.setPictureSize({300, 100});
    popup.zoomIn();  // 600 × 200 in a 400 × 300 client area: scrolls across only
    popup.place({400, 300});
    QVERIFY(popup.scrollsAcross());
    QVERIFY(!popup.scrollsDown());
    // The 200-pixel-high picture is centred down the 300-pixel client area: (300 − 200) / 2 = 50.
    QCOMPARE(rectOf(popup.visible()), QRect(0, 50, 400, 200));

    popup.setLastPoint(200, 100);
    // The pan grows by the distance dragged left, 50; the upward 60 is ignored because the picture
    // does not scroll down.
    popup.dragTo(150, 40);  // left by 50, up by 60
    QCOMPARE(popup.panX(), 50);
    QCOMPARE(popup.panY(), 0);
    // The source is the visible part in picture pixels: a pan of 50 at zoom 2 is 25, and the
    // 400-pixel client width is 200 picture pixels.
    QCOMPARE(rectOf(popup.source()), QRect(25, 0, 200, 100));
    popup.dragTo(-1000, 40);  // never past the right edge: 600 − 400
    QCOMPARE(popup.panX(), 200);
    popup.dragTo(5000, 40);  // nor the left one
    QCOMPARE(popup.panX(), 0);
}

void GeometryTest::popupZoomStaysBetweenOneAndFive() {
    PopupView popup;
    popup.setPictureSize({100, 80});
    for (int i = 0; i < 6; ++i) {
        popup.zoomIn();
    }
    // Six presses stop at zoom 5, where 100 × 80 becomes 500 × 400.
    QCOMPARE(popup.zoom(), 5);
    QCOMPARE(popup.zoomedSize(), (Size{500, 400}));
    popup.place({200, 200});
    popup.setLastPoint(100, 100);
    popup.dragTo(0, 0);
    QVERIFY(popup.panX() > 0);
    popup.zoomOut();  // a key resets the pan
    QCOMPARE(popup.panX(), 0);
    for (int i = 0; i < 6; ++i) {
        popup.zoomOut();
    }
    // Zooming out stops at 1, which shows the picture at its own size.
    QCOMPARE(popup.zoom(), 1);
    QCOMPARE(popup.zoomedSize(), (Size{100, 80}));
}

void GeometryTest::commandsNeverEnabled_data() {
    QTest::addColumn<int>("id");
    QTest::newRow("Запись видео") << orvista::command::kRecordVideo;
    QTest::newRow("Показать частоту кадров") << orvista::command::kShowFrameRate;
    QTest::newRow("Захватить кадр с синхронизацией") << orvista::command::kCaptureWithSync;
    QTest::newRow("Печать") << orvista::command::kFilePrint;
    QTest::newRow("Предварительный просмотр") << orvista::command::kFilePrintPreview;
    QTest::newRow("Настройка печати") << orvista::command::kFilePrintSetup;
}

void GeometryTest::commandsNeverEnabled() {
    QFETCH(int, id);
    orvista::ViewerState everything;
    everything.picturePresent = true;
    everything.camera.cameraPresent = everything.camera.streaming = everything.camera.liveMode = true;
    everything.camera.triggerAvailable = everything.side.backgroundSet = true;
    everything.framesCaptured = 5;
    // Neither every flag set nor a default state enables these commands.
    QVERIFY(!orvista::commandUpdate(id, true, everything).enabled);
    QVERIFY(!orvista::commandUpdate(id, true, orvista::ViewerState{}).enabled);
}

void GeometryTest::commandRules() {
    using namespace orvista::command;
    using orvista::CommandUpdate;
    orvista::ViewerState state;
    // Each step changes one field of the state and checks how it changes the enabled and checked
    // result.
    QCOMPARE(orvista::commandUpdate(kZoomIn, true, state), (CommandUpdate{false, false}));
    state.picturePresent = true;
    QCOMPARE(orvista::commandUpdate(kZoomIn, true, state), (CommandUpdate{true, false}));
    QCOMPARE(orvista::commandUpdate(kZoomOut, true, state), (CommandUpdate{false, false}));
    state.zoomStep = 3;
    QCOMPARE(orvista::commandUpdate(kZoomIn, true, state), (CommandUpdate{false, false}));
    QCOMPARE(orvista::commandUpdate(kZoomOut, true, state), (CommandUpdate{true, false}));
    state.camera.streaming = true;
    // While streaming, zooming out is disabled even at step 3, but the full view stays available.
    QCOMPARE(orvista::commandUpdate(kZoomOut, true, state), (CommandUpdate{false, false}));
    QCOMPARE(orvista::commandUpdate(kFullView, true, state), (CommandUpdate{true, false}));
    state.fullViewOpen = true;
    QCOMPARE(orvista::commandUpdate(kFullView, true, state), (CommandUpdate{true, true}));
    state.framesCaptured = 2;
    // With the stream live, frame navigation is disabled although frames were captured, while
    // saving all frames is still allowed.
    QCOMPARE(orvista::commandUpdate(kNextFrame, true, state), (CommandUpdate{false, false}));  // live
    QCOMPARE(orvista::commandUpdate(kSaveAllFrames, true, state), (CommandUpdate{true, false}));
    state.camera.streaming = false;
    QCOMPARE(orvista::commandUpdate(kDeleteFrame, true, state), (CommandUpdate{true, false}));
    state.fullScreen = true;
    QCOMPARE(orvista::commandUpdate(kFullScreen, true, state), (CommandUpdate{true, true}));
    // The camera's commands follow the camera.
    QCOMPARE(orvista::commandUpdate(kStartStopStream, true, state), (CommandUpdate{false, false}));
    state.camera.cameraPresent = state.camera.streaming = state.camera.liveMode = true;
    state.camera.currentPreset = 2;
    QCOMPARE(orvista::commandUpdate(kStartStopStream, true, state), (CommandUpdate{true, true}));
    // With preset 2 the main profile is checked and the preview profile is not.
    QCOMPARE(orvista::commandUpdate(kMainProfile, true, state), (CommandUpdate{true, true}));
    QCOMPARE(orvista::commandUpdate(kPreviewProfile, true, state), (CommandUpdate{true, false}));
}

void GeometryTest::commandsWithoutHandlerAreDisabled() {
    orvista::ViewerState state;
    state.camera.cameraPresent = true;
    QVERIFY(orvista::commandUpdate(orvista::command::kCaptureFrameSet, true, state).enabled);
    // The second argument says whether a handler exists; without one the command is disabled, and
    // a copy command stays disabled even with one.
    QVERIFY(!orvista::commandUpdate(orvista::command::kCaptureFrameSet, false, state).enabled);
    QVERIFY(!orvista::commandUpdate(orvista::command::kEditCopy, true, state).enabled);
}

QTEST_APPLESS_MAIN(GeometryTest)
#include "geometry_test.moc"
