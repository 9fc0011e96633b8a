// Serivox: shows the serial number and model of the first attached camera in a dialog; the program
// ends when the dialog closes.
#include <QApplication>

#include "optiport_cameras.h"
#include "serial_dialog.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    serivox::OptiportCameras cameras;
    serivox::SerialDialog dialog(cameras);
    dialog.exec();
    return 0;
}
