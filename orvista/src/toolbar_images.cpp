/*
 * Draws every toolbar button image at run time from a table pairing command ids with a sign and a
 * tile colour. toolbarImage finds the command's entry by linear search, sets the tile and sign
 * colours for the look, paints a rounded tile and centres the sign in a bold 18-pixel font.
 * toolbarIcon bundles the three looks into one QIcon, so each action's icon changes with its hover
 * and enabled state.
 */
#include "toolbar_images.h"

#include <QPainter>
#include <algorithm>
#include <array>

#include "commands.h"
#include "session/session_commands.h"

namespace orvista {

using namespace command;

namespace {

struct ButtonSign {
    int command;
    const char* sign;
    QRgb colour;
};

// Tile colours by command group, written as 0xRRGGBB; QColor built from a QRgb ignores the alpha
// byte, so the tiles are opaque.
constexpr QRgb kFiles = 0xC8961E;
constexpr QRgb kWindows = 0x2A8C8C;
constexpr QRgb kCamera = 0x3C8C3C;
constexpr QRgb kCapture = 0xD2782A;
constexpr QRgb kFrames = 0x3C64B4;
constexpr QRgb kProcessing = 0x8C50A0;
constexpr QRgb kNever = 0xB43C3C;

// Searched linearly by id, so the first matching entry wins; a session command id equal to a main
// command id would get the main command's sign.
constexpr std::array kSigns = {
    ButtonSign{kFileOpen, "⬇", kFiles},
    ButtonSign{kFileSaveAs, "▣", kFiles},
    ButtonSign{kSaveAllFrames, "❐", kFiles},
    ButtonSign{kRecordVideo, "●", kNever},
    ButtonSign{kFilePrint, "☰", kNever},
    ButtonSign{kFullScreen, "⬚", kWindows},
    ButtonSign{kFullView, "◉", kWindows},
    ButtonSign{kSessionWindow, "◑", kWindows},
    ButtonSign{kDeviceSettings, "⚙", kCamera},
    ButtonSign{kPreviewProfile, "1", kCamera},
    ButtonSign{kMainProfile, "2", kCamera},
    ButtonSign{kStartStopStream, "▶", kCamera},
    ButtonSign{kCaptureOnCommand, "⚑", kCapture},
    ButtonSign{kCaptureWithSync, "⚡", kCapture},
    ButtonSign{kCaptureFrameSet, "≡", kCapture},
    ButtonSign{kNextFrame, "⇨", kFrames},
    ButtonSign{kPreviousFrame, "⇦", kFrames},
    ButtonSign{kDeleteFrame, "✕", kFrames},
    ButtonSign{kZoomIn, "⊕", kFrames},
    ButtonSign{kZoomOut, "⊖", kFrames},
    ButtonSign{kHistogram, "▤", kProcessing},
    ButtonSign{kSubtractBackground, "⨯", kProcessing},
    ButtonSign{kSetBackground, "■", kProcessing},
    ButtonSign{kAppAbout, "?", kFrames},
    // The session window's toolbar.
    ButtonSign{session_command::kInformation, "i", kWindows},
    ButtonSign{session_command::kCapture, "◎", kCapture},
    ButtonSign{session_command::kOverlay, "T", kProcessing},
    ButtonSign{session_command::kRuler, "⊢", kProcessing},
    ButtonSign{session_command::kZoomIn, "⊕", kFrames},
    ButtonSign{session_command::kZoomOut, "⊖", kFrames},
    ButtonSign{session_command::kPrevious, "⇦", kFrames},
    ButtonSign{session_command::kNext, "⇨", kFrames},
    ButtonSign{session_command::kDelete, "✕", kFrames},
    ButtonSign{session_command::kSaveAll, "❐", kFiles},
    ButtonSign{session_command::kInterval, "◷", kCapture},
};

}  // namespace

QPixmap toolbarImage(int commandId, ButtonLook look) {
    auto found = std::find_if(kSigns.begin(), kSigns.end(),
                              [&](const ButtonSign& sign) { return sign.command == commandId; });
    // An unknown command gets a grey tile with no sign rather than failing.
    QColor tile = found == kSigns.end() ? QColor(Qt::gray) : QColor(found->colour);
    QColor sign = Qt::white;
    if (look == ButtonLook::Hot) {
        // Hot tiles are lightened to 130 per cent.
        tile = tile.lighter(130);
    } else if (look == ButtonLook::Disabled) {
        // Disabled tiles lose their hue and are lightened by half: a grey level of 100 becomes
        // 150, with a nearly white sign.
        int grey = qGray(tile.rgb());
        tile = QColor(grey, grey, grey).lighter(150);
        sign = QColor(235, 235, 235);
    }
    QPixmap pixmap(kToolbarImageSize, kToolbarImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hot tiles get a 2-pixel white border; the others a 1-pixel border darker than the tile.
    painter.setPen(look == ButtonLook::Hot ? QPen(Qt::white, 2) : QPen(tile.darker(140), 1));
    painter.setBrush(tile);
    // A 28 × 28 tile from (2, 2) leaves a 2-pixel margin in the 32-pixel image.
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
    // If the family is missing Qt substitutes another font, so the signs may be drawn differently.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(sign);
    painter.drawText(QRect(0, 0, kToolbarImageSize, kToolbarImageSize), Qt::AlignCenter,
                     found == kSigns.end() ? QString() : QString::fromUtf8(found->sign));
    return pixmap;
}

QIcon toolbarIcon(int commandId) {
    QIcon icon;
    icon.addPixmap(toolbarImage(commandId, ButtonLook::Normal), QIcon::Normal);
    icon.addPixmap(toolbarImage(commandId, ButtonLook::Hot), QIcon::Active);
    icon.addPixmap(toolbarImage(commandId, ButtonLook::Disabled), QIcon::Disabled);
    return icon;
}

}  // namespace orvista
