// The application icon (a lens over a picture frame), drawn by the program itself.
#pragma once

#include <QIcon>

namespace orvista {

QIcon applicationIcon();

}  // namespace orvista
