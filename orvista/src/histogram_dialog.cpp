/*
 * Builds the histogram window from fixed positions in dialog units and links each channel button
 * to channelsChanged. showHistogram turns a delivered PictureHistogram into the maximum, mean and
 * minimum texts and into the curves of the plot. The button, text and curve tables are all indexed
 * by column, which is the HistogramChannel order. The plot repaints whenever it is given new
 * curves.
 */
#include "histogram_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "message_window.h"
#include "messages.h"
#include "qtshared/dialog_template.h"
#include "topmost_dialog.h"

namespace orvista {

using qtshared::kStaticId;

namespace {

constexpr HistogramChannel kChannels[] = {HistogramChannel::Brightness, HistogramChannel::Red,
                                          HistogramChannel::Green, HistogramChannel::Blue};
// These tables share the column order of kChannels. Rows run 0 maximum, 1 mean, 2 minimum,
// matching the values array in showHistogram.
constexpr const char* kButtonTexts[] = {"Яркость", "Красный", "Зеленый", "Синий"};
constexpr const char* kRowLabels[] = {"Максимум", "Среднее", "Минимум"};
constexpr const std::array<int, kHistogramChannels>* kRowTextIds[] = {&kMaximumTextIds, &kMeanTextIds,
                                                                      &kMinimumTextIds};
const QColor kPlotBackground(180, 180, 180);
const QColor kCurveColours[] = {Qt::black, Qt::red, Qt::green, Qt::blue};

// Layout in dialog units: the plot at the top, the buttons in a row under it, each above its column of
// texts, the row labels to the left.
constexpr qtshared::Rect kPlotRect{0, 0, 186, 80};
constexpr int kColumnLeft = 40;
constexpr int kColumnStep = 36;
constexpr int kColumnWidth = 34;
constexpr int kButtonTop = 83;
constexpr int kButtonHeight = 14;
constexpr int kFirstRowTop = 100;
constexpr int kRowStep = 12;
constexpr int kTextHeight = 11;

// Column 2, for example, starts at 40 + 36 × 2 = 112; a width of 34 leaves 2 units between
// columns.
int columnX(std::size_t column) {
    return kColumnLeft + kColumnStep * static_cast<int>(column);
}

QPoint pointOf(const PlotPoint& point) {
    return {point.x, point.y};
}

}  // namespace

HistogramPlot::HistogramPlot(QWidget* parent) : QWidget(parent) {
    // The paint fills the whole widget itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HistogramPlot::setCurves(std::vector<Curve> curves) {
    curves_ = std::move(curves);
    update();
}

void HistogramPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPlotBackground);
    painter.setPen(Qt::black);
    // Shrinking by one keeps the frame's right and bottom lines inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    for (const PlotSegment& line : histogramAxes(height())) {
        painter.drawLine(pointOf(line.from), pointOf(line.to));
    }
    // The curves come in kChannels order, so later channels are drawn over earlier ones.
    for (const Curve& curve : curves_) {
        painter.setPen(curve.colour);
        QPolygon polyline;
        for (const PlotPoint& point : curve.points) {
            polyline << pointOf(point);
        }
        painter.drawPolyline(polyline);
    }
}

HistogramDialog::HistogramDialog(platform::WindowHandle view, QWidget* parent)
    : QDialog(parent), view_(view) {
    setWindowTitle(QString::fromUtf8(kHistogramCaption));
    qtshared::setUpDialog(*this, 185, 136);
    placeTopmost(*this, {kHistogramX, kHistogramY});

    plot_ = new HistogramPlot(this);
    qtshared::placeControl(*plot_, kHistogramPlotId, kPlotRect);
    for (std::size_t row = 0; row < 3; ++row) {
        const int top = kFirstRowTop + kRowStep * static_cast<int>(row);
        auto* label = new QLabel(QString::fromUtf8(kRowLabels[row]), this);
        // The labels end at x 39, just left of the first column at 40. Being 2 units lower centres
        // them on their 11-unit texts.
        qtshared::placeControl(*label, kStaticId, {2, top + 2, kColumnLeft - 3, 8});
    }
    for (std::size_t column = 0; column < kHistogramChannels; ++column) {
        auto* button = new QPushButton(QString::fromUtf8(kButtonTexts[column]), this);
        button->setCheckable(true);
        // Without this a focused channel button would become the default, and Enter would toggle
        // it.
        button->setAutoDefault(false);
        qtshared::placeControl(*button, kChannelButtonIds[column],
                               {columnX(column), kButtonTop, kColumnWidth, kButtonHeight});
        const HistogramChannel channel = kChannels[column];
        connect(button, &QPushButton::toggled, this,
                [this, channel](bool on) { channelToggled(channel, on); });
        buttons_[column] = button;
        for (std::size_t row = 0; row < 3; ++row) {
            auto* text = new QLineEdit(this);
            text->setReadOnly(true);
            text->setAlignment(Qt::AlignCenter);
            const int top = kFirstRowTop + kRowStep * static_cast<int>(row);
            qtshared::placeControl(*text, (*kRowTextIds[row])[column],
                                   {columnX(column), top, kColumnWidth, kTextHeight});
            texts_[column][row] = text;
        }
    }
}

ChannelSet HistogramDialog::channels() const {
    ChannelSet on;
    for (std::size_t column = 0; column < kHistogramChannels; ++column) {
        on.set(kChannels[column], buttons_[column]->isChecked());
    }
    return on;
}

void HistogramDialog::channelToggled(HistogramChannel channel, bool on) {
    // A released channel's texts are emptied at once. Its curve stays until the next histogram
    // replaces all the curves.
    if (!on) {
        for (QLineEdit* text : texts_[ChannelSet::index(channel)]) {
            text->clear();
        }
    }
    emit channelsChanged();
}

void HistogramDialog::showHistogram(const PictureHistogram& result) {
    for (HistogramChannel colour : {HistogramChannel::Red, HistogramChannel::Green, HistogramChannel::Blue}) {
        // This runs before the check for a missing histogram, so even a picture that could not be
        // counted sets the colour buttons.
        buttons_[ChannelSet::index(colour)]->setEnabled(result.bits == 24);
    }
    if (!result.histogram) {
        return;
    }
    const Histogram& histogram = *result.histogram;
    const ChannelSet on = channels();
    ChannelSet shown;
    for (HistogramChannel channel : kChannels) {
        // A channel must be both on and counted. With an 8-bit picture and Red down, Red is left
        // out: its texts keep their old values, but its curve is dropped.
        shown.set(channel, on[channel] && histogram.counted[channel]);
    }
    const int baseline = plotBaseline(plot_->height());
    // One scale is worked out over all the shown channels and applied to every curve.
    const unsigned scale = curveScale(histogram, shown);
    std::vector<HistogramPlot::Curve> curves;
    for (HistogramChannel channel : kChannels) {
        if (!shown[channel]) {
            continue;
        }
        const ChannelHistogram& counts = histogram[channel];
        const std::size_t column = ChannelSet::index(channel);
        const unsigned values[] = {counts.maximum, counts.mean, counts.minimum};
        for (std::size_t row = 0; row < 3; ++row) {
            texts_[column][row]->setText(QString::number(values[row]));
        }
        curves.push_back({kCurveColours[column], histogramCurve(counts, baseline, scale)});
    }
    plot_->setCurves(std::move(curves));
}

void HistogramDialog::reject() {
    // The message is posted, not sent, so the view handles it and deletes the window only after
    // reject has returned.
    postWindowMessage(view_, kHistogramClosedMessage, 0, 0);
    QDialog::reject();
}

}  // namespace orvista
