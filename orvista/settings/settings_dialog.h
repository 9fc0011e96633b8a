// "Настройки устройства": the modeless settings dialog that floats beside the image view, topmost at
// (960, 80), with a tab control of five pages ("Режимы", "Сигнал", "Цвет", "Механические",
// "Синхронизация"); "Сигнал" is selected when it opens. Closing it (close box or Esc) hides it and posts
// the closing message to the view, which shows it again later: the dialog lives as long as the view.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "platform/ipc/message_window.h"

class QTabBar;

namespace orvista {

class CameraWorker;
class SettingsPage;
class ModesPage;
class SignalPage;
class SyncPage;

inline constexpr const char* kSettingsCaption = "Настройки устройства";
inline constexpr int kSettingsTabControlId = 1115;
inline constexpr int kSignalTab = 1;

class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    // A dialog for `camera`, reporting its closing to the view's message window `view`.
    SettingsDialog(const QString& camera, platform::WindowHandle view, CameraWorker& worker, QWidget* parent);
    ~SettingsDialog() override;

    const QString& camera() const { return camera_; }
    // Only stores the camera.
    void setCamera(const QString& camera) { camera_ = camera; }
    // Gives the five pages the camera.
    void setPagesCamera(const QString& camera);
    // Refreshes the five pages in tab order.
    void refreshPages();
    // As a change to the tab already selected.
    void refreshCurrentPage();

    QTabBar& tabs() { return *tabs_; }
    // Where the tab is shown in the tab control (the tabs take two rows).
    QRect tabPlace(int tab) const;
    SettingsPage& page(int tab) { return *pages_.at(static_cast<std::size_t>(tab)); }
    ModesPage& modesPage();
    SignalPage& signalPage();
    SyncPage& syncPage();

    // The close box and Esc: the view is told, the dialog hides.
    void reject() override;

private:
    void selectTab(int tab);
    void showPage(int tab, bool shown);

    QString camera_;
    platform::WindowHandle view_;
    QTabBar* tabs_ = nullptr;
    std::array<SettingsPage*, 5> pages_{};
    int selected_ = -1;
};

}  // namespace orvista
