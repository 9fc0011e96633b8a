/*
 * Builds the camera modes page and keeps it in step with a CameraWorker that it reaches only
 * through queued calls. read() asks for a reading, one at a time, and showReading fills the camera
 * list, mode choice, bits slider, preset buttons and scan area from the record. Those widgets are
 * set with their signals blocked, so only the user's actions send changes. Each change goes
 * through bracket and waits in probing_ for the worker's stream probe. streamProbed then stops a
 * running stream through the view, sends the change and restarts the stream; a camera choice
 * instead starts the camera's initialisation, which cameraInitialised answers through choosing_.
 */
#include "camera_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "camera/camera_controller.h"
#include "camera/camera_page_rules.h"
#include "camera/camera_worker.h"
#include "document.h"
#include "messages.h"
#include "qtshared/dialog_template.h"

namespace orvista {

namespace {

// Passed to SettingsPage as the page's height in dialog units; the preset group, the lowest group,
// ends at 224 + 52 = 276.
constexpr int kModesPageHeight = 280;  // dialog units
constexpr const char* kEmptyAreaText = "  ";
// One caption per preset button, in the order of presets_ and kPresetButtonIds.
constexpr const char* kPresetCaptions[] = {"Станд.", "A", "B", "C", "D", "E", "F", "G"};
// Left edges of the preset buttons: the first four form the upper row and the last four the lower.
// The first button is 34 units wide, so it ends at 43, just before the second at 44.
constexpr int kPresetLeft[] = {9, 44, 64, 84, 9, 29, 49, 69};
constexpr const char* kModeCheckBoxCaptions[] = {"Зеркально", "Переворот", "Тестовое"};

// Converts the rules' UTF-8 strings to the widgets' QString.
QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString pixelsText(std::uint32_t pixels) {
    return QString::number(pixels);
}

// Signals are blocked so a value set from a reading does not run the valueChanged handlers. Those
// handlers would rewrite the edits or, for a size slider, move the offset. The range is set first
// so the new value is not clamped to the old range.
void setSlider(QSlider& slider, const SliderSetting& setting) {
    const QSignalBlocker quiet(&slider);
    slider.setRange(setting.minimum, setting.maximum);
    slider.setValue(setting.position);
}

// A read-only edit that shows `initial` until the page writes it.
QLineEdit* readOnlyEdit(QWidget* parent, int id, const qtshared::Rect& units, const char* initial) {
    auto* edit = new QLineEdit(QString::fromUtf8(initial), parent);
    edit->setReadOnly(true);
    qtshared::placeControl(*edit, id, units);
    return edit;
}

QLabel* label(QWidget* parent, int id, const char* caption, const qtshared::Rect& units) {
    auto* shown = new QLabel(QString::fromUtf8(caption), parent);
    qtshared::placeControl(*shown, id, units);
    return shown;
}

// Only horizontal sliders are made here; the callers that want ticks add them.
QSlider* slider(QWidget* parent, int id, const qtshared::Rect& units) {
    auto* created = new QSlider(Qt::Horizontal, parent);
    qtshared::placeControl(*created, id, units);
    return created;
}

}  // namespace

// The worker's three answers arrive queued, so their slots run in this page's thread after the
// worker emits them. The groups are built first, all disabled, and enabled when a reading arrives.
ModesPage::ModesPage(platform::WindowHandle view, CameraWorker& worker, QWidget* parent)
    : SettingsPage(kModesPageHeight, parent), view_(view), worker_(worker) {
    createCameraGroup();
    createModeGroup();
    createScanAreaGroup();
    createBitsGroup();
    createPresetGroup();
    connect(&worker_, &CameraWorker::cameraPageRead, this, &ModesPage::showReading, Qt::QueuedConnection);
    connect(&worker_, &CameraWorker::cameraPageStreamProbed, this, &ModesPage::streamProbed,
            Qt::QueuedConnection);
    connect(&worker_, &CameraWorker::cameraPageCameraInitialised, this, &ModesPage::cameraInitialised,
            Qt::QueuedConnection);
}

ModesPage::~ModesPage() = default;

void ModesPage::createCameraGroup() {
    auto* group = new QGroupBox(QStringLiteral("Камера"), this);
    qtshared::placeControl(*group, -1, {4, 2, 147, 58});
    cameras_ = new QComboBox(this);
    qtshared::placeControl(*cameras_, kCameraChoiceId, {9, 12, 137, 12});
    // Stays disabled until showCameras enables it according to the number of names listed.
    cameras_->setEnabled(false);
    label(this, -1, "Модель :", {9, 30, 66, 8});
    // Model and firmware show kNoDeviceText until showRecord writes the record's values.
    model_ = readOnlyEdit(this, kModelEditId, {78, 28, 68, 12}, kNoDeviceText);
    label(this, -1, "Версия прошивки :", {9, 45, 68, 8});
    firmware_ = readOnlyEdit(this, kFirmwareEditId, {78, 43, 68, 12}, kNoDeviceText);
    // Fires only on the user's choice, because showCameras and cameraInitialised change the index
    // with signals blocked.
    connect(cameras_, &QComboBox::currentIndexChanged, this, &ModesPage::cameraChosen);
}

void ModesPage::createModeGroup() {
    auto* group = new QGroupBox(QStringLiteral("Режимы работы"), this);
    qtshared::placeControl(*group, -1, {4, 62, 147, 40});
    modes_ = new QComboBox(this);
    qtshared::placeControl(*modes_, kModeChoiceId, {9, 72, 137, 12});
    modes_->setEnabled(false);
    for (std::size_t i = 0; i < kModeCheckBoxIds.size(); ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kModeCheckBoxCaptions[i]), this);
        // Box i starts 48 units to the right of box i − 1, counting from 7, so the second box is
        // at 55.
        qtshared::placeControl(*box, kModeCheckBoxIds[i], {7 + static_cast<int>(i) * 48, 88, 48, 10});
        box->setEnabled(false);
    }
    // Fires only on the user's choice, because showRecord fills and selects the modes quietly.
    connect(modes_, &QComboBox::currentIndexChanged, this, &ModesPage::modeChosen);
}

void ModesPage::createScanAreaGroup() {
    scanGroup_ = new QGroupBox(QStringLiteral("Управление зоной считывания"), this);
    qtshared::placeControl(*scanGroup_, kScanAreaGroupId, {4, 104, 147, 86});
    struct Row {
        int labelId;
        const char* caption;
        int sliderId;
        int editId;
    };
    // The horizontal rows come first, so indices 0 and 1 are the horizontal offset and size and 2
    // and 3 the vertical ones, as horizontal_ and vertical_ are built below.
    constexpr Row kRows[] = {{1127, "Слева :", kLeftSliderId, kLeftEditId},
                             {1128, "Ширина :", kWidthSliderId, kWidthEditId},
                             {1129, "Сверху :", kTopSliderId, kTopEditId},
                             {1130, "Высота :", kHeightSliderId, kHeightEditId}};
    std::array<QSlider*, 4> sliders{};
    std::array<QLineEdit*, 4> edits{};
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        // Rows are 15 units apart starting at 115: 115, 130, 145, 160. Each label sits 2 units
        // lower than its slider.
        const int top = 115 + static_cast<int>(i) * 15;
        scanControls_.push_back(label(this, kRows[i].labelId, kRows[i].caption, {9, top + 2, 34, 8}));
        sliders[i] = slider(this, kRows[i].sliderId, {44, top, 66, 13});
        edits[i] = readOnlyEdit(this, kRows[i].editId, {113, top, 33, 12}, kEmptyAreaText);
        scanControls_.push_back(sliders[i]);
        scanControls_.push_back(edits[i]);
        // The page filters the sliders' events so that a mouse release sends the scan area, while
        // dragging only updates the edits.
        sliders[i]->installEventFilter(this);
    }
    // The top and height sliders carry their ticks as the vertical axis's.
    sliders[2]->setTickPosition(QSlider::TicksBelow);
    sliders[3]->setTickPosition(QSlider::TicksBelow);
    horizontal_ = {sliders[0], sliders[1], edits[0], edits[1]};
    vertical_ = {sliders[2], sliders[3], edits[2], edits[3]};
    auto* centreButton = new QPushButton(QStringLiteral("Центр"), this);
    qtshared::placeControl(*centreButton, kCentreButtonId, {56, 174, 44, 13});
    scanControls_.push_back(centreButton);
    scanControls_.push_back(scanGroup_);
    // All the scan-area controls, including the group and the centre button, start disabled.
    // showScanArea enables them together only for a format with a partial scan area.
    for (QWidget* control : scanControls_) {
        control->setEnabled(false);
    }

    // While the offset slider moves, its edit shows position × unit in pixels: position 10 with a
    // unit of 8 shows 80.
    connect(horizontal_.offset, &QSlider::valueChanged, this, [this](int position) {
        horizontal_.offsetEdit->setText(pixelsText(position * area_.horizontal.unit));
    });
    connect(vertical_.offset, &QSlider::valueChanged, this, [this](int position) {
        vertical_.offsetEdit->setText(pixelsText(position * area_.vertical.unit));
    });
    // Dragging a size slider also moves the offset, through sizeDragged.
    connect(horizontal_.size, &QSlider::valueChanged, this,
            [this] { sizeDragged(area_.horizontal, horizontal_); });
    connect(vertical_.size, &QSlider::valueChanged, this, [this] { sizeDragged(area_.vertical, vertical_); });
    connect(centreButton, &QPushButton::clicked, this, &ModesPage::centre);
}

void ModesPage::createBitsGroup() {
    bitsGroup_ = new QGroupBox(QStringLiteral("Управление передачей разрядов"), this);
    qtshared::placeControl(*bitsGroup_, kBitsGroupId, {4, 192, 147, 30});
    label(this, 1136, "Старшие", {9, 205, 32, 8});
    bits_ = slider(this, kBitsSliderId, {44, 202, 66, 13});
    // Three positions, 0 to 2, named at the two ends by the labels on the left and right.
    bits_->setRange(0, 2);
    bits_->setTickPosition(QSlider::TicksBelow);
    label(this, 1135, "Младшие", {113, 205, 34, 8});
    // The bits go to the camera on a mouse release, in eventFilter, and not while the slider
    // moves.
    bits_->installEventFilter(this);
    bitsGroup_->setEnabled(false);
    bits_->setEnabled(false);
}

void ModesPage::createPresetGroup() {
    presetGroup_ = new QGroupBox(QStringLiteral("Профили настроек"), this);
    qtshared::placeControl(*presetGroup_, kPresetGroupId, {4, 224, 147, 52});
    for (std::size_t i = 0; i < presets_.size(); ++i) {
        presets_[i] = new QRadioButton(QString::fromUtf8(kPresetCaptions[i]), this);
        // "Станд." with "A" to "C" in the first row, "D" to "G" in the second.
        const int row = i < 4 ? 0 : 1;
        qtshared::placeControl(*presets_[i], kPresetButtonIds[i],
                               {kPresetLeft[i], 236 + row * 16, i == 0 ? 34 : 19, 10});
        presets_[i]->setEnabled(false);
        // The lambda keeps the button's index i, so each click reports its own preset.
        connect(presets_[i], &QRadioButton::clicked, this, [this, i] { presetClicked(static_cast<int>(i)); });
    }
    load_ = new QPushButton(QStringLiteral("Загрузить"), this);
    qtshared::placeControl(*load_, kLoadButtonId, {108, 234, 38, 14});
    save_ = new QPushButton(QStringLiteral("Сохранить"), this);
    qtshared::placeControl(*save_, kSaveButtonId, {108, 254, 38, 14});
    // The group and both buttons stay disabled until showRecord enables them from the record's
    // preset inquiry.
    for (QWidget* control :
         {static_cast<QWidget*>(presetGroup_), static_cast<QWidget*>(load_), static_cast<QWidget*>(save_)}) {
        control->setEnabled(false);
    }
    connect(load_, &QPushButton::clicked, this, &ModesPage::loadPreset);
    connect(save_, &QPushButton::clicked, this, &ModesPage::savePreset);
}

// Refresh

// Shown, the page lists the cameras; hidden, it reads its camera without the listing, which takes the
// worker seconds with several cameras (each camera's flash is read) and would hold up the page shown
// next.
void ModesPage::read() {
    requestReading(!isHidden());
}

void ModesPage::requestReading(bool listCameras) {
    // Only one reading is in flight at a time. A request made meanwhile is merged into readAgain_,
    // which lists the cameras if any merged request asked for it. For example, one request without
    // the listing and one with it give one later read that includes the listing.
    if (reading_) {
        readAgain_ = readAgain_.value_or(false) || listCameras;
        return;
    }
    reading_ = true;
    // The worker gets the camera name as it is now, and showReading compares it with the page's
    // name when the reply comes.
    QMetaObject::invokeMethod(&worker_, "readCameraPage", Qt::QueuedConnection, Q_ARG(QString, camera()),
                              Q_ARG(bool, listCameras));
}

void ModesPage::showReading(const QString& camera) {
    // Cleared first so that the read requested at the end is sent and not merged again.
    reading_ = false;
    const CameraPageReading reading = worker_.cameraPage();
    // A reply for a camera that is no longer the page's camera is not shown.
    if (camera == this->camera()) {
        if (reading.cameras) {
            showCameras(*reading.cameras);
        }
        // An empty camera, left when the listing found no names, shows no record.
        if (reading.record && !this->camera().isEmpty()) {
            showRecord(*reading.record, reading.bits);
        }
    } else if (!readAgain_ && !this->camera().isEmpty()) {
        readAgain_ = true;  // the camera changed meanwhile: it is read anew
    }
    if (readAgain_) {
        // Clears readAgain_ and sends the merged request.
        requestReading(*std::exchange(readAgain_, std::nullopt));
    }
}

void ModesPage::showCameras(const std::vector<std::string>& names) {
    // Blocked so that filling the list and selecting the page's entry do not run cameraChosen,
    // which would start a camera choice.
    const QSignalBlocker quiet(cameras_);
    cameras_->setEnabled(cameraChoiceEnabled(names.size()));
    cameras_->clear();
    if (names.empty()) {
        // With no cameras, the page's camera becomes empty, which stops bracket from sending any
        // change.
        setCamera(QString());
        return;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        cameras_->addItem(text(cameraEntryText(i)));
    }
    // cameraEntry_ is the entry restored if a later camera choice fails to initialise.
    cameraEntry_ = static_cast<int>(cameraEntryOf(names, camera().toStdString()));
    cameras_->setCurrentIndex(cameraEntry_);
}

void ModesPage::showRecord(const CameraDataRecord& record, std::uint32_t bits) {
    // Kept for showScanArea, which reads the scan area of the format that the mode choice selects.
    record_ = record;
    model_->setText(text(nameText(record.Descriptor.szName, sizeof(record.Descriptor.szName))));
    firmware_->setText(text(firmwareText(record.uFirmwareVersion)));

    const ModeChoice choice = modeChoiceOf(record);
    {
        // Filled quietly so that modeChosen sees only the user's choices.
        const QSignalBlocker quiet(modes_);
        modes_->clear();
        for (const std::string& name : choice.names) {
            modes_->addItem(text(name));
        }
        modes_->setEnabled(choice.enabled);
        modes_->setCurrentIndex(choice.selected);
    }
    // modeChosen ignores a choice equal to modeIndex_, so reselecting the shown mode sends
    // nothing.
    modeIndex_ = choice.selected;

    // The bits controls are enabled once any record has been read. Setting the value sends
    // nothing, because the bits go out only on a mouse release.
    bitsGroup_->setEnabled(true);
    bits_->setEnabled(true);
    {
        const QSignalBlocker quiet(bits_);
        bits_->setValue(static_cast<int>(bits));
    }

    // The enabled and checked preset buttons, and whether saving is allowed, come from the
    // record's function inquiry and current preset.
    const PresetButtons buttons = presetButtons(record.uBasicFunctionInquiry, record.uCurrentPreset);
    presetGroup_->setEnabled(buttons.groupEnabled);
    load_->setEnabled(buttons.groupEnabled);
    for (std::size_t i = 0; i < presets_.size(); ++i) {
        presets_[i]->setEnabled(buttons.enabled[i]);
    }
    showPresets(buttons.checked, buttons.saveEnabled);
    // The checked preset is the one Load and Save act on until the user clicks another.
    selectedPreset_ = buttons.checked;
    showScanArea();
}

void ModesPage::showPresets(int checked, bool saveEnabled) {
    for (std::size_t i = 0; i < presets_.size(); ++i) {
        // Radio buttons of one parent exclude each other: none is checked while each is set on its own.
        presets_[i]->setAutoExclusive(false);
        presets_[i]->setChecked(static_cast<int>(i) == checked);
        presets_[i]->setAutoExclusive(true);
    }
    save_->setEnabled(saveEnabled);
}

// The scan area of the format selected in the mode choice, as the last record gave it.
void ModesPage::showScanArea() {
    // Without a record, or with a selected mode outside the record's format array, nothing changes
    // and the controls keep what they showed.
    if (!record_ || modes_->currentIndex() < 0 ||
        static_cast<std::uint32_t>(modes_->currentIndex()) >= std::size(record_->Formats)) {
        return;
    }
    area_ = scanAreaOf(record_->Formats[modes_->currentIndex()]);
    for (QWidget* control : scanControls_) {
        // The scan-area controls are usable only for a format with a partial scan area.
        control->setEnabled(area_.partial);
    }
    showAxis(area_.horizontal, horizontal_);
    showAxis(area_.vertical, vertical_);
}

void ModesPage::showAxis(const ScanAxis& axis, const AxisControls& controls) {
    setSlider(*controls.offset, offsetSlider(axis));
    setSlider(*controls.size, sizeSlider(axis));
    // The edits take the axis's pixel values as given, not slider position × unit.
    controls.offsetEdit->setText(pixelsText(axis.offset));
    controls.sizeEdit->setText(pixelsText(axis.size));
}

// Controls

void ModesPage::cameraChosen(int entry) {
    if (entry < 0) {
        return;
    }
    // A camera choice carries its entry and no change; streamProbed handles it by initialising the
    // camera.
    bracket({entry, nullptr, nullptr});
}

void ModesPage::modeChosen(int index) {
    // Reselecting the current mode sends nothing.
    if (index < 0 || index == modeIndex_) {
        return;
    }
    // The camera is captured now, so the format goes to the camera shown when the mode was chosen,
    // even if the page's camera changes before the probe's reply.
    const QString camera = this->camera();
    bracket({-1,
             [this, camera, index] {
                 QMetaObject::invokeMethod(&worker_, "setCameraPageFormat", Qt::QueuedConnection,
                                           Q_ARG(QString, camera),
                                           Q_ARG(quint32, static_cast<quint32>(index)));
             },
             nullptr});
    // Updated at once, so the scan area shown is the new mode's while the change waits for its
    // probe.
    modeIndex_ = index;
    showScanArea();
}

void ModesPage::sizeDragged(const ScanAxis& axis, const AxisControls& controls) {
    const int sizePosition = controls.size->value();
    controls.sizeEdit->setText(pixelsText(sizePosition * axis.unit));
    // The offset slider is moved quietly, so its own handler does not run, and its edit is
    // rewritten on the next line instead.
    setSlider(*controls.offset, offsetWhileSizing(axis, sizePosition, controls.offset->value()));
    controls.offsetEdit->setText(pixelsText(controls.offset->value() * axis.unit));
}

void ModesPage::axisReleased(ScanAxis& axis, const AxisControls& controls) {
    // The positions become the axis's offset and size, and the whole area, both axes, is sent.
    axis = atPositions(axis, controls.offset->value(), controls.size->value());
    applyScanArea();
}

void ModesPage::centre() {
    // Each axis keeps its size and gets the offset that centredOffset gives for that size.
    for (auto [axis, controls] :
         {std::pair{&area_.horizontal, &horizontal_}, std::pair{&area_.vertical, &vertical_}}) {
        const int sizePosition = controls->size->value();
        const int offsetPosition = centredOffset(*axis, sizePosition);
        {
            // Set quietly; the edit is then written from the axis, so the valueChanged handler is
            // not needed.
            const QSignalBlocker quiet(controls->offset);
            controls->offset->setValue(offsetPosition);
        }
        *axis = atPositions(*axis, offsetPosition, sizePosition);
        controls->offsetEdit->setText(pixelsText(axis->offset));
    }
    applyScanArea();
}

void ModesPage::applyScanArea() {
    const QString camera = this->camera();
    // A copy, so the values sent are those of this moment and not those of area_ when the probe
    // returns.
    const ScanArea area = area_;
    bracket({-1,
             [this, camera, area] {
                 QMetaObject::invokeMethod(
                     &worker_, "setCameraPageScanArea", Qt::QueuedConnection, Q_ARG(QString, camera),
                     Q_ARG(quint32, area.horizontal.offset), Q_ARG(quint32, area.vertical.offset),
                     Q_ARG(quint32, area.horizontal.size), Q_ARG(quint32, area.vertical.size));
             },
             nullptr});
}

bool ModesPage::eventFilter(QObject* watched, QEvent* event) {
    // Only a mouse release commits a slider. The scan-area sliders send the area through
    // axisReleased, and the bits slider sends its value straight to the worker without a stream
    // bracket.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == horizontal_.offset || watched == horizontal_.size) {
            axisReleased(area_.horizontal, horizontal_);
        } else if (watched == vertical_.offset || watched == vertical_.size) {
            axisReleased(area_.vertical, vertical_);
        } else if (watched == bits_) {
            QMetaObject::invokeMethod(&worker_, "setCameraPageBits", Qt::QueuedConnection,
                                      Q_ARG(QString, camera()),
                                      Q_ARG(quint32, static_cast<quint32>(bits_->value())));
        }
    }
    return SettingsPage::eventFilter(watched, event);
}

void ModesPage::presetClicked(int preset) {
    // Clicking only selects the preset; Load or Save sends it.
    selectedPreset_ = preset;
    save_->setEnabled(saveEnabledFor(preset));
}

void ModesPage::loadPreset() {
    // With no preset selected, nothing is sent.
    if (selectedPreset_ < 0) {
        return;
    }
    const QString camera = this->camera();
    const auto preset = static_cast<quint32>(selectedPreset_);
    // Loading runs inside the bracket. Afterwards the page rereads its camera, without the
    // listing, to show the loaded settings.
    bracket({-1,
             [this, camera, preset] {
                 QMetaObject::invokeMethod(&worker_, "loadCameraPagePreset", Qt::QueuedConnection,
                                           Q_ARG(QString, camera), Q_ARG(quint32, preset));
             },
             [this] { requestReading(false); }});
}

void ModesPage::savePreset() {
    if (selectedPreset_ < 0) {
        return;
    }
    // Saving is sent straight to the worker, with no stream bracket.
    QMetaObject::invokeMethod(&worker_, "saveCameraPagePreset", Qt::QueuedConnection,
                              Q_ARG(QString, camera()),
                              Q_ARG(quint32, static_cast<quint32>(selectedPreset_)));
}

// The stream bracket

void ModesPage::bracket(Bracketed change) {
    // With no camera there is nothing to change, and nothing is queued.
    if (camera().isEmpty()) {
        return;
    }
    const int entry = change.entry;
    // Each change waits in probing_ for a probe reply. streamProbed takes the oldest, so the
    // replies must come back in the order the probes were sent.
    probing_.push_back(std::move(change));
    QMetaObject::invokeMethod(&worker_, "probeCameraPageStream", Qt::QueuedConnection,
                              Q_ARG(QString, camera()), Q_ARG(int, entry));
}

void ModesPage::streamProbed(const QString& chosen, bool streaming) {
    // A reply with nothing waiting is dropped.
    if (probing_.empty()) {
        return;
    }
    const Bracketed change = std::move(probing_.front());
    probing_.pop_front();
    if (change.entry >= 0) {
        // A camera choice: the chosen camera is initialised with the stream stopped; the rest follows
        // its result.
        if (chosen.isEmpty()) {
            // With no camera behind the chosen entry, the choice ends here: nothing goes into
            // choosing_ and the stream is untouched.
            return;
        }
        if (streaming) {
            sendToView(kModesToggleStreamMessage, 0);
        }
        // Records the entry to restore on failure and whether to restart the stream once the
        // camera is up.
        choosing_.push_back({change.entry, cameraEntry_, streaming});
        QMetaObject::invokeMethod(&worker_, "initCameraPageCamera", Qt::QueuedConnection,
                                  Q_ARG(QString, chosen));
        return;
    }
    // A running stream gets the toggle message before and after the change. It is stopped while
    // the change is sent and runs again afterwards.
    if (streaming) {
        sendToView(kModesToggleStreamMessage, 0);
    }
    change.change();
    if (streaming) {
        sendToView(kModesToggleStreamMessage, 0);
    }
    // after runs last, once the stream is back as it was.
    if (change.after) {
        change.after();
    }
}

void ModesPage::cameraInitialised(const QString& camera, bool initialised) {
    // An answer with no pending choice is dropped.
    if (choosing_.empty()) {
        return;
    }
    const Choice choice = choosing_.front();
    choosing_.pop_front();
    if (!initialised) {
        // The previous camera stays; the stream the bracket stopped stays stopped.
        {
            const QSignalBlocker quiet(cameras_);
            cameras_->setCurrentIndex(choice.previousEntry);
        }
        QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kApplicationTitle),
                        QString::fromUtf8(kCameraDamagedText), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // The answered camera becomes the page's camera, and its entry becomes the one restored on the
    // next failed choice.
    setCamera(camera);
    cameraEntry_ = choice.entry;
    // The view makes the camera current and gives it to the dialog and this page.
    sendToView(kCameraChosenMessage, 0);
    // The new camera's record is read without listing the cameras again.
    requestReading(false);
    // Only a stream that the bracket stopped is restarted.
    if (choice.restart) {
        sendToView(kModesToggleStreamMessage, 1);
    }
}

void ModesPage::sendToView(std::uint32_t message, std::intptr_t lParam) {
    // With no view handle nothing is sent, so no stream is toggled.
    if (view_ != 0) {
        platform::sendMessage(view_, message, 0, lParam);
    }
}

}  // namespace orvista
