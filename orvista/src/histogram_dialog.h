// "Гисторамма": the view's modeless histogram window, topmost at (630, 80). A plot of the brightness and
// of the red, green and blue components of the view's picture, the push-like channel buttons "Яркость",
// "Красный", "Зеленый", "Синий" under it, and for each channel its maximum, mean and minimum. The view
// hands it each histogram (histogram_feed.h); a channel button asks the view for a histogram with the
// new choice at once. Closing it (close box or Esc) posts the closing message to the view, which then
// deletes it.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "histogram_feed.h"
#include "histogram_plot.h"
#include "platform/ipc/message_window.h"

class QLineEdit;
class QPushButton;

namespace orvista {

inline constexpr const char* kHistogramCaption = "Гисторамма";
inline constexpr int kHistogramPlotId = 1139;
inline constexpr int kHistogramX = 630;
inline constexpr int kHistogramY = 80;

// The control ids of the channel buttons and of the maximum, mean and minimum texts, by channel
// (HistogramChannel order).
inline constexpr std::array<int, kHistogramChannels> kChannelButtonIds = {1009, 1004, 1007, 1008};
inline constexpr std::array<int, kHistogramChannels> kMaximumTextIds = {1016, 1143, 1010, 1013};
inline constexpr std::array<int, kHistogramChannels> kMeanTextIds = {1018, 1006, 1012, 1015};
inline constexpr std::array<int, kHistogramChannels> kMinimumTextIds = {1017, 1144, 1011, 1014};

// The plot area: grey inside a black frame, the axes, and the curves last given.
class HistogramPlot : public QWidget {
public:
    struct Curve {
        QColor colour;
        std::vector<PlotPoint> points;
    };

    explicit HistogramPlot(QWidget* parent);
    void setCurves(std::vector<Curve> curves);
    const std::vector<Curve>& curves() const { return curves_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Curve> curves_;
};

class HistogramDialog : public QDialog {
    Q_OBJECT

public:
    // A window whose closing is posted to the view's message window `view`.
    HistogramDialog(platform::WindowHandle view, QWidget* parent);

    // The channels whose buttons are down; none when the window opens.
    ChannelSet channels() const;
    // Shows a histogram: the colour buttons are enabled for a colour picture only; the texts and curves
    // of the channels it counted (and that are still on) are replaced. A picture that gave no histogram
    // changes nothing else.
    void showHistogram(const PictureHistogram& result);

    HistogramPlot& plot() { return *plot_; }

    // The close box and Esc: the view is told, the window ends.
    void reject() override;

signals:
    // A channel button was pressed or released.
    void channelsChanged();

private:
    void channelToggled(HistogramChannel channel, bool on);

    platform::WindowHandle view_;
    HistogramPlot* plot_ = nullptr;
    std::array<QPushButton*, kHistogramChannels> buttons_{};
    // Per channel: maximum, mean, minimum.
    std::array<std::array<QLineEdit*, 3>, kHistogramChannels> texts_{};
};

}  // namespace orvista
