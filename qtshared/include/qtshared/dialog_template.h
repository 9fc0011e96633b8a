// Dialogs laid out as their templates give them: fixed client size and control rectangles in dialog
// units of the dialog's font, every control carrying its control id in the property "controlId".
#pragma once

#include "qtshared/dialog_units.h"

class QDialog;
class QWidget;

namespace qtshared {

inline constexpr const char* kControlIdProperty = "controlId";

// The standard ids of dialog templates: a static control without an id of its own (an icon, a text),
// the OK button and the Cancel button.
inline constexpr int kStaticId = -1;
inline constexpr int kOkId = 1;
inline constexpr int kCancelId = 2;

// Gives the dialog its font, 8-point "MS Sans Serif" (or the sans-serif face that stands in for it),
// and fixes its client area at the given size in dialog units.
void setUpDialog(QDialog& dialog, int widthUnits, int heightUnits);

// The base units of the dialog's font.
BaseUnits dialogBaseUnits(const QWidget& dialog);

// Places the control at the rectangle in dialog units of its dialog and records its control id.
void placeControl(QWidget& control, int controlId, const Rect& units);

}  // namespace qtshared
