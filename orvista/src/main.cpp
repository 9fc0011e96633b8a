// Orvista, the operator's viewer: one document, one main window around one image view, and the camera
// side bound to them. A BMP file named on the command line is opened as the picture.
#include <QApplication>
#include <QSettings>

#include "camera_binding.h"
#include "document.h"
#include "main_frame.h"
#include "quit_on_signal.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvista"));
    QApplication::setOrganizationName(QStringLiteral("Orvista"));
    QSettings settings;

    orvista::Document document;
    orvista::DialogFileChooser files;
    orvista::MainFrame frame(document, files, settings);
    QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        frame.view().openPath(arguments.at(1));
    }
    // The camera side goes before the window: live video stops before the view and the document go.
    orvista::CameraBinding camera(frame, document, std::make_unique<orvista::OptiportSdk>());
    // Stopped from a terminal or a script, the viewer ends as when its window is closed.
    orvista::quitOnTerminationSignals(&application);
    frame.show();
    return QApplication::exec();
}
