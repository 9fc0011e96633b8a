// Serivox's dialog through liboptiport.so on a camera of the camsim program, in the private runtime
// directory the test runs in (LINKWELL_RUNTIME_DIR).
#include <QtTest>

#include <QLineEdit>
#include <QPushButton>
#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include "camera_check.h"
#include "dialog_controls.h"
#include "optiport_cameras.h"
#include "serial_dialog.h"
#include "test_support.h"

using qtsharedtest::control;
using testsupport::ChildProcess;

// Runs one camsim process for the whole suite, and each test builds its own dialog against the
// shared Optiport camera source.
class SerivoxOnSimulator : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void showsTheSerialAndModelOfTheCamera();
    void keepsTheSerialWhenTheCameraIsUnplugged();

private:
    std::unique_ptr<ChildProcess> camsim_;
    serivox::OptiportCameras cameras_;
};

void SerivoxOnSimulator::initTestCase() {
    QVERIFY(qEnvironmentVariableIsSet("LINKWELL_RUNTIME_DIR"));
    camsim_ = std::make_unique<ChildProcess>(std::vector<std::string>{CAMSIM_PROGRAM, COLOUR_MODEL});
    // camsim announces each camera once it serves it.
    std::optional<std::string> announcement = camsim_->readLine();
    QVERIFY(announcement.has_value());
    // Waiting for the announcement of cam-0001 keeps the tests from opening a dialog before the
    // simulator serves the camera.
    QVERIFY2(announcement->starts_with("cam-0001 "), announcement->c_str());
}

void SerivoxOnSimulator::cleanupTestCase() {
    // SIGTERM lets camsim shut down by itself, so wait returning 0 checks a clean exit; a death by
    // the signal would give 128 plus the signal number.
    camsim_->kill(SIGTERM);
    QCOMPARE(camsim_->wait(), 0);
}

void SerivoxOnSimulator::showsTheSerialAndModelOfTheCamera() {
    serivox::SerialDialog dialog(cameras_);
    // The fields are compared right after construction, with no show or click, so constructing the
    // dialog must already have run the check.
    QCOMPARE(control<QLineEdit>(dialog, serivox::kSerialEditId)->text(), QStringLiteral("000a.00001021"));
    QCOMPARE(control<QLineEdit>(dialog, serivox::kStatusEditId)->text(),
             QString::fromUtf8(serivox::kStatusCheckedPrefix) + "USB Colour LC130");
}

void SerivoxOnSimulator::keepsTheSerialWhenTheCameraIsUnplugged() {
    serivox::SerialDialog dialog(cameras_);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A second camsim run that unplugs the camera; waiting for its exit code 0 makes sure the
    // camera is gone before the click.
    ChildProcess unplug({CAMSIM_PROGRAM, "unplug", "cam-0001"});
    QCOMPARE(unplug.wait(), 0);

    // The second check finds no camera: the status must say so, while the serial from the first
    // check stays in place.
    QTest::mouseClick(control<QPushButton>(dialog, serivox::kCheckButtonId), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>(dialog, serivox::kSerialEditId)->text(), QStringLiteral("000a.00001021"));
    QCOMPARE(control<QLineEdit>(dialog, serivox::kStatusEditId)->text(),
             QString::fromUtf8(serivox::kStatusNoDevices));
}

QTEST_MAIN(SerivoxOnSimulator)
#include "simulator_test.moc"
