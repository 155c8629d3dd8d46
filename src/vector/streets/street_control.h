#pragma once

#include <QImage>

#include <memory>

#include "core/geo/lat_long_box.h"
#include "platform/component_library.h"
#include "vector/streets/street_control_api.h"

/// A call into a street-map engine failed. The message names the call.
struct EStreetMap : ECorvane {
    using ECorvane::ECorvane;
};

/// One hidden street-map control, bound by the component's name. Degrees are those of the control's datum.
class TStreetControl {
public:
    /// Throws EMissingComponent, naming it, when the component or one of its entry points is not there.
    explicit TStreetControl(const QString& component);

    bool GetSwitch(const char* name) const;
    void SetSwitch(const char* name, bool on);
    void SetNumber(const char* name, double value);
    void SetText(const char* name, const QString& value);

    void SetViewSize(QSize size);
    void SetExtent(const TLatLongBox& extent);
    /// The extent that the control shows.
    TLatLongBox GetView() const;
    void ShowWhole();
    void ShowFindDialog();
    /// The current view at the size last set.
    QImage Draw(QSize size);
    QString Query(const TLatLong& position, double radius);

private:
    void Check(std::int32_t status, const char* call) const;

    struct TEntryPoints {
        decltype(&StreetCreate) Create = nullptr;
        decltype(&StreetDestroy) Destroy = nullptr;
        decltype(&StreetSetSwitch) SetSwitch = nullptr;
        decltype(&StreetGetSwitch) GetSwitch = nullptr;
        decltype(&StreetSetNumber) SetNumber = nullptr;
        decltype(&StreetSetText) SetText = nullptr;
        decltype(&StreetSetViewSize) SetViewSize = nullptr;
        decltype(&StreetSetExtent) SetExtent = nullptr;
        decltype(&StreetGetView) GetView = nullptr;
        decltype(&StreetShowWhole) ShowWhole = nullptr;
        decltype(&StreetShowFindDialog) ShowFindDialog = nullptr;
        decltype(&StreetDrawTo) DrawTo = nullptr;
        decltype(&StreetQuery) Query = nullptr;
    };

    QString component_;
    TEntryPoints calls_;
    std::unique_ptr<StreetControl, decltype(&StreetDestroy)> control_{nullptr, nullptr};
};
