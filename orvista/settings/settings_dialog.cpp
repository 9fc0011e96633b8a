#include "settings_dialog.h"

#include <QFrame>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

#include <algorithm>
#include <vector>

#include "camera/camera_worker.h"
#include "camera_page.h"
#include "colour_page.h"
#include "mechanics_page.h"
#include "message_window.h"
#include "messages.h"
#include "qtshared/dialog_template.h"
#include "settings_page.h"
#include "signal_page.h"
#include "sync_page.h"
#include "topmost_dialog.h"

namespace orvista {

namespace {

constexpr const char* kTabCaptions[] = {"Режимы", "Сигнал", "Цвет", "Механические", "Синхронизация"};
constexpr int kPageLeft = 2;  // pixels inside the tab control
constexpr int kPageTop = 40;

// Tabs in as many rows as their captions need, each row filled in tab order and its tabs widened to the
// full width, the row of the selected tab next to the pages: the dialog is narrower than the five
// captions in one row (about 290 pixels of text alone in the dialog font, over 400 with the style's tab
// margins, where the tab control is 159 dialog units, about 280 pixels), and the pages sit 40 pixels
// down, below two rows of tabs. The tabs, their texts, data and the selection stay the tab bar's own;
// only their places are this class's. A row is as high as the caption with 3 pixels above and below, so
// that two rows end above the pages.
class TabRows : public QTabBar {
public:
    explicit TabRows(QWidget* parent) : QTabBar(parent) {
        setUsesScrollButtons(false);
        setElideMode(Qt::ElideNone);
        setDrawBase(false);
        setAttribute(Qt::WA_Hover, false);  // the tab bar's hover follows places of its own one-row layout
    }

    QSize sizeHint() const override {
        return {rowWidth(), rowHeight() * static_cast<int>(rowsOfTabs().size())};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where tab `index` is drawn and clicked.
    QRect placeOf(int index) const {
        const std::vector<std::vector<int>> rows = rowsOfTabs();
        const int selectedRow = rowOf(rows, currentIndex());
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            const std::vector<int>& tabs = rows[static_cast<std::size_t>(row)];
            if (std::find(tabs.begin(), tabs.end(), index) == tabs.end()) {
                continue;
            }
            // The selected tab's row moves to the bottom, the rows below it move up one place each.
            const int lastRow = static_cast<int>(rows.size()) - 1;
            const int shownRow = row == selectedRow ? lastRow : (row > selectedRow ? row - 1 : row);
            int natural = 0;
            for (int tab : tabs) {
                natural += naturalWidth(tab);
            }
            const int spare = std::max(0, rowWidth() - natural);
            int left = 0;
            for (std::size_t i = 0; i < tabs.size(); ++i) {
                const int share = spare * static_cast<int>(i + 1) / static_cast<int>(tabs.size()) -
                                  spare * static_cast<int>(i) / static_cast<int>(tabs.size());
                const int tabWidth = naturalWidth(tabs[i]) + share;
                if (tabs[i] == index) {
                    return {left, shownRow * rowHeight(), tabWidth, rowHeight()};
                }
                left += tabWidth;
            }
        }
        return {};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        // The selected tab last, so that its raised edges lie over its neighbours'.
        for (int pass = 0; pass < 2; ++pass) {
            for (int index = 0; index < count(); ++index) {
                if ((index == currentIndex()) != (pass == 1)) {
                    continue;
                }
                QStyleOptionTab option;
                initStyleOption(&option, index);
                option.rect = placeOf(index);
                option.state &= ~QStyle::State_MouseOver;
                option.position = positionInRow(index);
                painter.drawControl(QStyle::CE_TabBarTab, option);
            }
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        for (int index = 0; index < count(); ++index) {
            if (event->button() == Qt::LeftButton && isTabEnabled(index) &&
                placeOf(index).contains(event->position().toPoint())) {
                setCurrentIndex(index);
            }
        }
        event->accept();
    }
    // Dragging tabs and the tab bar's own hit tests of its one-row places stay out.
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

private:
    int rowWidth() const { return parentWidget() != nullptr ? parentWidget()->width() : width(); }
    int rowHeight() const { return fontMetrics().height() + 6; }
    // The width the style asks for the caption and its margins.
    int naturalWidth(int index) const { return tabSizeHint(index).width(); }

    std::vector<std::vector<int>> rowsOfTabs() const {
        std::vector<std::vector<int>> rows(1);
        int used = 0;
        for (int index = 0; index < count(); ++index) {
            const int tabWidth = naturalWidth(index);
            if (!rows.back().empty() && used + tabWidth > rowWidth()) {
                rows.emplace_back();
                used = 0;
            }
            rows.back().push_back(index);
            used += tabWidth;
        }
        return rows;
    }

    static int rowOf(const std::vector<std::vector<int>>& rows, int index) {
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (std::find(rows[row].begin(), rows[row].end(), index) != rows[row].end()) {
                return static_cast<int>(row);
            }
        }
        return 0;
    }

    QStyleOptionTab::TabPosition positionInRow(int index) const {
        const std::vector<std::vector<int>> rows = rowsOfTabs();
        const std::vector<int>& row = rows[static_cast<std::size_t>(rowOf(rows, index))];
        if (row.size() == 1) {
            return QStyleOptionTab::OnlyOneTab;
        }
        if (index == row.front()) {
            return QStyleOptionTab::Beginning;
        }
        return index == row.back() ? QStyleOptionTab::End : QStyleOptionTab::Middle;
    }
};

}  // namespace

SettingsDialog::SettingsDialog(const QString& camera, platform::WindowHandle view, CameraWorker& worker,
                               QWidget* parent)
    : QDialog(parent), camera_(camera), view_(view) {
    setWindowTitle(QString::fromUtf8(kSettingsCaption));
    qtshared::setUpDialog(*this, 163, 333);
    placeTopmost(*this, {960, 80});

    // The tab control: the tabs along its top over a panel that holds the pages.
    auto* tabControl = new QFrame(this);
    qtshared::placeControl(*tabControl, kSettingsTabControlId, {2, 2, 159, 329});
    tabs_ = new TabRows(tabControl);
    for (const char* caption : kTabCaptions) {
        tabs_->addTab(QString::fromUtf8(caption));
    }
    tabs_->setGeometry(0, 0, tabControl->width(), tabs_->sizeHint().height());
    auto* panel = new QFrame(tabControl);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(0, tabs_->height() - 1, tabControl->width(),
                       tabControl->height() - tabs_->height() + 1);

    pages_ = {new ModesPage(view_, worker, tabControl), new SignalPage(worker, tabControl),
              new ColorPage(worker, tabControl), new MechanicsPage(worker, tabControl),
              new SyncPage(worker, view_, tabControl)};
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

    // The worker reads the signal page with every camera it opens, and the view has the page shown read
    // a camera chosen on "Режимы"; a colour, mechanics or synchronisation page shown when the worker opens
    // another camera reads it here. (The view's handler of the same report, connected before the dialog
    // existed, has given the pages the camera by then.)
    connect(
        &worker, &CameraWorker::settingsCameraChanged, this,
        [this](const QString& opened) {
            if (!opened.isEmpty() && isVisible() && selected_ > kSignalTab) {
                pages_[static_cast<std::size_t>(selected_)]->refresh();
            }
        },
        Qt::QueuedConnection);
}

// The pages go from the last tab to the first, keeping the camera last chosen on "Режимы".
SettingsDialog::~SettingsDialog() {
    camera_ = pages_[0]->camera();
    for (auto page = pages_.rbegin(); page != pages_.rend(); ++page) {
        delete *page;
    }
}

QRect SettingsDialog::tabPlace(int tab) const {
    return static_cast<const TabRows*>(tabs_)->placeOf(tab);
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
