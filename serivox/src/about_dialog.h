// The About box: "About Tagora" with the application icon and the version text.
#pragma once

#include <QDialog>

class QIcon;

namespace serivox {

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    AboutDialog(const QIcon& icon, QWidget* parent);
};

}  // namespace serivox
