// The toolbar's button images, 32 × 32, drawn by the program: a coloured tile with the command's sign,
// in the normal, hot (under the mouse) and disabled forms.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace orvista {

inline constexpr int kToolbarImageSize = 32;

enum class ButtonLook { Normal, Hot, Disabled };

QPixmap toolbarImage(int commandId, ButtonLook look);
// The three images of a command as one icon (normal, active = hot, disabled).
QIcon toolbarIcon(int commandId);

}  // namespace orvista
