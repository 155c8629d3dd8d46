/*
 * Forwards calls to functions of the globe component, bound by name once in the constructor; a
 * pointer stays null where its entry point is missing, so it is tested before use. Load is the
 * call with a delayed answer: it files its handler under a fresh number and passes that number as
 * the callback's context, from which OnLoaded finds the handler again. The table of handlers is
 * shared by all instances and guarded by a mutex, because the answer may come on another thread.
 */
#include "exchange/earth/earth_component.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <map>
#include <mutex>

#include "exchange/earth/earth_api.h"
#include "platform/component_library.h"

namespace {

/// The answers awaited from the component, by a number that it hands back, so that a late call finds nothing.
std::mutex waitingLock;
std::map<std::uintptr_t, std::function<void(bool)>> waiting;
// Starts at 1, so that 0, the Wait of an instance that has not loaded, matches no entry and
// erasing it does nothing.
std::uintptr_t nextWait = 1;

void OnLoaded(void* context, int32_t loaded) {
    std::function<void(bool)> handler;
    {
        const std::lock_guard lock(waitingLock);
        const auto found = waiting.find(reinterpret_cast<std::uintptr_t>(context));
        if (found == waiting.end()) return;
        // Taking the handler out and erasing its entry makes the answer count once; a second call
        // with the same number returns above.
        handler = std::move(found->second);
        waiting.erase(found);
    }
    // Queued even when the call comes on the interface thread, so the handler runs from the event
    // loop and not inside the component's callback.
    QMetaObject::invokeMethod(
        qApp, [handler, loaded] { handler(loaded != 0); }, Qt::QueuedConnection);
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

}  // namespace

struct TEarthComponent::TEntries {
    // Declared first, so it is constructed before the pointers are bound. It is created outside
    // Optional, so a missing component throws out of the constructor, while a missing entry point
    // does not.
    TComponentLibrary Library{Name};
    std::uintptr_t Wait = 0;
    // The types are taken from earth_api.h, so a signature changed there is checked against the
    // calls below when compiling.
    decltype(&::LoadGE) LoadGE = nullptr;
    decltype(&::CloseGE) CloseGE = nullptr;
    decltype(&::SetShutDownGE) SetShutDownGE = nullptr;
    decltype(&::SynchronizeView) SynchronizeView = nullptr;
    decltype(&::LoadKMLData) LoadKMLData = nullptr;
    decltype(&::LoadTrackLeg) LoadTrackLeg = nullptr;
    decltype(&::GEPanelXYtoLatLon) GEPanelXYtoLatLon = nullptr;
    decltype(&::CameraPoint) CameraPoint = nullptr;
    decltype(&::SetRotation) SetRotation = nullptr;
    decltype(&::OnMouseWheelW) OnMouseWheelW = nullptr;
    decltype(&::SetFeatureVisibility) SetFeatureVisibility = nullptr;
    decltype(&::HideAllLoadedKML) HideAllLoadedKML = nullptr;

    template <class Function>
    void Optional(Function*& function, const char* name) {
        try {
            Library.Bind(function, name);
        } catch (const EMissingComponent&) {
            function = nullptr;
        }
    }

    TEntries() {
        Optional(LoadGE, "LoadGE");
        Optional(CloseGE, "CloseGE");
        Optional(SetShutDownGE, "SetShutDownGE");
        Optional(SynchronizeView, "SynchronizeView");
        Optional(LoadKMLData, "LoadKMLData");
        Optional(LoadTrackLeg, "LoadTrackLeg");
        Optional(GEPanelXYtoLatLon, "GEPanelXYtoLatLon");
        Optional(CameraPoint, "CameraPoint");
        Optional(SetRotation, "SetRotation");
        Optional(OnMouseWheelW, "OnMouseWheelW");
        Optional(SetFeatureVisibility, "SetFeatureVisibility");
        Optional(HideAllLoadedKML, "HideAllLoadedKML");
    }
};

TEarthComponent::TEarthComponent() : entries_(std::make_unique<TEntries>()) {}

TEarthComponent::~TEarthComponent() {
    // Withdraws an answer still awaited, under the lock because OnLoaded may be searching the map
    // on another thread.
    const std::lock_guard lock(waitingLock);
    waiting.erase(entries_->Wait);
}

bool TEarthComponent::IsAvailable() {
    return TComponentLibrary::IsAvailable(Name);
}

bool TEarthComponent::Load(quint64 hostWindow, std::function<void(bool)> loaded) {
    if (!entries_->LoadGE) return false;
    {
        // The handler is filed before LoadGE runs, as an answer that came earlier would find no
        // entry. The lock ends before the call, because OnLoaded takes the same mutex, which is
        // not recursive. A second Load drops the first wait: once 1 is replaced by 2, a late
        // answer carrying 1 is ignored.
        const std::lock_guard lock(waitingLock);
        waiting.erase(entries_->Wait);
        entries_->Wait = nextWait++;
        waiting[entries_->Wait] = std::move(loaded);
    }
    return entries_->LoadGE(hostWindow, OnLoaded, reinterpret_cast<void*>(entries_->Wait)) != 0;
}

void TEarthComponent::Close() {
    if (entries_->CloseGE) entries_->CloseGE();
}

void TEarthComponent::SetShutDown(bool closeWithProgram) {
    if (entries_->SetShutDownGE) entries_->SetShutDownGE(closeWithProgram);
}

void TEarthComponent::SynchronizeView(double widthMetres, const TLatLong& centre, double rotation) {
    if (entries_->SynchronizeView) {
        entries_->SynchronizeView(widthMetres, centre.Latitude, centre.Longitude, rotation);
    }
}

void TEarthComponent::LoadKml(const QString& kml) {
    if (entries_->LoadKMLData) entries_->LoadKMLData(Utf8(kml).c_str());
}

void TEarthComponent::LoadTrackLeg(const QString& trackName, const QString& iconFile, int lineColor,
                                   const TLatLong& start, const TLatLong& end, int leg, int course, bool recording) {
    if (!entries_->LoadTrackLeg) return;
    // The temporaries from Utf8 live until the end of this statement, so the pointers are valid
    // only while the call runs.
    entries_->LoadTrackLeg(Utf8(trackName).c_str(), Utf8(iconFile).c_str(), lineColor, start.Latitude, start.Longitude,
                           end.Latitude, end.Longitude, leg, course, recording);
}

std::optional<TLatLong> TEarthComponent::PanelXYToLatLon(int x, int y) {
    TLatLong location;
    if (!entries_->GEPanelXYtoLatLon ||
        entries_->GEPanelXYtoLatLon(x, y, &location.Latitude, &location.Longitude) == 0) {
        return std::nullopt;
    }
    return location;
}

std::optional<double> TEarthComponent::CameraLongitude() {
    if (!entries_->CameraPoint) return std::nullopt;
    double latitude = 0;
    double longitude = 0;
    double height = 0;
    entries_->CameraPoint(&latitude, &longitude, &height);
    return longitude;
}

bool TEarthComponent::CanLocatePixels() const {
    return entries_->GEPanelXYtoLatLon && entries_->CameraPoint;
}

void TEarthComponent::SetRotation(double rotation) {
    if (entries_->SetRotation) entries_->SetRotation(rotation);
}

int TEarthComponent::MouseWheel(int step) {
    return entries_->OnMouseWheelW ? entries_->OnMouseWheelW(step) : 0;
}

void TEarthComponent::SetFeatureVisibility(const QString& title, bool visible) {
    if (entries_->SetFeatureVisibility) entries_->SetFeatureVisibility(Utf8(title).c_str(), visible);
}

void TEarthComponent::HideAllLoadedKml() {
    if (entries_->HideAllLoadedKML) entries_->HideAllLoadedKML();
}

bool TEarthComponent::CanChangeLayers() const {
    return entries_->SetFeatureVisibility && entries_->LoadKMLData;
}
