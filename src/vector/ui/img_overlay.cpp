/*
 * Fills a dashboard of its own with the library's IMG maps and draws them without a background, so
 * the map below shows through.
 */
#include "vector/ui/img_overlay.h"

#include <QPainter>

TGarminOverlay::TGarminOverlay(const std::vector<TCvnMapInfo>& libraryMaps, QObject* parent)
    : TMapOverlay(parent), dashboard_(new TGarminImgDashboardFrame) {
    dashboard_->setObjectName("GarminOverlayDashboard");
    dashboard_->hide();
    dashboard_->SetOverlayDefaults();
    dashboard_->BeginUpdate();
    for (const TCvnMapInfo& record : libraryMaps) dashboard_->AddMap(record);
    dashboard_->EndUpdate();
    // Connected only after the maps are in, so filling the list announces no change.
    connect(dashboard_, &TDashboardFrame::OnChange, this, &TMapLayer::OnChange);
}

TGarminOverlay::~TGarminOverlay() {
    // The dashboard was created without a parent, so the overlay deletes it; a null pointer is
    // harmless here.
    delete dashboard_.data();
}

void TGarminOverlay::Paint(QPainter& painter, const TMapProjection& projection) {
    if (!Visible() || !dashboard_ || projection.Viewport().width() <= 0) return;
    const double scale = projection.Scale();
    if (!std::isfinite(scale) || scale <= 0) return;
    dashboard_->Maps().DrawMaps(painter, projection, scale);
}
