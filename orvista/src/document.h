// The document: the current picture as a device-independent bitmap (its header always kept, its pixel
// memory only while there is a picture), the captured frame set, and the title the main window's caption
// begins with. It never has a file of its own: pictures come from the camera and from BMP files.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "bmp_file.h"
#include "frame_set.h"
#include "picture.h"

namespace orvista {

inline constexpr const char* kApplicationTitle = "Orvista";
inline constexpr const char* kStreamStoppedTitle = "Поток остановлен";
inline constexpr const char* kStreamRunningTitle = "Поток запущен";

class Document {
public:
    // The header of a 1280 × 1024 24-bit picture and no picture.
    Document();

    // Builds the picture header for a camera format (see pictureHeaderFor()); on failure the document
    // keeps no header.
    bool setPictureFormat(int width, int height, int bits);
    const std::optional<PictureHeader>& header() const { return header_; }

    // Makes new picture memory from the header (the memory a live stream writes into); false when
    // there is no header or no memory.
    bool createPicture();
    void dropPicture() { picture_.reset(); }
    Picture* picture() { return picture_.get(); }
    const Picture* picture() const { return picture_.get(); }

    FrameSet& frames() { return frames_; }
    const FrameSet& frames() const { return frames_; }
    // Copies the current frame of the set into the picture.
    void showCurrentFrame();

    // Opens a BMP file as the picture; the title becomes its path. A file that cannot be read changes
    // nothing: the current picture stays (the operator is told).
    bool openBmp(const QString& path);
    // Saves the picture; the title becomes the file's path once it is written.
    WriteResult savePicture(const QString& path);

    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    // "title - Orvista"
    QString caption() const;
    // Called whenever the title changes.
    std::function<void()> titleChanged;

private:
    std::optional<PictureHeader> header_;
    std::unique_ptr<Picture> picture_;
    FrameSet frames_;
    QString title_;
};

// The text of the frame-counters pane: the counters when the document has a picture header, else
// nothing.
QString countersPaneText(const Document& document);

}  // namespace orvista
