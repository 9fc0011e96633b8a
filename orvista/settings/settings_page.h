// A page of the settings dialog: a child window of the dialog's tab control that shows and adjusts one
// side of the current camera. It knows its camera by name (empty: none) and re-reads it at every
// refresh; with no camera a refresh does nothing and the controls keep their last state.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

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

// "Цвет": the colour settings (filled in with the colour page).
class ColorPage : public SettingsPage {
    Q_OBJECT

public:
    explicit ColorPage(QWidget* parent);
};

// "Механические": the lens mechanics (filled in with the mechanics page).
class MechanicsPage : public SettingsPage {
    Q_OBJECT

public:
    explicit MechanicsPage(QWidget* parent);
};

inline constexpr int kInputEventEditId = 1139;

// "Синхронизация": capture on command and the camera's signals; so far the line that reports the last
// input-signal event, which the view writes.
class SyncPage : public SettingsPage {
    Q_OBJECT

public:
    explicit SyncPage(QWidget* parent);

    const QString& inputEventText() const { return inputEventText_; }
    void setInputEventText(const QString& text) { inputEventText_ = text; }

protected:
    void showValues() override;

private:
    QString inputEventText_;
    QLineEdit* inputEvent_ = nullptr;
};

}  // namespace orvista
