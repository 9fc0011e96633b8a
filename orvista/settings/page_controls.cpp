/*
 * Makes each settings-page control as a child of the page, so the page deletes it. Each control
 * gets its place in dialog units and its control id through placeControl, and comes back typed for
 * further setup. Captions are read as UTF-8.
 */
#include "page_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace orvista {

namespace {

template <typename Control>
Control* placed(Control* control, int id, const qtshared::Rect& units) {
    qtshared::placeControl(*control, id, units);
    return control;
}

}  // namespace

QGroupBox* makeGroup(QWidget& page, const char* caption, int id, const qtshared::Rect& units) {
    return placed(new QGroupBox(QString::fromUtf8(caption), &page), id, units);
}

QSlider* makeSlider(QWidget& page, int id, const qtshared::Rect& units) {
    return placed(new QSlider(Qt::Horizontal, &page), id, units);
}

QLineEdit* makeValueEdit(QWidget& page, int id, const qtshared::Rect& units) {
    // Read-only, so the edit shows the values the page writes and takes no typing.
    auto* edit = placed(new QLineEdit(&page), id, units);
    edit->setReadOnly(true);
    return edit;
}

QCheckBox* makeCheckBox(QWidget& page, const char* caption, int id, const qtshared::Rect& units) {
    return placed(new QCheckBox(QString::fromUtf8(caption), &page), id, units);
}

QLabel* makeLabel(QWidget& page, const char* text, int id, const qtshared::Rect& units) {
    return placed(new QLabel(QString::fromUtf8(text), &page), id, units);
}

}  // namespace orvista
