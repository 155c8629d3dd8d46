#pragma once

#include <QByteArray>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/types.h"

class TRequestChannel;

// Another process of the same user can drive an overlay of the map. Holding an exclusive `flock` on the lock file, it
// writes the view record at the start of the memory file; then it sends a request on the control channel. All three
// are found through `RuntimePath`.

inline constexpr char SharedViewLockName[] = "CORVANE_VIEW_MUTEX";
inline constexpr char SharedViewMemoryName[] = "CORVANE_VIEW_SHARED_MEM";
inline constexpr char SharedViewChannelName[] = "CORVANE_VIEW_CONTROL_MESSAGE";

enum class SharedViewRequest { ViewChanged = 0, Notice = 1, Close = 2 };

/// What the view record asks to be drawn.
struct TSharedViewRecord {
    TLatLong Sensor;
    TLatLong Target;
    std::array<TLatLong, 4> Footprint;
    bool ShowsTarget = false;
    /// From the sensor to the target; never without the target.
    bool ShowsSensorLine = false;
    bool ShowsFootprint = false;
};

/// The program's end of the shared view. It listens only while a handler is set. Equal requests that wait together
/// are handled once, and each handling ends with a call of the view-changed handler.
class TMapView {
public:
    TMapView();
    ~TMapView();

    void SetOnViewChanged(std::function<void()> handler);
    void SetOnCloseRequest(std::function<void()> handler);
    /// While this gives true, requests are dropped.
    std::function<bool()> IsClosing;

    /// Nothing when the record cannot be read, when its writer does not let go of the lock, or when it is as this call
    /// last found it.
    std::optional<TSharedViewRecord> ReadChangedView();

private:
    void UpdateChannel();
    /// Handled after `delayMs`, with whatever else is waiting by then.
    void Enqueue(SharedViewRequest request, int delayMs = 0);
    void HandleWaiting();

    std::function<void()> onViewChanged_;
    std::function<void()> onCloseRequest_;
    std::vector<SharedViewRequest> waiting_;
    QByteArray lastRecord_;
    std::unique_ptr<TRequestChannel> channel_;
};
