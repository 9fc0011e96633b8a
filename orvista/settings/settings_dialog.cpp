#include "settings_dialog.h"

#include <QFrame>
#include <QTabBar>

#include "camera_page.h"
#include "message_window.h"
#include "messages.h"
#include "qtshared/dialog_template.h"
#include "settings_page.h"
#include "signal_page.h"

namespace orvista {

namespace {

constexpr const char* kTabCaptions[] = {"Режимы", "Сигнал", "Цвет", "Механические", "Синхронизация"};
constexpr int kPageLeft = 2;  // pixels inside the tab control
constexpr int kPageTop = 40;

}  // namespace

SettingsDialog::SettingsDialog(const QString& camera, platform::WindowHandle view, CameraWorker& worker,
                               QWidget* parent)
    : QDialog(parent), camera_(camera), view_(view) {
    setWindowTitle(QString::fromUtf8(kSettingsCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    qtshared::setUpDialog(*this, 163, 333);
    move(960, 80);

    // The tab control: the tabs along its top over a panel that holds the pages.
    auto* tabControl = new QFrame(this);
    qtshared::placeControl(*tabControl, kSettingsTabControlId, {2, 2, 159, 329});
    tabs_ = new QTabBar(tabControl);
    tabs_->setDrawBase(false);
    for (const char* caption : kTabCaptions) {
        tabs_->addTab(QString::fromUtf8(caption));
    }
    tabs_->setGeometry(0, 0, tabControl->width(), tabs_->sizeHint().height());
    auto* panel = new QFrame(tabControl);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(0, tabs_->height() - 1, tabControl->width(),
                       tabControl->height() - tabs_->height() + 1);

    pages_ = {new ModesPage(view, worker, tabControl), new SignalPage(worker, tabControl), new ColorPage(tabControl),
              new MechanicsPage(tabControl), new SyncPage(tabControl)};
    for (int tab = 0; tab < static_cast<int>(pages_.size()); ++tab) {
        SettingsPage* page = pages_[static_cast<std::size_t>(tab)];
        tabs_->setTabData(tab, QVariant::fromValue(static_cast<QObject*>(page)));
        page->setCamera(camera_);
        page->move(kPageLeft, kPageTop);
        page->hide();
    }
    showPage(kSignalTab, true);
    selected_ = kSignalTab;
    tabs_->setCurrentIndex(kSignalTab);
    connect(tabs_, &QTabBar::currentChanged, this, &SettingsDialog::selectTab);
}

// The pages go from the last tab to the first, keeping the camera last chosen on "Режимы".
SettingsDialog::~SettingsDialog() {
    camera_ = pages_[0]->camera();
    for (auto page = pages_.rbegin(); page != pages_.rend(); ++page) {
        delete *page;
    }
}

ModesPage& SettingsDialog::modesPage() {
    return static_cast<ModesPage&>(*pages_[0]);
}

SignalPage& SettingsDialog::signalPage() {
    return static_cast<SignalPage&>(*pages_[1]);
}

SyncPage& SettingsDialog::syncPage() {
    return static_cast<SyncPage&>(*pages_[4]);
}

void SettingsDialog::setPagesCamera(const QString& camera) {
    for (SettingsPage* page : pages_) {
        page->setCamera(camera);
    }
}

void SettingsDialog::refreshPages() {
    for (SettingsPage* page : pages_) {
        page->refresh();
    }
}

void SettingsDialog::refreshCurrentPage() {
    selectTab(selected_);
}

// Showing or hiding a page makes it read its camera again.
void SettingsDialog::showPage(int tab, bool shown) {
    auto* page = qobject_cast<SettingsPage*>(tabs_->tabData(tab).value<QObject*>());
    page->setVisible(shown);
    page->refresh();
}

void SettingsDialog::selectTab(int tab) {
    if (tab < 0) {
        return;
    }
    if (selected_ != tab) {
        showPage(selected_, false);
    }
    // The operator may have chosen another camera on "Режимы".
    for (SettingsPage* page : pages_) {
        page->setCamera(pages_[0]->camera());
    }
    selected_ = tab;
    showPage(tab, true);
}

void SettingsDialog::reject() {
    postWindowMessage(view_, kSettingsClosedMessage, 0, 0);
    QDialog::reject();
}

}  // namespace orvista
