#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "elevation/meshes/trennik_mesh.h"
#include "platform/worker.h"

/// One mesh request of the 3D view.
struct TTrennikView {
    /// Camera X and Y in Mercator metres, and its height above the ground in scene units.
    TTrennikMesh::TVector CameraPosition{};
    /// X and Y of the camera's direction; Z is always 0.
    TTrennikMesh::TVector ViewDirection{};
    /// Degrees: north, west, south, east.
    std::array<double, 4> LatLonArea{};
};

/// Builds terrain meshes in the background, one at a time, for the newest request: a request posted while another
/// waits replaces it. It ends when no request is left, and starts again with the next one. Owned by the window that
/// posts; its destruction waits for a running build.
class TTrennikThread {
public:
    TTrennikThread();
    ~TTrennikThread();

    /// On the owner's thread, once for each finished build. The mesh is valid during the call only.
    std::function<void(TTrennikMesh& mesh)> OnMeshReady;
    /// On the owner's thread, when no request is left; with the message when a build failed.
    std::function<void(const QString& error)> OnIdle;

    /// From the owner's thread.
    void PostRequest(const TTrennikMesh::TVector& camera, const TTrennikMesh::TVector& direction,
                     const std::array<double, 4>& area);

private:
    std::optional<TTrennikView> FetchNextRequest();
    void Work(std::stop_token stop);
    void WorkEnded(const QString& error);

    std::mutex mutex_;
    std::optional<TTrennikView> pending_;
    TWorker worker_;
};
