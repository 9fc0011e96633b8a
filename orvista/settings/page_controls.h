// The controls of the settings pages, made on a page at a place given in dialog units and carrying their
// control ids.
#pragma once

#include "qtshared/dialog_template.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

namespace orvista {

QGroupBox* makeGroup(QWidget& page, const char* caption, int id, const qtshared::Rect& units);
QSlider* makeSlider(QWidget& page, int id, const qtshared::Rect& units);
// Read-only.
QLineEdit* makeValueEdit(QWidget& page, int id, const qtshared::Rect& units);
QCheckBox* makeCheckBox(QWidget& page, const char* caption, int id, const qtshared::Rect& units);
QLabel* makeLabel(QWidget& page, const char* text, int id, const qtshared::Rect& units);

}  // namespace orvista
