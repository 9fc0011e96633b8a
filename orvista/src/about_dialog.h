// The About box: "О программе Orvista" with the application icon and the version text; no buttons of its
// own, it closes by its close box or Esc.
#pragma once

#include <QDialog>

namespace orvista {

inline constexpr const char* kAboutCaption = "О программе Orvista";
inline constexpr const char* kAboutText = "Orvista, Версия 4.09r";

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent);
};

}  // namespace orvista
