/*
 * Turns the newest view posted by the owner into a mesh on a worker thread. PostRequest writes the
 * view to pending_, Work empties that slot and builds until it finds it empty, and WorkEnded
 * either starts a new job or reports idle. The mutex guards pending_ alone, so posting does not
 * wait for a build.
 */
#include "elevation/meshes/trennik_worker.h"

#include <memory>

#include "geodesy/projections/trennik_mercator.h"

TTrennikThread::TTrennikThread() = default;

TTrennikThread::~TTrennikThread() {
    // The job uses this object's members, so it is stopped before they are destroyed.
    worker_.Stop();
}

void TTrennikThread::PostRequest(const TTrennikMesh::TVector& camera, const TTrennikMesh::TVector& direction,
                                 const std::array<double, 4>& area) {
    {
        const std::scoped_lock lock(mutex_);
        pending_ = TTrennikView{camera, {direction[0], direction[1], 0}, area};
    }
    if (!worker_.IsRunning()) {
        worker_.Start([this](std::stop_token stop) { Work(stop); }, [this](const QString& error) { WorkEnded(error); });
    }
}

std::optional<TTrennikView> TTrennikThread::FetchNextRequest() {
    const std::scoped_lock lock(mutex_);
    // Taking the view empties the slot, so one posted view is built once at most.
    return std::exchange(pending_, std::nullopt);
}

void TTrennikThread::Work(std::stop_token stop) {
    while (const auto request = FetchNextRequest()) {
        // A corner that does not convert leaves its coordinate at 0, which makes an area that meets no dataset.
        double west = 0, north = 0, east = 0, south = 0;
        Trennik::LatLonToTrennikMercator(west, north, request->LatLonArea[0], request->LatLonArea[1]);
        Trennik::LatLonToTrennikMercator(east, south, request->LatLonArea[2], request->LatLonArea[3]);
        auto mesh = std::make_shared<TTrennikMesh>();
        mesh->SetArea({west, south, east, north});
        mesh->CameraPosition = request->CameraPosition;
        mesh->SetViewDirection(request->ViewDirection);
        mesh->Build();
        if (stop.stop_requested()) return;
        // The call runs later, when Work may already be on its next mesh, so it shares ownership
        // of this one.
        worker_.Post([this, mesh] {
            if (OnMeshReady) OnMeshReady(*mesh);
        });
    }
}

void TTrennikThread::WorkEnded(const QString& error) {
    bool waiting = false;
    {
        const std::scoped_lock lock(mutex_);
        waiting = pending_.has_value();
    }
    // A request that came after the last look of the job is built by a new one.
    if (waiting && error.isEmpty()) {
        worker_.Start([this](std::stop_token stop) { Work(stop); }, [this](const QString& e) { WorkEnded(e); });
        return;
    }
    if (OnIdle) OnIdle(error);
}
