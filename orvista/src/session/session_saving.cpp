/*
 * Turns the session's frames into BMP files. saveAllFrames and saveOneFrame pick the slots that
 * hold pixels, and saveFrames decides once whether processing is on. It then drives one
 * FrameWriter through one or two passes, and the writer builds each file from the frame, the bands
 * and a possibly processed copy. A failure for one file is recorded in the writer's SaveResult and
 * does not stop the others.
 */
#include "session/session_saving.h"

#include <QDir>

#include <vector>

#include "refinex/refinex.h"
#include "session/session_bands.h"
#include "session/session_saving_file.h"
#include "session/session_saving_io.h"
#include "session/session_saving_names.h"

namespace orvista::session {

namespace {

// Pairs a frame with its zero-based slot, because the file name numbers a frame by slot + 1, not
// by its position among the frames saved.
struct SlotFrame {
    int slot = 0;
    const SessionFrame* frame = nullptr;
};

// One save: the settings, the ruler band (the same for every frame) and what has been written so far.
class FrameWriter {
public:
    FrameWriter(const SaveSettings& settings, const FrameProcessing& processing)
        : settings_(settings), processing_(processing) {
        // The ruler band depends only on the picture width and the ruler texts, so it is drawn
        // once here and reused for every frame of the save.
        if (settings.bands.ruler) {
            RulerDrawing ruler =
                rulerDrawing(settings.picture.width(), settings.bands.rulerScale, settings.bands.rulerUnit);
            rulerBand_ = bandRows(settings.picture, kRulerBandHeight, ruler.lines, ruler.texts);
        }
    }

    // Writes the frame into the folder, processed (in a copy) when `processed`.
    void write(FrameFolder folder, const SlotFrame& slotted, bool processed) {
        const SessionFrame& frame = *slotted.frame;
        QString folderPath = settings_.folder + frameFolderName(folder);
        QString name = frameFileName(settings_.sessionName, slotted.slot + 1, frame.comment, frame.elapsed);
        QString path = folderPath + QLatin1Char('/') + name;
        // The name is checked before the folder is made, so a refused name never creates a
        // subfolder.
        if (!isSafeFileName(name)) {
            skip(path, QStringLiteral("недопустимое имя файла"));
            return;
        }
        if (!makeFolder(folderPath)) {
            skip(path, QStringLiteral("не удалось создать папку"));
            return;
        }
        // With processing off, the file is built straight from the session's pixels; with it on, a
        // copy of pixelBytes() bytes is processed, so the session's frame stays as captured.
        const std::uint8_t* pixels = frame.pixels;
        std::vector<std::uint8_t> processedCopy;
        if (processed) {
            processedCopy.assign(frame.pixels, frame.pixels + settings_.picture.pixelBytes());
            processing_.process(processedCopy.data(), settings_.picture.width(), settings_.picture.height(),
                                settings_.picture.bits());
            pixels = processedCopy.data();
        }
        std::vector<std::uint8_t> informationBand;
        // The information band is built for each frame because its texts come from that frame.
        if (settings_.bands.information) {
            informationBand = bandRows(settings_.picture, kInformationBandHeight, {},
                                       informationBandTexts(settings_.folder, frame));
        }
        std::vector<std::uint8_t> file =
            savedFrameFile(settings_.picture, pixels, informationBand, rulerBand_);
        WriteResult written = writeWholeFile(path, file.data(), file.size());
        if (written.ok) {
            result_.written << path;
        } else {
            result_.skipped << written.error;
        }
    }

    SaveResult result() const { return result_; }

private:
    // Formats failures found before writing like writeWholeFile's errors: native path, a colon,
    // then the reason.
    void skip(const QString& path, const QString& why) {
        result_.skipped << QDir::toNativeSeparators(path) + QStringLiteral(": ") + why;
    }

    // Held by reference, so the writer must not outlive the settings and processing passed to it.
    const SaveSettings& settings_;
    const FrameProcessing& processing_;
    std::vector<std::uint8_t> rulerBand_;
    SaveResult result_;
};

SaveResult saveFrames(const SaveSettings& settings, const std::vector<SlotFrame>& frames,
                      const FrameProcessing& processing) {
    // Without a folder nothing is tried at all; only noSessionFolder is set, which makes ok()
    // false.
    if (settings.folder.isEmpty()) {
        SaveResult missing;
        missing.noSessionFolder = true;
        return missing;
    }
    // Both callbacks must be set, and enabled() is asked only here, so both passes agree even if
    // the status changes during the save.
    bool processingOn = processing.enabled && processing.process && processing.enabled();
    FrameWriter writer(settings, processing);
    // All originals are written before any finished file, so two frames are recorded as Исходные
    // for frame 1, then frame 2, then Готовые for frame 1, then frame 2.
    if (processingOn) {
        for (const SlotFrame& frame : frames) {
            writer.write(FrameFolder::originals, frame, false);
        }
    }
    for (const SlotFrame& frame : frames) {
        writer.write(FrameFolder::finished, frame, processingOn);
    }
    return writer.result();
}

}  // namespace

FrameProcessing refinexProcessing() {
    // Processing counts as enabled when the library's status is non-zero; each frame is handed to
    // ProcessFrame with its fixed last argument.
    return {[] { return GetProcessingStatus() != 0; },
            [](std::uint8_t* pixels, int width, int height, int bits) {
                ProcessFrame(pixels, width, height, bits, 0);
            }};
}

SaveResult saveAllFrames(const SaveSettings& settings, std::span<const SessionFrame> frames,
                         const FrameProcessing& processing) {
    std::vector<SlotFrame> toSave;
    // Empty slots are skipped but keep their index, so with slot 1 empty the saved files are
    // numbered 1 and 3.
    for (std::size_t slot = 0; slot < frames.size(); ++slot) {
        if (frames[slot].pixels != nullptr) {
            toSave.push_back({static_cast<int>(slot), &frames[slot]});
        }
    }
    return saveFrames(settings, toSave, processing);
}

SaveResult saveOneFrame(const SaveSettings& settings, const SessionFrame& frame, int slot,
                        const FrameProcessing& processing) {
    std::vector<SlotFrame> toSave;
    if (frame.pixels != nullptr) {
        toSave.push_back({slot, &frame});
    }
    return saveFrames(settings, toSave, processing);
}

}  // namespace orvista::session
