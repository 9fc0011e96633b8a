// Settings pages whose camera the camera worker reads. A refresh asks the worker for the page's values
// and returns at once; the worker's report for the page's camera then shows them (a report for another
// camera, which a later camera change outdated, is left alone). FeatureRowsPage is such a page made of
// feature rows (the signal and mechanics pages): a group per feature with its slider, value edit and
// "Автоматически" box, one below the other.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "feature_sliders.h"
#include "settings_page.h"

namespace orvista {

class CameraWorker;

class WorkerPage : public SettingsPage {
    Q_OBJECT

public:
    // `refreshSlot`: the worker's slot that reads the page; `announced`: its signal that the values of
    // a camera were read.
    WorkerPage(CameraWorker& worker, int heightUnits, const char* refreshSlot,
               void (CameraWorker::*announced)(const QString& camera), QWidget* parent);

protected:
    void read() override;
    // The worker's values for this page's camera arrived.
    virtual void showReadings() = 0;

    CameraWorker& worker_;
    FeatureSliders* sliders_ = nullptr;

private:
    const char* refreshSlot_;
};

// What a page of feature rows is made of.
struct FeatureRowsLayout {
    int heightUnits;
    int pitch;                                // dialog units from the top of one group to the next
    std::span<const SignalFeature> features;  // from top to bottom
    std::span<const FeatureRowIds> ids;       // the controls of each, in the same order
    const char* refreshSlot;
    void (CameraWorker::*announced)(const QString& camera);
    std::vector<FeatureReading> (CameraWorker::*readings)() const;
};

// Whether each row's controls belong to the feature of the same row.
template <std::size_t N>
constexpr bool sameFeatures(const std::array<SignalFeature, N>& features,
                            const std::array<FeatureRowIds, N>& ids) {
    for (std::size_t i = 0; i < N; ++i) {
        if (features[i].id != ids[i].feature) {
            return false;
        }
    }
    return true;
}

class FeatureRowsPage : public WorkerPage {
    Q_OBJECT

public:
    FeatureRowsPage(CameraWorker& worker, const FeatureRowsLayout& layout, QWidget* parent);

protected:
    void showReadings() override;

private:
    std::vector<FeatureReading> (CameraWorker::*readings_)() const;
};

}  // namespace orvista
