/*
 * Keeps the picture header, the picture memory and the title in step. A camera format replaces
 * only the header, and createPicture builds memory from whichever header is held. Opening a BMP
 * replaces the picture and the header together. Every title change goes through setTitle, so the
 * titleChanged callback sees it; the caption and the counters pane are built from this state.
 */
#include "document.h"

namespace orvista {

namespace {

constexpr int kInitialWidth = 1280;
constexpr int kInitialHeight = 1024;
constexpr int kInitialBits = 24;

}  // namespace

// Starts with the stopped-stream title and a 1280 × 1024 24-bit header but no picture memory, so
// picture() is null until createPicture or openBmp.
Document::Document() : title_(QString::fromUtf8(kStreamStoppedTitle)) {
    setPictureFormat(kInitialWidth, kInitialHeight, kInitialBits);
}

bool Document::setPictureFormat(int width, int height, int bits) {
    header_ = pictureHeaderFor(width, height, bits);
    return header_.has_value();
}

bool Document::createPicture() {
    // The old memory goes before the new is made, so a failed create leaves no picture rather than
    // the previous one.
    picture_.reset();
    if (header_) {
        picture_ = Picture::create(*header_);
    }
    return picture_ != nullptr;
}

void Document::showCurrentFrame() {
    if (picture_) {
        copyFrameIntoPicture(frames_.frame(frames_.current()), frames_.frameBytes(), frames_.frameBits(),
                             *picture_);
    }
}

bool Document::openBmp(const QString& path) {
    // The file is read into its own pointer first, so a failed read leaves the picture, the header
    // and the title untouched.
    std::unique_ptr<Picture> opened = readBmp(path);
    if (!opened) {
        return false;
    }
    picture_ = std::move(opened);
    header_ = picture_->header();
    setTitle(path);
    return true;
}

WriteResult Document::savePicture(const QString& path) {
    if (!picture_) {
        return {false, {}};
    }
    WriteResult result = writePicture(*picture_, path);
    if (result.ok) {
        setTitle(path);
    }
    return result;
}

void Document::setTitle(const QString& title) {
    title_ = title;
    if (titleChanged) {
        titleChanged();
    }
}

QString Document::caption() const {
    return title_ + QStringLiteral(" - ") + QString::fromUtf8(kApplicationTitle);
}

QString countersPaneText(const Document& document) {
    if (!document.header()) {
        return {};
    }
    const FrameSet& frames = document.frames();
    return QStringLiteral(" кадров захвачено  - %1 , текущий кадр - %2 , кадров удалено - %3 ")
        .arg(frames.captured())
        .arg(frames.current())
        .arg(frames.deleted());
}

}  // namespace orvista
