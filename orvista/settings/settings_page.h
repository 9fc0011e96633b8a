// A page of the settings dialog: a child window of the dialog's tab control that shows and adjusts one
// side of the current camera. It knows its camera by name (empty: none) and re-reads it at every
// refresh; with no camera a refresh does nothing and the controls keep their last state.
#pragma once

#include <QString>
#include <QWidget>

namespace orvista {

inline constexpr int kSettingsPageWidth = 155;  // dialog units

class SettingsPage : public QWidget {
    Q_OBJECT

public:
    // `heightUnits` in dialog units of the dialog's font, which the page takes from `parent`.
    SettingsPage(int heightUnits, QWidget* parent);

    const QString& camera() const { return camera_; }
    void setCamera(const QString& camera) { camera_ = camera; }

    // Re-reads the camera's values (nothing without a camera), then shows the page's values.
    void refresh();

protected:
    // What a refresh reads from a camera.
    virtual void read() {}
    // Moves the page's values into its controls, with or without a camera.
    virtual void showValues() {}

private:
    QString camera_;
};

}  // namespace orvista
