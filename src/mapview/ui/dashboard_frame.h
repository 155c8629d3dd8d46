#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "core/geo/lat_long_box.h"
#include "core/types.h"

class QLabel;
class QMenu;
class QToolButton;

/// The surroundings of the place that the user last asked about.
struct TQueryArea {
    TLatLong Position;
    /// Metres from the position to a corner of the box.
    double Radius = 0;
    double Scale = 0;
    TLatLongBox Box{};
};

/// The collapsible side panel of a map kind or an overlay. A derived panel gives `DashPanel` a layout and fills it.
class TDashboardFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDashboardFrame(const QString& caption = {}, QWidget* parent = nullptr);

    QString GetCaption() const;
    void SetCaption(const QString& caption);

    bool IsCollapsed() const;
    void SetCollapsed(bool collapsed);
    void Expand() { SetCollapsed(false); }

    const TLatLong& GetGpsPosition() const { return gpsPosition_; }
    virtual void SetGpsPosition(const TLatLong& position) { gpsPosition_ = position; }
    bool GetGpsValid() const { return gpsValid_; }
    virtual void SetGpsValid(bool valid) { gpsValid_ = valid; }
    const TLatLong& GetQueryPosition() const { return queryPosition_; }
    virtual void SetQueryPosition(const TLatLong& position) { queryPosition_ = position; }
    bool HasQueryPosition() const { return IsValidLatLong(queryPosition_); }

    /// Items for the map's context menu.
    virtual QMenu* GetPopupMenu() { return nullptr; }
    /// Shows what lies at the query position.
    virtual void ShowQueryResult() {}
    virtual void MapChanged() {}

    // While updates are open, which may nest, a derived panel does not act on changes of its own controls.
    virtual void BeginUpdate() { ++updateCount_; }
    virtual void EndUpdate() { updateCount_ = std::max(updateCount_ - 1, 0); }

    // Questions to the view, set by whoever shows the panel.
    std::function<std::optional<TQueryArea>()> OnGetQueryArea;
    std::function<std::optional<QPointF>(const TLatLong&)> OnPositionToScreen;
    std::function<TLatLong(const QPointF&)> OnScreenToPosition;

signals:
    /// A display setting changed: the map is to be drawn again.
    void OnChange();
    void OnPlotPoint(const TLatLong& position, const QString& label);
    void OnClearPlot();
    void OnShowPosition(const TLatLong& position);
    void OnShowArea(const TLatLongBox& area);
    void OnZoomIn();
    void OnZoomOut();
    /// The user closed the panel, which is now hidden.
    void OnClose();

protected:
    QWidget* DashPanel() const { return dashPanel_; }
    bool IsUpdating() const { return updateCount_ > 0; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCollapseState();

    QLabel* captionLabel_ = nullptr;
    QToolButton* collapseButton_;
    QWidget* dashPanel_;
    TLatLong gpsPosition_ = InvalidLatLong;
    TLatLong queryPosition_ = InvalidLatLong;
    bool gpsValid_ = false;
    int updateCount_ = 0;
    int expandedHeight_ = 0;
};
