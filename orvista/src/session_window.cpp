/*
 * Runs the session window. The constructor builds a floating toolbar from sessionToolbar(), with
 * one action per command and two wide separators holding line edits. It also hooks updateCommands
 * to the dispatcher's aboutToBlock, so the buttons follow state() each time the event loop is
 * about to wait. Clicks go through runCommand, which checks the command's rule again before acting
 * and refreshes afterwards. Captures are posted (on demand) or sent (interval ticks) to the owner
 * view, which calls setCaptureTime and addFrame back. Frames live in session_ and are saved with
 * settings built from the folder, the information dialog and the ruler edits.
 */
#include "session_window.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolBar>
#include <climits>
#include <cstring>

#include "bmp_file.h"
#include "main_frame.h"
#include "message_window.h"
#include "messages.h"
#include "qtshared/dialog_template.h"
#include "session/session_folder_dialog.h"
#include "session/session_overlay.h"
#include "toolbar_images.h"
#include "warning_dialog.h"

namespace orvista {

using namespace session_command;

namespace {

// The interval timer of the program: a Qt timer of the window's thread.
class QtIntervalTimer : public IntervalTimer {
public:
    bool start(unsigned periodMs, std::function<void()> tick) override {
        // QTimer takes an int period, so larger periods are refused: 3 000 000 000 ms returns
        // false and leaves a running timer as it was.
        if (periodMs > static_cast<unsigned>(INT_MAX)) {
            return false;
        }
        // All earlier connections of the timer are dropped first, so a restarted timer calls only
        // the new tick.
        timer_.disconnect();
        QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
        timer_.start(static_cast<int>(periodMs));
        return true;
    }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

// Where the embedded controls sit in their separators: left, top, right and bottom edges.
QRect between(int left, int top, int right, int bottom) {
    // QRect's two-point form includes the bottom-right corner, so one is taken off each edge:
    // between(8, 1, 57, 19) gives a 49 × 18 rectangle at (8, 1).
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A frame of the session as saving reads it.
session::SessionFrame savedFrame(const FrameRecord& record) {
    // A record without pixels gives a null pointer; otherwise the pointer refers into the record's
    // own buffer, so the record must outlive the returned frame.
    return {record.pixels.empty() ? nullptr : record.pixels.data(), record.captureTime, record.elapsed,
            record.comment};
}

// Fits the two 18-pixel rows of edits, at tops 1 and 20, that editSeparator places in each
// separator.
constexpr int kSeparatorHeight = 39;
// Maximum typed lengths of the number edits and of the comment edit; a length of 0 passed to
// addEdit marks a label instead.
constexpr int kNumberEditLength = 5;
constexpr int kCommentEditLength = 50;

}  // namespace

// interval_ is built on *timer_, so timer_ must be declared, and so initialised, before it, as the
// header has it; the countdown callback writes the remaining count into the Number edit.
SessionWindow::SessionWindow(platform::WindowHandle ownerView, QWidget* parent,
                             std::unique_ptr<IntervalTimer> timer)
    : PopupWindow(PopupRole::Session, QString::fromUtf8(kSessionWindowTitle), ownerView, parent),
      timer_(timer ? std::move(timer) : std::make_unique<QtIntervalTimer>()),
      interval_(
          *timer_, [this] { intervalTick(); },
          [this](unsigned remaining) { edit(SessionEdit::Number).setText(QString::number(remaining)); }) {
    // The window is deleted once a close is accepted; closeEvent decides whether it is.
    setAttribute(Qt::WA_DeleteOnClose);
    chooseFolder = [](QWidget*) { return session::askSessionFolderPath(); };
    // A child of the window that keeps its texts between showings; information() reads them from
    // it.
    infoDialog_ = new SessionInfoDialog(this);
    // Only the availability is kept: the ruler in saved files is drawn, not taken from the bitmap.
    rulerAvailable_ = readBmp(QString::fromUtf8(kRulerBitmapFile)) != nullptr;
    // The toolbar must exist before updateCommands, which reaches the edits through edits_.at and
    // would throw on a missing one.
    createToolbar();
    // aboutToBlock fires whenever the event loop is about to wait, so button states follow any
    // change without each command refreshing them.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &SessionWindow::updateCommands);
    updateCommands();
}

SessionWindow::~SessionWindow() {
    timer_->stop();
}

void SessionWindow::createToolbar() {
    // The window takes docked bars only at its bottom edge and the bar docks only at a top edge, so it
    // always floats.
    toolbar_ = new QToolBar(this);
    // Giving the bar window flags makes it a separate tool window with a caption, placed in screen
    // coordinates by the move below.
    toolbar_->setParent(this, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    toolbar_->setWindowTitle(QString::fromUtf8(kSessionToolbarTitle));
    toolbar_->setProperty(kCommandIdProperty, kSessionToolbarId);
    toolbar_->setIconSize(QSize(kToolbarImageSize, kToolbarImageSize));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Entries are read in order: id 0 adds a separator, a nonzero width an edit separator,
    // anything else a button whose action is kept in actions_ by id.
    for (const SessionToolbarEntry& entry : sessionToolbar()) {
        if (entry.id == 0) {
            toolbar_->addSeparator();
        } else if (entry.width != 0) {
            toolbar_->addWidget(editSeparator(entry));
        } else {
            auto* command =
                new QAction(toolbarIcon(entry.id), QString::fromUtf8(entry.tooltip).trimmed(), this);
            command->setToolTip(QString::fromUtf8(entry.tooltip));
            command->setProperty(kCommandIdProperty, entry.id);
            int commandId = entry.id;
            // The id is copied into the lambda so each button runs its own command through
            // runCommand's rule check.
            connect(command, &QAction::triggered, this, [this, commandId] { runCommand(commandId); });
            actions_[entry.id] = command;
            toolbar_->addAction(command);
        }
    }
    toolbar_->move(kSessionToolbarPosition);
    toolbar_->show();
    toolbar_->resize(toolbar_->sizeHint());
}

QWidget* SessionWindow::editSeparator(const SessionToolbarEntry& entry) {
    auto* separator = new QWidget(toolbar_);
    separator->setFixedSize(entry.width, kSeparatorHeight);
    separator->setToolTip(QString::fromUtf8(entry.tooltip));
    separator->setProperty(kCommandIdProperty, entry.id);
    // Only the kRulerEdits entry gets the ruler and comment edits; any other wide entry gets the
    // interval and number pair with their labels.
    if (entry.id == kRulerEdits) {
        addEdit(SessionEdit::RulerScale, separator, between(8, 1, 57, 19), kNumberEditLength, true);
        addEdit(SessionEdit::RulerUnit, separator, between(59, 1, 108, 19), kNumberEditLength, false);
        addEdit(SessionEdit::Comment, separator, between(8, 20, 108, 38), kCommentEditLength, false);
        for (SessionEdit which : {SessionEdit::RulerScale, SessionEdit::RulerUnit, SessionEdit::Comment}) {
            QLineEdit& shared = edit(which);
            // All three start disabled: updateCommands enables the ruler pair by its rule, and
            // addFrame enables the comment edit on the first stored frame.
            shared.setEnabled(false);
            // The three share one control id and so one change notification.
            connect(&shared, &QLineEdit::textChanged, this, &SessionWindow::commentEdited);
        }
    } else {
        QLineEdit* label = addEdit(SessionEdit::IntervalLabel, separator, between(8, 1, 106, 19), 0, false);
        label->setText(QStringLiteral("интервал, с"));
        addEdit(SessionEdit::Interval, separator, between(108, 1, 156, 19), kNumberEditLength, true)
            ->setText(QStringLiteral("1"));
        label = addEdit(SessionEdit::NumberLabel, separator, between(8, 20, 106, 38), 0, false);
        label->setText(QStringLiteral("число кадров"));
        // Defaults of a new window: an interval of 1 and 20 frames.
        addEdit(SessionEdit::Number, separator, between(108, 20, 156, 38), kNumberEditLength, true)
            ->setText(QStringLiteral("20"));
    }
    return separator;
}

QLineEdit* SessionWindow::addEdit(SessionEdit which, QWidget* separator, const QRect& place, int maxLength,
                                  bool digits) {
    auto* control = new QLineEdit(separator);
    control->setGeometry(place);
    if (maxLength == 0) {  // a label: a disabled edit without border
        control->setFrame(false);
        control->setEnabled(false);
    } else {
        control->setMaxLength(maxLength);
        control->setProperty(qtshared::kControlIdProperty, kRulerEdits);
    }
    if (digits) {
        // Only digits are accepted, the empty text included, so the number edits can be cleared
        // but take no sign or point.
        control->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), control));
    }
    // A second edit of the same kind would replace the earlier one in the map.
    edits_[which] = control;
    return control;
}

QAction* SessionWindow::action(int commandId) const {
    auto found = actions_.find(commandId);
    // Null for an id that has no button, such as separators and edit entries.
    return found == actions_.end() ? nullptr : found->second;
}

QLineEdit& SessionWindow::edit(SessionEdit which) const {
    // at() throws std::out_of_range for an edit that was never created instead of returning null.
    return *edits_.at(which);
}

SessionState SessionWindow::state() const {
    // Given in SessionState's field order; every command and edit rule decides from this one
    // snapshot.
    return {session_.isSet(),
            interval_.isRunning(),
            session_.frameCount(),
            session_.current(),
            layout().zoom(),
            rulerAvailable_,
            rulerOn_,
            overlayOn_};
}

void SessionWindow::updateCommands() {
    SessionState now = state();
    for (const auto& [commandId, command] : actions_) {
        SessionCommandUpdate update = sessionCommandUpdate(commandId, now);
        // Only values that differ are set, so the refresh made at every idle leaves unchanged
        // actions alone.
        if (command->isEnabled() != update.enabled) {
            command->setEnabled(update.enabled);
        }
        if (command->isChecked() != update.checked) {
            // An action becomes checkable the first time its rule checks it and stays checkable,
            // so unchecking it later still works.
            command->setCheckable(update.checked || command->isCheckable());
            command->setChecked(update.checked);
        }
    }
    edit(SessionEdit::RulerScale).setEnabled(rulerEditsEnabled(now));
    edit(SessionEdit::RulerUnit).setEnabled(rulerEditsEnabled(now));
    edit(SessionEdit::Interval).setEnabled(intervalEditsEnabled(now));
    edit(SessionEdit::Number).setEnabled(intervalEditsEnabled(now));
}

void SessionWindow::runCommand(int commandId) {
    // A disabled command does nothing whoever calls, a button or code.
    if (!sessionCommandUpdate(commandId, state()).enabled) {
        return;
    }
    switch (commandId) {
        case kInformation:
            setInformation();
            break;
        case kCapture:
            capture();
            break;
        case kOverlay:
            overlayOn_ = !overlayOn_;
            // The overlay is drawn when painting, so a repaint is scheduled; the ruler flag is
            // only read by saveSettings and needs none.
            update();
            break;
        case kRuler:
            rulerOn_ = !rulerOn_;
            break;
        case kZoomIn:
        case kZoomOut:
            stepZoom(commandId == kZoomIn);
            break;
        case kPrevious:
            showFrame(session_.previous());
            break;
        case kNext:
            showFrame(session_.next());
            break;
        case kDelete:
            deleteFrame();
            break;
        case kSaveAll:
            saveAll();
            break;
        case kInterval:
            toggleInterval();
            break;
        default:
            break;
    }
    // Refreshes at once so the toolbar shows the command's effect without waiting for the next
    // idle.
    updateCommands();
}

void SessionWindow::setInformation() {
    if (session_.isSet()) {
        if (!WarningDialog::confirmLoss(this)) {
            return;
        }
        // The frames are dropped as soon as the loss is confirmed; cancelling the dialog
        // afterwards leaves them gone.
        session_.clear();
    }
    if (infoDialog_->exec() != QDialog::Accepted) {
        return;
    }
    // Cleared on every path, so a session that was never set also starts afresh once the
    // information is accepted.
    session_.clear();
    chooseFolderAndDescribe();
    // The session is set also when no folder was chosen; saving then says the information is missing.
    session_.markSet();
}

void SessionWindow::chooseFolderAndDescribe() {
    // Without a picture no folder is asked for, and the session is still marked set with the
    // folder as it was.
    if (picture() == nullptr) {
        return;
    }
    QString chosen = chooseFolder(this);
    if (chosen.isEmpty()) {
        return;  // the folder stays as it was
    }
    // The folder is the session's even when the description could not be written; a folder that could
    // not be made shows when the frames are saved.
    folder_ = session::createSessionFolder(chosen, information()).folder;
}

session::SaveSettings SessionWindow::saveSettings() {
    // picture() is dereferenced, so callers check it for null first, as saveAll and saveOne do.
    return {folder_, information().name, picture()->header(),
            session::BandChoice{overlayOn_, rulerOn_, edit(SessionEdit::RulerScale).text(),
                                edit(SessionEdit::RulerUnit).text()}};
}

void SessionWindow::tellNoSessionFolder() {
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(kAttentionCaption),
                    QString::fromUtf8(kNoSessionInformationText), QMessageBox::Ok, this);
    box.exec();
}

void SessionWindow::saveAll() {
    if (picture() == nullptr) {
        return;
    }
    std::vector<session::SessionFrame> frames;
    // The frames point into session_'s records, which must stay unchanged until saveAllFrames
    // returns.
    for (const FrameRecord& record : session_.frames()) {
        frames.push_back(savedFrame(record));
    }
    session::SaveResult result = session::saveAllFrames(saveSettings(), frames, processing);
    // A missing folder takes precedence: only that message is shown, even if files were skipped
    // too.
    if (result.noSessionFolder) {
        tellNoSessionFolder();
    } else if (!result.skipped.isEmpty()) {
        // Not left unsaid: the operator would take the series for saved.
        QMessageBox box(
            QMessageBox::Warning, QString::fromUtf8(kAttentionCaption),
            QStringLiteral("Не все кадры сохранены.\n%1").arg(result.skipped.join(QLatin1Char('\n'))),
            QMessageBox::Ok, this);
        box.exec();
    }
}

void SessionWindow::saveOne(int slot) {
    if (picture() == nullptr) {
        return;
    }
    // Frames an interval series could not write are skipped without a message, as each comes and goes.
    if (session::saveOneFrame(saveSettings(), savedFrame(session_.frame(slot)), slot, processing)
            .noSessionFolder) {
        tellNoSessionFolder();
    }
}

void SessionWindow::capture() {
    // Posted, so the capture runs after this command returns; the window's role travels in the
    // last parameter.
    postWindowMessage(ownerView(), kSessionCaptureMessage, 0, static_cast<std::intptr_t>(PopupRole::Session));
}

void SessionWindow::addFrame() {
    Picture* shown = picture();
    if (shown == nullptr) {
        return;
    }
    // Taken before adding, so only the frame that fills an empty session enables the comment edit,
    // and only when it got a slot.
    bool first = session_.frameCount() == 0;
    // The whole pixel buffer of the shown picture goes in with the time set by setCaptureTime, the
    // comment edit's text and the interval flag; an empty result means no frame was stored.
    std::optional<int> slot = session_.addFrame(std::span(shown->pixels(), shown->pixelBytes()), captureTime_,
                                                edit(SessionEdit::Comment).text(), interval_.isRunning());
    if (first && slot) {
        edit(SessionEdit::Comment).setEnabled(true);
    }
    if (slot && interval_.isRunning()) {
        saveOne(*slot);  // the files, not the window, hold an interval series
    }
    repaint();
}

void SessionWindow::showFrame(const FrameRecord* frame) {
    Picture* shown = picture();
    // At most the smaller of the two sizes is copied, so a frame of another size neither overruns
    // the picture nor is read past its end; a null or empty frame still repaints.
    if (frame != nullptr && !frame->pixels.empty() && shown != nullptr) {
        std::memcpy(shown->pixels(), frame->pixels.data(),
                    std::min(frame->pixels.size(), shown->pixelBytes()));
    }
    repaint();
}

void SessionWindow::deleteFrame() {
    switch (session_.deleteCurrent()) {
        case SessionModel::Deletion::ShowCurrent:
            showFrame(&session_.currentFrame());
            break;
        case SessionModel::Deletion::Emptied:
            if (Picture* shown = picture()) {
                // With the last frame gone the shown picture's bytes are all zeroed.
                std::memset(shown->pixels(), 0, shown->pixelBytes());
            }
            repaint();
            break;
        case SessionModel::Deletion::Nothing:
            break;
    }
}

void SessionWindow::toggleInterval() {
    // Both edits' texts are handed over as typed, empty ones included.
    interval_.toggle(edit(SessionEdit::Interval).text(), edit(SessionEdit::Number).text());
}

void SessionWindow::intervalTick() {
    // Sent, not posted: the frame is taken (and saved) when the send returns.
    platform::sendMessage(ownerView(), kSessionCaptureMessage, 0,
                          static_cast<std::intptr_t>(PopupRole::Session));
}

void SessionWindow::commentEdited() {
    // Any of the three edits sharing the notification lands here, but only the Comment edit's text
    // is stored as the current frame's comment; update() then redraws the overlay.
    session_.setCurrentComment(edit(SessionEdit::Comment).text());
    update();
}

void SessionWindow::requestClose() {
    // close() delivers closeEvent before it returns, so the flag is set only for this close and
    // cleared right after.
    closeRequested_ = true;
    close();
    closeRequested_ = false;
}

void SessionWindow::closeEvent(QCloseEvent* event) {
    // The close box's close comes from the window system; the application's own closes when it quits
    // must not wait for an answer.
    bool operatorClose = event->spontaneous() || closeRequested_;
    // Only the operator's closes with a session set ask; refusing the loss ignores the event and
    // the window stays open.
    if (operatorClose && session_.isSet() && !WarningDialog::confirmLoss(this)) {
        event->ignore();
        return;
    }
    event->accept();
}

void SessionWindow::paintOverlay(QPainter& painter, const QRect& visible) {
    // Nothing is drawn with the overlay off, no session set or no frames yet.
    if (!overlayOn_ || !session_.isSet() || session_.frameCount() == 0) {
        return;
    }
    painter.setPen(Qt::blue);
    painter.setBackgroundMode(Qt::TransparentMode);
    int ascent = painter.fontMetrics().ascent();
    int top = visible.top() + kOverlayTop;
    for (const QString& line : overlayLines(session_)) {
        // Each baseline is the line's top plus the font's ascent, and lines step by the fixed
        // kOverlayLineStep rather than the font height; with an ascent of 12 the first baseline
        // sits 12 pixels below visible.top() + kOverlayTop.
        painter.drawText(QPoint(visible.left() + kOverlayLeft, top + ascent), line);
        top += kOverlayLineStep;
    }
}

}  // namespace orvista
