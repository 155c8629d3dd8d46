/*
 * Shows a chart-card chart by driving a library that has one current view, and draws it into the
 * window, onto pages and into pictures. view_ is the view wanted; the keeper brings the library to
 * it before conversions and drawings, and counts moves so that charts sharing the library notice
 * each other. Zooming, panning and fitting change view_ and finish in Changed. PaintMap composes a
 * picture and keeps it, to slide it while the view is dragged or the window resized. Open has to
 * succeed first: until then loaded_ holds back view changes and drawing.
 */
#include "charts/cardview/selvarin_chart.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>

#include <limits>

#include "charts/cards/chart_card_library.h"
#include "charts/cards/shown_chart.h"
#include "charts/cardview/ui/selvarin_dashboard.h"
#include "core/geo/great_circle.h"
#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/splash_screen.h"
#include "platform/numbers.h"
#include "platform/settings.h"

namespace {

const QString InfillKey = R"(Software\Corvane\Corvane45\Selvarin\Infill)";
const QString BackgroundKey = R"(Software\Corvane\Corvane45\Selvarin\Background)";
constexpr double InchesPerMetre = 39.370078740157480317;
/// A bigger infill than this many views is taken for a library that cannot convert.
constexpr int MostInfillFactor = 4;
/// Zoom loops end here whatever the library says.
constexpr int MostZoomSteps = 64;
constexpr int PrintBand = 128;
/// The presence check reads the card at most this often.
constexpr std::chrono::seconds CardWatchInterval{1};

// The fallback lists alpha first, then red, green and blue, while QColor takes alpha last; hence
// the index given with each channel. {50, 130, 130, 130} is a grey with alpha 50. Stored values
// are clamped to 0 to 255, outside which QColor would be invalid.
QColor ReadArgb(const QString& key, const QString& section, const std::array<int, 4>& fallback) {
    const Settings values = Settings(key).Sub(section);
    const auto channel = [&](const char* name, int index) {
        return std::clamp(values.ReadInt(name, fallback[index]), 0, 255);
    };
    return QColor(channel("Red", 1), channel("Green", 2), channel("Blue", 3), channel("Alpha", 0));
}

/// The library's presets where it cannot convert.
bool IsConverted(const TLatLong& position) {
    // A longitude of -360 means that the library left the position unconverted. Results of
    // ToLatLon have to pass this test before they serve as a centre, a corner or the end of a
    // distance.
    return IsValidLatLong(position) && position.Longitude != -360;
}

// Reads a text field of at most 256 bytes that ends at its first zero byte. A field without one is
// taken whole, and a record shorter than the offset gives an empty text.
QString Text256(const QByteArray& record, int offset) {
    const QByteArray field = record.mid(offset, 256);
    return QString::fromLatin1(field.left(field.indexOf('\0') < 0 ? field.size() : field.indexOf('\0')));
}

}  // namespace

// Breaks at the last white space within the first 80 characters and drops that character; a run of
// 80 without any is cut hard. With the last space at index 70, i stops at 71: 70 characters form
// the line and the rest starts at index 71. At least one character goes in each round, so the loop
// ends.
QString WrapAt80Columns(QString text) {
    QString result;
    while (text.size() > 80) {
        int i = 80;
        while (i > 0 && !QStringLiteral(" \t\r\n").contains(text[i - 1])) --i;
        if (i > 0) {
            result += text.left(i - 1) + "\r\n";
            text = text.mid(i);
        } else {
            result += text.left(80) + "\r\n";
            text = text.mid(80);
        }
    }
    return result + text;
}

/// Keeps the chart library at the view that a conversion or a drawing needs. Every change of the library's view goes
/// through it, so that it knows the zoom step, which the library only changes step by step.
class TSelvarinViewKeeper {
public:
    explicit TSelvarinViewKeeper(TCvnSelvarinMap& reader) : reader_(reader) {}

    TCvnSelvarinMap& Reader() const { return reader_; }

    /// The library is at this view now.
    void Applied(const TSelvarinView& view) {
        // For callers that have already put the library at the view. The range is noted with it,
        // because Verify has no other way to recognise the zoom step later.
        applied_ = view;
        range_ = reader_.GetRange();
        // Taking a new count marks this keeper as the last mover; any other keeper then finds its
        // own count out of date.
        moved_ = ++LibraryMoves();
    }

    /// Brings the library back to the view when another user of it has moved it, as reopening the chart does; the
    /// zoom step is found again by its range.
    void Verify(const TSelvarinView& view) {
        // A view other than the last one applied is left to Apply, which checks the old view first
        // if another keeper has moved the library.
        if (!applied_ || !(*applied_ == view)) return Apply(view);
        moved_ = ++LibraryMoves();
        int x = 0, y = 0;
        reader_.LatLongToScreen(view.Centre, x, y);
        // Screen positions are whole pixels, so the centre may come back one pixel off without the
        // library having moved.
        const bool centred = std::abs(x - view.Size.width() / 2) <= 1 && std::abs(y - view.Size.height() / 2) <= 1;
        if (centred && reader_.IsRangeNear(range_)) return;
        reader_.SetViewSize(view.Size.width(), view.Size.height());
        reader_.SetRotation(view.Rotation);
        // The zoom step cannot be read from the library, so it is sought by range: in while the
        // range is over 1% too large, then out while it is over 1% too small. The margin keeps
        // rounding from causing a needless step.
        for (int i = 0; i < MostZoomSteps && reader_.GetRange() > range_ * 1.01 && reader_.ZoomIn(); ++i) {
        }
        for (int i = 0; i < MostZoomSteps && reader_.GetRange() < range_ * 0.99 && reader_.ZoomOut(); ++i) {
        }
        reader_.CenterAt(view.Centre);
    }

    // Changes only what differs from the last applied view, then records what was reached. The
    // call to Verify passes the applied view itself, so Verify does not come back here.
    void Apply(const TSelvarinView& view) {
        // The charts of several views, such as the 3D view's own, share the library: one that moved it since this one
        // did leaves it elsewhere.
        if (applied_ && moved_ != LibraryMoves()) Verify(*applied_);
        if (applied_ == view) return;
        TSelvarinView now = applied_.value_or(view);
        if (!applied_ || now.Size != view.Size) reader_.SetViewSize(view.Size.width(), view.Size.height());
        if (!applied_ || now.Rotation != view.Rotation) reader_.SetRotation(view.Rotation);
        // now counts the steps actually taken. If the library refuses one, the step reached is
        // recorded instead of the one asked for, so the next Apply still sees a difference and
        // tries again.
        for (int i = 0; i < MostZoomSteps && now.ZoomStep < view.ZoomStep && reader_.ZoomIn(); ++i) ++now.ZoomStep;
        for (int i = 0; i < MostZoomSteps && now.ZoomStep > view.ZoomStep && reader_.ZoomOut(); ++i) --now.ZoomStep;
        // Centred last, so that the centre holds for the final size, turn and zoom.
        reader_.CenterAt(view.Centre);
        now.Size = view.Size;
        now.Rotation = view.Rotation;
        now.Centre = view.Centre;
        Applied(now);
    }

    /// One library step in or out from the view, which follows it; false when the library refuses.
    bool Step(TSelvarinView& view, bool in) {
        // The step has to start from this view and not from wherever the library was last left. On
        // a refusal the view stays unchanged, and the library is still at it.
        Apply(view);
        if (!(in ? reader_.ZoomIn() : reader_.ZoomOut())) return false;
        view.ZoomStep += in ? 1 : -1;
        // The zoom may shift the library's centre; the view's own is put back, so repeated steps
        // do not drift.
        reader_.CenterAt(view.Centre);
        Applied(view);
        return true;
    }

private:
    /// Counts the moves of the library by all keepers.
    static std::uint64_t& LibraryMoves() {
        // One count for all keepers in the program, since they move the same library.
        static std::uint64_t moves = 0;
        return moves;
    }

    TCvnSelvarinMap& reader_;
    std::optional<TSelvarinView> applied_;
    // The library's range when the view was last applied; Verify finds the zoom step by it.
    double range_ = 0;
    /// The count when this keeper last moved the library.
    std::uint64_t moved_ = 0;
};

namespace {

/// The pixels of one library view. It converts through the library, which it first brings back to its view. Holding
/// it keeps neither the chart nor its reader: once the chart is gone it converts nothing, as a layer that kept the last
/// projection may still ask it when the next fix comes in.
class TSelvarinPlane : public TMapPlane {
public:
    TSelvarinPlane(const std::shared_ptr<TSelvarinViewKeeper>& keeper, const TSelvarinView& view)
        : keeper_(keeper), view_(view) {}

    std::optional<QPointF> ToPlane(const TLatLong& position) const override {
        const auto keeper = keeper_.lock();
        if (!keeper || !IsValidLatLong(position)) return std::nullopt;
        // Another view may have used the library since the last conversion. When it is still at
        // this view, Apply costs only the comparison.
        keeper->Apply(view_);
        int x = 0, y = 0;
        if (keeper->Reader().LatLongToScreen(position, x, y) < 0) return std::nullopt;
        return QPointF(x, y);
    }

    std::optional<TLatLong> ToLatLon(const QPointF& point) const override {
        const auto keeper = keeper_.lock();
        // Checked before the rounding to int: a NaN, an infinity or a value beyond the int range
        // has no defined conversion. The limit of 1e8 lies well below the int maximum of about
        // 2.1e9.
        if (!keeper || !std::isfinite(point.x()) || !std::isfinite(point.y()) || std::abs(point.x()) > 1e8 ||
            std::abs(point.y()) > 1e8)
            return std::nullopt;
        keeper->Apply(view_);
        TLatLong position;
        keeper->Reader().ScreenToLatLong(Round(point.x()), Round(point.y()), position);
        if (!IsConverted(position)) return std::nullopt;
        return position;
    }

    bool Contains(const QPointF&) const override { return true; }

private:
    /// The chart's own, which goes with it and its reader.
    std::weak_ptr<TSelvarinViewKeeper> keeper_;
    // A copy, so the plane keeps converting for the view it was made for, even after the chart has
    // moved on.
    TSelvarinView view_;
};

}  // namespace

// A library that cannot be loaded does not stop the chart from being built: the message is kept
// and Open throws it. The keeper and the dashboard exist only with a reader, which is why other
// methods test dashboard_ or loaded_ before using them.
TCvnSelvarinChart::TCvnSelvarinChart(QWidget* parent) : TCvnVectorMap(parent) {
    setObjectName("SelvarinChart");
    try {
        reader_ = std::make_unique<TCvnSelvarinMap>();
    } catch (const std::exception& error) {
        // Open reports it; without a reader there is no dashboard.
        missing_ = MessageOf(error);
    }
    if (reader_) {
        keeper_ = std::make_shared<TSelvarinViewKeeper>(*reader_);
        dashboard_ = new TSelvarinDashFrame(this);
        dashboard_->hide();
        dashboard_->InitControls();
        markerImage_ = dashboard_->GetQueryMarkerBitmap();
        ConnectDashboard();
    }
    ReadColours();
}

TCvnSelvarinChart::~TCvnSelvarinChart() {
    // The shown reader is known outside this class; it is withdrawn before it is destroyed, but
    // only if it is this chart's and not one shown since.
    if (reader_ && ShownChartCardReader() == reader_.get()) SetShownChartCardReader(nullptr);
    // The dashboard saves its options while the reader is still there.
    delete dashboard_.data();
}

void TCvnSelvarinChart::ReadColours() {
    dayShading_ = ReadArgb(InfillKey, "Shading", {50, 130, 130, 130});
    nightShading_ = ReadArgb(InfillKey, "Shading Night", {0, 255, 255, 255});
    reducedDataColour_ = ReadArgb(InfillKey, "Watermark", {200, 255, 0, 0});
    noDataColour_ = ReadArgb(BackgroundKey, "Watermark", {0, 192, 192, 192});
}

// Runs only when there is a reader, so the handlers use reader_ and dashboard_ without a test.
// Each passes a setting from the dashboard to the library and redraws.
void TCvnSelvarinChart::ConnectDashboard() {
    TSelvarinDashFrame& d = *dashboard_;
    const auto redraw = [this] { Redraw(); };
    // The overzoom mode can change the range that the library shows, so listeners are told of a
    // zoom if it did.
    connect(&d, &TSelvarinDashFrame::OnOverzoomChanged, this, [this] {
        reader_->SetOverzoom(dashboard_->OverzoomMode());
        ReportZoom();
        Redraw();
    });
    connect(&d, &TSelvarinDashFrame::OnPresentationChanged, this, [this] {
        reader_->SetColourScheme(dashboard_->Presentation());
        Redraw();
        emit OnZoom();
    });
    connect(&d, &TSelvarinDashFrame::OnDepthUnitsChanged, this, [this] {
        const auto units = static_cast<ChartCardDepthUnits>(dashboard_->DepthUnitCode());
        // An unchanged unit causes neither a redraw nor a signal to those who follow the sounding
        // units.
        if (reader_->GetDepthUnits() == units) return;
        reader_->SetDepthUnits(units);
        Redraw();
        emit OnSoundingsUnitsChange();
    });
    // Settings that the chart takes as the dashboard gives them.
    const auto passOn = [&](auto changed, auto setting, auto take) {
        // setting is the dashboard's getter and take the reader's setter. Both are read when the
        // signal comes, so the value passed is the one at that moment.
        connect(&d, changed, this, [this, setting, take] {
            ((*reader_).*take)((dashboard_->*setting)());
            Redraw();
        });
    };
    passOn(&TSelvarinDashFrame::OnBoundariesChanged, &TSelvarinDashFrame::Boundaries,
           &TCvnSelvarinMap::SetChartBoundaries);
    passOn(&TSelvarinDashFrame::OnLightSectorsChanged, &TSelvarinDashFrame::LightSectors,
           &TCvnSelvarinMap::SetLightSectors);
    passOn(&TSelvarinDashFrame::OnAerialModeChanged, &TSelvarinDashFrame::AerialMode,
           &TCvnSelvarinMap::SetAerialPhotoMode);
    passOn(&TSelvarinDashFrame::OnAerialBlendChanged, &TSelvarinDashFrame::AerialBlend,
           &TCvnSelvarinMap::SetAerialPhotoBlend);
    connect(&d, &TSelvarinDashFrame::OnSafetyDepthChanged, this, [this, redraw] {
        if (dashboard_->SafetyDepthOn()) {
            reader_->SetSafetyDepth(dashboard_->SafetyDepthMetres());
        } else {
            reader_->SetDepthTints(7, {});
        }
        redraw();
    });
    connect(&d, &TSelvarinDashFrame::OnShowQueryMarker, this, [this](const TLatLong& position) {
        marker_ = position;
        update();
    });
    connect(&d, &TSelvarinDashFrame::OnHideQueryMarker, this, [this] {
        marker_.reset();
        update();
    });
    connect(&d, &TDashboardFrame::OnChange, this, redraw);
}

// Throws ECvnSelvarin when there is no reader, or when the chart does not open, has no name or
// shows no area. loaded_ is cleared first, so after a failure the chart counts as not loaded. The
// card lock is held from the opening to the end of the call.
void TCvnSelvarinChart::Open(const TMapSource& source) {
    if (!reader_) throw ECvnSelvarin(missing_);
    // Reading a card takes a while; the notice tells the user why the program waits, and goes with this call.
    TSelvarinWaitDlg notice(window());
    notice.show();
    if (dashboard_) dashboard_->SetCaption(Translate("SEL00010", "Selvarin\u00ae"));
    loaded_ = false;
    // The kept picture belongs to the chart shown before and must not be slid under the new one.
    pictureView_.reset();
    MapFileName = source.Path;
    const auto refused = [] {
        return ECvnSelvarin(Translate("SEL03051", "The chart could not be opened.") + "\n\n" +
                            Translate("SEL03052", "The chart card may have been removed, or the chart is damaged.") +
                            "\n\n" + Translate("SEL03053", "Insert the card and open the chart again."));
    };
    const TChartCardLock lock;
    if (!reader_->OpenChart(source.Path) || reader_->ChartName().isEmpty()) throw refused();

    // A window not laid out yet may have no size; the library gets at least one pixel each way.
    const QSize size = this->size().expandedTo({1, 1});
    reader_->SetViewSize(size.width(), size.height());
    // The library keeps the turn of the chart shown before; the chart opens with the up direction that the view gave.
    reader_->SetRotation(view_.Rotation);
    // Zoom steps are counted from the scale at which the library opens the chart: that is step 0,
    // and steps further out are negative.
    view_ = {size, view_.Rotation, 0, reader_->GetViewCentre()};
    // The library is already at this view, so it is only recorded. This also gives the keeper the
    // new chart's range.
    keeper_->Applied(view_);
    // Set before the bounds are asked for, since GetMapBounds answers for the base class while
    // nothing is loaded. It is taken back if the bounds enclose no area.
    loaded_ = true;
    cardInWhenDrawn_ = true;
    cardWatch_.Start(CardWatchInterval);
    const TLatLongBox bounds = GetMapBounds();
    if (!(bounds.South < bounds.North && bounds.West < bounds.East)) {
        loaded_ = false;
        throw refused();
    }
    // The options go in before the palette and range are read, because both may depend on them.
    ApplyDashboardOptions();
    BuildPalettes();
    lastReportedRange_ = reader_->GetRange();

    Title = reader_->ChartName();
    InfoText = GetMapInfoText();
    TSv2ExtentBox box;
    if (reader_->GetChartExtents(box) > 0 && box.South < box.North && box.West < box.East)
        Coverage = {box.North, box.West, box.South, box.East};
    if (dashboard_) {
        dashboard_->SetCaption(Translate("SEL00010", "Selvarin\u00ae") + " - " + Title + " - " +
                               reader_->ChartDescription());
        reader_->QueryPorts({(box.North + box.South) / 2, (box.West + box.East) / 2});
        dashboard_->LoadPortsAndServices(reader_.get());
    }
    // The centre comes before the scale, as SetScale measures the scale at the middle of the view.
    if (source.Position) CenterOn(*source.Position);
    if (source.TargetScale > 0) SetScale(source.TargetScale);
    ViewChanged();
}

void TCvnSelvarinChart::ApplyDashboardOptions() {
    if (!dashboard_) return;
    reader_->SetOverzoom(dashboard_->OverzoomMode());
    reader_->SetColourScheme(dashboard_->Presentation());
    reader_->SetChartBoundaries(dashboard_->Boundaries());
    reader_->SetLightSectors(dashboard_->LightSectors());
    reader_->SetDepthUnits(static_cast<ChartCardDepthUnits>(dashboard_->DepthUnitCode()));
}

// Keeps the library's palette as the day colours, from which ApplyDisplayPalette works out the
// other modes. The count is capped at 256, which bounds the loop there.
void TCvnSelvarinChart::BuildPalettes() {
    dayPalette_ = {};
    reader_->GetLogicalPalette(dayPalette_);
    dayPalette_.Count = std::min<std::uint32_t>(dayPalette_.Count, 256);
    appliedMode_ = DisplayMode::Day;
}

void TCvnSelvarinChart::ApplyDisplayPalette() {
    const DisplayMode mode = GetDisplayMode();
    // The background is set at each drawing, even when the palette below is already right for the
    // mode.
    reader_->SetBackgroundColour(mode == DisplayMode::Day ? Qt::white : Qt::black);
    if (appliedMode_ == mode) return;
    // Starts from the day colours and not from those in use, so that going from one mode to
    // another does not transform a colour twice. The alpha byte is set for the transformation and
    // removed again for the library.
    CvnSv2Palette palette = dayPalette_;
    for (std::uint32_t i = 0; i < palette.Count; ++i)
        palette.Colours[i] = TransformColor(0xFF000000 | dayPalette_.Colours[i], mode) & 0x00FFFFFF;
    reader_->SetLogicalPalette(palette);
    appliedMode_ = mode;
}

void TCvnSelvarinChart::SetInfillSuppressed(bool suppressed) {
    infillSuppressed_ = suppressed;
    if (dashboard_) dashboard_->SetInfillAvailable(!suppressed);
    Redraw();
}

// Geometry.

TMapProjection TCvnSelvarinChart::Projection() const {
    if (!loaded_) return TCvnVectorMap::Projection();
    // The plane is shared by all projections until the view changes. PaintMap recognises the
    // window's own projection by this very pointer, and the bounds cached for the old plane go
    // with it.
    if (!plane_ || planeView_ != view_) {
        plane_ = std::make_shared<TSelvarinPlane>(keeper_, view_);
        planeView_ = view_;
        bounds_.reset();
    }
    // While the view is dragged the plane stays, so that the last picture and what was converted on it are reused.
    const QPointF slid = dragged_.value_or(QPointF());
    // While frozen, the viewport follows the window's new size although the view still has its old
    // one.
    const QRectF viewport = frozen_ ? QRectF(rect()) : QRectF(QPointF(), QSizeF(view_.Size));
    return {plane_, QTransform::fromTranslate(-slid.x(), -slid.y()), viewport, static_cast<double>(logicalDpiX())};
}

// Converts at whatever view the library has now, as does ToLatLon below. Callers apply their view
// first; ComposeView uses this on purpose while the library stands one step out.
QPoint TCvnSelvarinChart::ToScreen(const TLatLong& position) const {
    int x = 0, y = 0;
    reader_->LatLongToScreen(position, x, y);
    return {x, y};
}

TLatLong TCvnSelvarinChart::ToLatLon(const QPoint& pixel) const {
    TLatLong position;
    reader_->ScreenToLatLong(pixel.x(), pixel.y(), position);
    return position;
}

TLatLongBox TCvnSelvarinChart::GetMapBounds() const {
    if (!loaded_) return TCvnVectorMap::GetMapBounds();
    // The cached box holds only while the plane was made for the present view. When it was not,
    // the box is worked out afresh and not stored.
    if (bounds_ && planeView_ == view_) return *bounds_;
    keeper_->Apply(view_);
    const int w = view_.Size.width(), h = view_.Size.height();
    std::optional<TLatLongBox> box;
    // All four corners count, since on a turned chart any of them may be the northernmost. Corners
    // that do not convert are left out, and with none left the box is empty.
    for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(w, h), QPoint(0, h)}) {
        const TLatLong position = ToLatLon(corner);
        if (IsConverted(position)) ExtendLatLongBox(box, position);
    }
    if (!box) return {};
    box->North = std::min(box->North, 90.0);
    box->South = std::max(box->South, -90.0);
    box->East = std::min(box->East, 180.0);
    box->West = std::max(box->West, -180.0);
    if (planeView_ == view_) bounds_ = box;
    return *box;
}

bool TCvnSelvarinChart::IsOnMap(const TLatLong& position) const {
    return loaded_ && IsValidLatLong(position) && PointInLatLongBox(position, GetMapBounds());
}

bool TCvnSelvarinChart::ShowsObjectAt(const TLatLong& position) const {
    return IsOnMap(position);
}

void TCvnSelvarinChart::resizeEvent(QResizeEvent* event) {
    TCvnVectorMap::resizeEvent(event);
    // An empty size is ignored, so that the view keeps its last usable one.
    if (!loaded_ || event->size().isEmpty()) return;
    // A panel beside the view that the user is resizing changes its size at every step: the view keeps its last
    // picture until the button is let go.
    if (pictureView_ == view_ && QGuiApplication::mouseButtons() != Qt::NoButton) return FreezeView();
    view_.Size = event->size();
    keeper_->Apply(view_);
    ViewChanged();
}

void TCvnSelvarinChart::FreezeView() {
    // The exchange makes repeated resize events install the filter once. It watches the whole
    // application because the button is released over the splitter or panel, not over this widget.
    if (!std::exchange(frozen_, true)) qApp->installEventFilter(this);
    ViewChanged();
}

void TCvnSelvarinChart::ThawView() {
    // The thaw may be queued more than once, by the event filter and by PaintMap; the later calls
    // end here.
    if (!std::exchange(frozen_, false)) return;
    qApp->removeEventFilter(this);
    if (size().isEmpty()) return ViewChanged();
    view_.Size = size();
    keeper_->Apply(view_);
    ViewChanged();
}

bool TCvnSelvarinChart::eventFilter(QObject* watched, QEvent* event) {
    if (frozen_ && event->type() == QEvent::MouseButtonRelease && QGuiApplication::mouseButtons() == Qt::NoButton) {
        // Queued, so that the view changes after the release has been handled and not in the midst
        // of it.
        QMetaObject::invokeMethod(this, &TCvnSelvarinChart::ThawView, Qt::QueuedConnection);
    }
    return TCvnVectorMap::eventFilter(watched, event);
}

// The common end of a view change: the library follows, the views are told, and a zoom is reported
// if the range really changed.
void TCvnSelvarinChart::Changed(bool zoomed) {
    keeper_->Apply(view_);
    ViewChanged();
    if (zoomed) ReportZoom();
}

void TCvnSelvarinChart::ReportZoom() {
    // Compared with the range last reported, not with the step, so a step that leaves the range as
    // it was sends no signal.
    if (reader_->IsRangeNear(lastReportedRange_)) return;
    lastReportedRange_ = reader_->GetRange();
    emit OnZoom();
}

// Moving the view.

void TCvnSelvarinChart::PanBy(const QPointF& pixels) {
    if (!loaded_) return;
    // During a drag the pixels are only added up and the view stays put; HoldProportions carries
    // out the whole move at the end.
    if (dragged_) {
        *dragged_ += pixels;
        return ViewChanged();
    }
    keeper_->Apply(view_);
    // The new centre is the position now under the middle shifted by the pixels: in an 800 by 600
    // view, 100 to the right reads the position at (500, 300).
    const TLatLong centre =
        ToLatLon({view_.Size.width() / 2 + Round(pixels.x()), view_.Size.height() / 2 + Round(pixels.y())});
    if (!IsConverted(centre)) return;
    view_.Centre = centre;
    Changed(false);
}

void TCvnSelvarinChart::Pan(TPanDirection direction, TPanStep step) {
    if (!loaded_) return TCvnVectorMap::Pan(direction, step);
    if (step == TPanStep::Step) {
        TCvnVectorMap::Pan(direction, step);
        // Where the view ends, auto scale takes the most detailed chart that is not overzoomed.
        if (AutoScale) CenterOn(view_.Centre);
        return;
    }
    const int dx = direction == TPanDirection::West ? -1 : direction == TPanDirection::East ? 1 : 0;
    const int dy = direction == TPanDirection::North ? -1 : direction == TPanDirection::South ? 1 : 0;
    keeper_->Apply(view_);
    bool moved = false;
    // The library's Pan stands before the ||, so that the second move of a page is made even when
    // the first one succeeded.
    for (int i = 0; i < (step == TPanStep::Page ? 2 : 1); ++i) moved = reader_->Pan(dx, dy) || moved;
    if (!moved) return;
    // The library was moved directly here, so the view takes its centre from it. Without this,
    // Changed would put the old centre back.
    view_.Centre = reader_->GetViewCentre();
    Changed(false);
}

void TCvnSelvarinChart::HoldProportions(bool hold) {
    if (hold) {
        dragStart_ = view_.Centre;
        // A zero offset, as opposed to none, marks a drag in progress: PanBy then collects the
        // movement, and Projection slides by it.
        dragged_ = QPointF();
    } else if (const auto moved = std::exchange(dragged_, std::nullopt); moved && !moved->isNull()) {
        // dragged_ has already been emptied by the exchange, so this PanBy moves the view itself.
        PanBy(*moved);
    }
}

void TCvnSelvarinChart::EndDragPan() {
    TCvnVectorMap::EndDragPan();
    // A drag that went nowhere leaves the zoom as it was.
    const auto start = std::exchange(dragStart_, std::nullopt);
    // Without a recorded start the drag counts as a move.
    const bool moved = !start || start->Latitude != view_.Centre.Latitude || start->Longitude != view_.Centre.Longitude;
    if (loaded_ && AutoScale && moved) CenterOn(view_.Centre);
}

void TCvnSelvarinChart::CenterOn(const TLatLong& position) {
    if (!loaded_ || !IsValidLatLong(position)) return;
    view_.Centre = position;
    keeper_->Apply(view_);
    // With auto scale the view ends at the most detailed step that is not overzoomed.
    if (AutoScale && !reader_->IsOverzoomed()) {
        // Steps in until the chart is overzoomed and then one step back. With overzoom beginning
        // at step 4, the loop reaches 4 and returns to 3. It also ends where the library refuses
        // to go further.
        for (int i = 0; i < MostZoomSteps && keeper_->Step(view_, true); ++i) {
            if (reader_->IsOverzoomed()) {
                keeper_->Step(view_, false);
                break;
            }
        }
    }
    Changed(true);
}

void TCvnSelvarinChart::KeepPositionInView(const TLatLong& position, std::optional<double>) {
    TCvnVectorMap::KeepPositionInView(position, std::nullopt);
}

void TCvnSelvarinChart::ZoomIn() {
    if (loaded_ && keeper_->Step(view_, true)) Changed(true);
}

void TCvnSelvarinChart::ZoomOut() {
    if (loaded_ && keeper_->Step(view_, false)) Changed(true);
}

// Centres the view on the two corners and looks for the most detailed step that still shows both.
// The view is passed in and changed, so RenderBox can fit an area of its own without touching
// view_. The library is left at the fitted view.
void TCvnSelvarinChart::FitArea(TSelvarinView& view, const TLatLong& corner1, const TLatLong& corner2, bool zoomBox) {
    keeper_->Apply(view);
    // A dragged box asks for more detail: it takes a step in where the library has one, and never goes out.
    if (zoomBox) keeper_->Step(view, true);
    // Taken after the step in above, so the zooming out below cannot undo it. Without a box there
    // is no lower limit.
    const int leastStep = zoomBox ? view.ZoomStep : std::numeric_limits<int>::min();
    const QPoint p1 = ToScreen(corner1), p2 = ToScreen(corner2);
    const TLatLong centre = ToLatLon({(p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2});
    if (IsConverted(centre)) view.Centre = centre;
    keeper_->Apply(view);
    // An area that just fills the view, as a page's or a picture's does, fits it.
    const auto fits = [&] {
        // One pixel wider and higher than the view: a corner at (800, 600) of an 800 by 600 view
        // lies on its outer edge and still fits.
        const QRect area(QPoint(0, 0), view.Size + QSize(1, 1));
        return area.contains(ToScreen(corner1)) && area.contains(ToScreen(corner2));
    };
    if (fits()) {
        for (int i = 0; i < MostZoomSteps && fits(); ++i) {
            const double range = reader_->GetRange();
            if (!keeper_->Step(view, true)) return;
            // The library accepted the step but shows much the same range, so further steps would
            // gain nothing.
            if (reader_->IsRangeNear(range)) return;
        }
        // The last step in went one too far.
        if (!fits() && view.ZoomStep > leastStep) keeper_->Step(view, false);
        return;
    }
    // The area does not fit yet: steps out until it does, the library refuses or the least step is
    // reached.
    for (int i = 0; i < MostZoomSteps && !fits() && view.ZoomStep > leastStep && keeper_->Step(view, false); ++i) {
    }
}

void TCvnSelvarinChart::ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) {
    if (!loaded_ || !IsValidLatLong(corner1) || !IsValidLatLong(corner2)) return;
    FitArea(view_, corner1, corner2);
    Changed(true);
}

void TCvnSelvarinChart::ZoomToBox(const TLatLong& corner1, const TLatLong& corner2) {
    if (!loaded_ || !IsValidLatLong(corner1) || !IsValidLatLong(corner2)) return;
    FitArea(view_, corner1, corner2, true);
    Changed(true);
}

void TCvnSelvarinChart::ShowWholeMap() {
    if (!loaded_) return;
    for (int i = 0; i < MostZoomSteps; ++i) {
        const double before = reader_->GetRange();
        if (!keeper_->Step(view_, false)) break;
        const double ratio = before > 0 ? reader_->GetRange() / before : 1;
        // Near its limit the library may accept steps that hardly change the range. A change of
        // less than 10% counts as the end.
        if (ratio > 0.9 && ratio < 1.1) break;
    }
    TSv2ExtentBox box;
    // The steps out may have gone far beyond the chart, so the view is then fitted to its extents.
    // Without usable extents the outermost view stays.
    if (reader_->GetChartExtents(box) > 0 && box.South < box.North && box.West < box.East) {
        FitArea(view_, {box.North, box.West}, {box.South, box.East});
    }
    Changed(true);
}

double TCvnSelvarinChart::GetScale() const {
    // Below two pixels the two points measured would coincide.
    if (!loaded_ || view_.Size.width() < 2) return 0;
    keeper_->Apply(view_);
    const int w = view_.Size.width(), middle = view_.Size.height() / 2;
    const TLatLong west = ToLatLon({0, middle}), east = ToLatLon({w - 1, middle});
    if (!IsConverted(west) || !IsConverted(east)) return 0;
    // Ground inches divided by screen inches. 10000 m across 800 pixels at 96 dots per inch is
    // 393701 inches over 8.33, a scale of about 1:47244.
    return SolveGeodesic(west, east).Distance * InchesPerMetre / (w / static_cast<double>(logicalDpiX()));
}

std::optional<double> TCvnSelvarinChart::TextureScale() const {
    return GetAppProfile().ChartTextureScale;
}

// Zooms step by step towards 1:target. miss is the deviation in percent: positive means too little
// detail, so zoom in. Say each step halves the scale. From 50000 to a target of 20000, miss is 60;
// at 25000 it is 20, so it goes on; at 12500 it is -60, an overshoot and further off than 20, so
// it steps back to 25000.
void TCvnSelvarinChart::SetScale(double target) {
    if (!loaded_ || target <= 0) return;
    double scale = GetScale();
    if (scale <= 0) return;
    double miss = (1 - target / scale) * 100;
    for (int i = 0; i < MostZoomSteps && std::abs(miss) > 5; ++i) {
        const bool in = miss >= 0;
        if (!keeper_->Step(view_, in)) break;
        const double now = GetScale();
        const double missNow = now > 0 ? (1 - target / now) * 100 : 0;
        // Zero stands for an exact hit and also for a scale that could not be measured; either way
        // there is nothing to steer by.
        if (missNow == 0) break;
        // Goes on only while the target is still on the same side and the step changed the scale
        // by at least 5%.
        if ((missNow >= 0) == (miss >= 0) && std::abs(1 - now / scale) * 100 >= 5) {
            scale = now;
            miss = missNow;
            continue;
        }
        // Overshot, or the step hardly changed the scale: keep whichever is nearer.
        if (std::abs(missNow) > std::abs(miss)) keeper_->Step(view_, !in);
        break;
    }
    Changed(true);
}

double TCvnSelvarinChart::GetMetresPerPixel() const {
    if (!loaded_) return 0;
    keeper_->Apply(view_);
    const int x = view_.Size.width() / 2, y = view_.Size.height() / 2;
    // Measured over ten pixels about the middle and divided by ten, which evens out the rounding
    // that a single pixel would show.
    const TLatLong left = ToLatLon({x - 5, y}), right = ToLatLon({x + 5, y});
    if (!IsConverted(left) || !IsConverted(right)) return 0;
    return SolveGeodesic(left, right).Distance / 10;
}

void TCvnSelvarinChart::SetUpDirection(std::optional<double> bearing) {
    // The view gives it before the chart opens, and the chart opens with it.
    view_.Rotation = bearing.value_or(0);
    // Before a chart is open the rotation is only kept; Open hands it to the library.
    if (!loaded_) return;
    Changed(false);
    Redraw();
    emit OnRotationChanged();
}

double TCvnSelvarinChart::GetCompassRotation() const {
    // The opposite turn, brought below 360: a rotation of 90 gives 270, and one of 0 gives 0 and
    // not 360.
    return reader_ ? std::fmod(360 - view_.Rotation, 360.0) : 0;
}

// What the chart says of itself.

QString TCvnSelvarinChart::GetMapInfoText() const {
    if (!reader_) return {};
    return "Code: " + reader_->ChartCode() + "\r\nManufacturer: " + reader_->ChartManufacturer() + "\r\n" +
           WrapAt80Columns(Text256(reader_->ChartInfo(), 1028));
}

TDashboardFrame* TCvnSelvarinChart::GetDashboardFrame() {
    return dashboard_.data();
}

TSelvarinDashFrame* TCvnSelvarinChart::Dashboard() const {
    return dashboard_.data();
}

void TCvnSelvarinChart::QueryFeaturesAt(const TLatLong& position) {
    if (!dashboard_ || !loaded_) return;
    dashboard_->SetQueryPosition(position);
    dashboard_->ShowFeatures();
}

void TCvnSelvarinChart::ShowMapSettings() {
    if (dashboard_) dashboard_->ShowOptions();
}

// Drawing.

bool TCvnSelvarinChart::MarksReducedData() const {
    // Reduced data is marked in view mode 0 whatever the infill does, and in other modes only
    // while the infill is on and not suppressed.
    const bool infillOn = !infillSuppressed_ && dashboard_ && dashboard_->InfillOn();
    return GetAppProfile().ChartCardViewMode == 0 || infillOn;
}

// Steps the library out for the infill behind the keeper's back; false leaves it where it was.
// After true, ComposeView has to step back in and tell the keeper. Without consulting the
// dashboard, the infill is tried even if it is switched off or suppressed.
bool TCvnSelvarinChart::TryInfill(bool consultDashboard) {
    if (consultDashboard && (infillSuppressed_ || !dashboard_ || !dashboard_->InfillOn())) return false;
    return reader_->ZoomOut();
}

void TCvnSelvarinChart::DrawChart(QImage& image, bool clip) {
    if (dashboard_ && dashboard_->SafetyDepthOn()) {
        const std::int32_t colours[] = {20, 17};
        Sv2SetNoOfDepthTintsAndColours(2, colours);
        Sv2SetDepthAreaFillMode(1);
        Sv2SetSafetyContourValue(dashboard_->SafetyDepthMetres());
    } else {
        const std::int32_t colours[] = {20, 18, 17};
        Sv2SetNoOfDepthTintsAndColours(3, colours);
        Sv2SetDepthAreaFillMode(1);
        Sv2SetSafetyContourValue(5);
    }
    QPainter painter(&image);
    // The chart's own colours reach as far as its loaded maps, which may cover less than the chart.
    TSv2ExtentBox maps;
    // The clip is worked out at the library's present view, so the same call serves the infill one
    // step out and the full picture. Outside it, what the image already holds stays visible.
    if (clip && CvnSv2GetMapExtents(maps.South, maps.West, maps.North, maps.East) == 1) {
        const QPolygon extent({ToScreen({maps.North, maps.West}), ToScreen({maps.North, maps.East}),
                               ToScreen({maps.South, maps.East}), ToScreen({maps.South, maps.West})});
        painter.setClipRegion(QRegion(extent, Qt::WindingFill));
    }
    reader_->Render(painter, false);
}

void TCvnSelvarinChart::DrawWatermark(QImage& image, const QString& text, const QColor& colour) const {
    if (colour.alpha() == 0 || text.isEmpty()) return;
    QPainter painter(&image);
    QFont font("Arial");
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(colour);
    const QRectF box = painter.boundingRect(QRectF(), Qt::TextSingleLine, text);
    const int w = std::max(1, static_cast<int>(std::ceil(box.width())));
    const int h = std::max(1, static_cast<int>(std::ceil(box.height())));
    // Rows lie three text heights apart and columns two text widths, with odd rows shifted by one
    // width. For a text 150 by 12, row 0 starts at x 0 and 300 with y 0, and row 1 at x 150 and
    // 450 with y 36.
    for (int row = 0, y = 0; y < image.height(); ++row, y = 3 * h * row) {
        for (int x = row % 2 ? w : 0; x < image.width(); x += 2 * w)
            painter.drawText(QRect(x, y, w, h), Qt::TextSingleLine, text);
    }
}

void TCvnSelvarinChart::ShadeReducedData(QImage& image) const {
    if (!MarksReducedData()) return;
    QPainter painter(&image);
    painter.fillRect(image.rect(), GetDisplayMode() == DisplayMode::Day ? dayShading_ : nightShading_);
}

// Draws the view into a new image and leaves the library at that view, so callers can convert its
// corners straight afterwards. The caller has to bring the library back if it wanted another view
// than its own.
QImage TCvnSelvarinChart::ComposeView(const TSelvarinView& view, bool consultDashboard) {
    keeper_->Apply(view);
    const QSize size = view.Size;
    QImage image(size.expandedTo({1, 1}), QImage::Format_RGB32);
    ApplyDisplayPalette();
    const QColor background = reader_->BackgroundColour();
    const TLatLong centre = reader_->GetViewCentre();
    // The corners are noted before TryInfill changes the zoom; the size of the infill is worked
    // out from them.
    const TLatLong northWest = ToLatLon({0, 0}), southEast = ToLatLon({size.width() - 1, size.height() - 1});
    const double range = reader_->GetRange();
    if (!TryInfill(consultDashboard)) {
        image.fill(background);
        if (MarksReducedData())
            DrawWatermark(image, Translate("SEL03010", "Warning: Reduced or No Data"), reducedDataColour_);
        // Without an infill, the watermark and the shading go under the chart, which then covers
        // them wherever it draws.
        ShadeReducedData(image);
        DrawChart(image, false);
        return image;
    }
    // One step out: the chart in full colour inside its extents, the smaller scale shaded around it.
    reader_->CenterAt(centre);
    // Where the corners of the wanted view lie one step out. If that step halves the scale, an 800
    // by 600 view lies between about (200, 150) and (599, 449), so the infill is 400 by 300 and is
    // enlarged to fill the image. The bound keeps odd conversions from asking for a huge picture.
    const QPoint p1 = ToScreen(northWest), p2 = ToScreen(southEast);
    const QSize infillSize = QSize(p2.x() - p1.x() + 1, p2.y() - p1.y() + 1)
                                 .expandedTo({1, 1})
                                 .boundedTo(size.expandedTo({1, 1}) * MostInfillFactor);
    reader_->SetViewSize(infillSize.width(), infillSize.height());
    reader_->CenterAt(centre);
    QImage infill(infillSize, QImage::Format_RGB32);
    infill.fill(background);
    DrawWatermark(infill, Translate("SEL03000", "No Navigation Data"), noDataColour_);
    DrawChart(infill, true);
    ShadeReducedData(infill);
    // The size goes back to the view's own before the step in, since the full chart is drawn for
    // the whole image.
    reader_->SetViewSize(size.width(), size.height());
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(image.rect(), infill);
    }
    if (MarksReducedData())
        DrawWatermark(image, Translate("SEL03010", "Warning: Reduced or No Data"), reducedDataColour_);
    const bool back = reader_->ZoomIn();
    reader_->CenterAt(centre);
    DrawChart(image, true);
    // A library that could not step back in stays one step out, which the next view's Apply mends.
    TSelvarinView now = view;
    // The step is recorded as lost only if the range also differs: a refusal at an unchanged range
    // means that the library is where it should be.
    if (!back && !reader_->IsRangeNear(range)) --now.ZoomStep;
    keeper_->Applied(now);
    return image;
}

void TCvnSelvarinChart::PaintMap(QPainter& painter, const TMapProjection& projection) {
    if (!loaded_ || projection.Viewport().isEmpty()) return;
    // A button let go where this did not see it.
    if (frozen_ && QGuiApplication::mouseButtons() == Qt::NoButton)
        QMetaObject::invokeMethod(this, &TCvnSelvarinChart::ThawView, Qt::QueuedConnection);
    // The window's own view, unless it is wanted as a picture, which takes the infill whatever the window shows.
    const bool ownPlane = projection.Medium() != TMapMedium::Picture && projection.Plane() == Projection().Plane();
    // The kept picture serves only if it shows the present view and the painter merely shifts it;
    // scaled or turned, it would have to be drawn anew.
    if (ownPlane && (dragged_ || frozen_) && pictureView_ == view_ &&
        projection.PlaneToDevice().type() <= QTransform::TxTranslate) {
        return SlideLastPicture(painter, projection);
    }
    const TChartCardLock lock;
    keeper_->Verify(view_);
    if (ownPlane && projection.PlaneToDevice().isIdentity()) {
        // Forgotten before composing, so that a drawing that throws does not leave an old picture
        // marked as current.
        pictureView_.reset();
        if (view_.Rotation == 0) {
            picture_ = ComposeView(view_, true);
        } else {
            // A turned chart is rendered twice as wide and high, so that it fills the window's corners.
            TSelvarinView twice = view_;
            twice.Size *= 2;
            const QImage big = ComposeView(twice, true);
            // Puts the library back from double size to the window's view. The cut then takes the
            // middle: from 1600 by 1200, an 800 by 600 part starting at (400, 300), which keeps
            // the centre in place.
            keeper_->Apply(view_);
            picture_ = big.copy(QRect(QPoint(view_.Size.width() / 2, view_.Size.height() / 2), view_.Size));
        }
        pictureView_ = view_;
        painter.drawImage(QPointF(0, 0), picture_);
        return;
    }
    // Any other projection, of a page, a picture or an overview: the area that its viewport shows.
    const QRectF area = projection.Viewport();
    std::optional<TLatLongBox> box;
    for (const QPointF& corner : {area.topLeft(), area.topRight(), area.bottomRight(), area.bottomLeft()}) {
        if (const auto position = projection.ToLatLon(corner)) ExtendLatLongBox(box, *position);
    }
    // Nothing is drawn when no corner converts or the box has no height or width. The negated
    // comparisons also catch NaN.
    if (!box || !(box->North > box->South) || !(box->East > box->West)) return;
    QSize pixels = area.size().toSize();
    // A turned area's box is larger than the area: the picture takes the box's own length on the device.
    const auto boxNorthWest = projection.ToDevice({box->North, box->West});
    const auto boxNorthEast = projection.ToDevice({box->North, box->East});
    const auto boxSouthWest = projection.ToDevice({box->South, box->West});
    if (boxNorthWest && boxNorthEast && boxSouthWest) {
        pixels = QSize(Round(QLineF(*boxNorthWest, *boxNorthEast).length()),
                       Round(QLineF(*boxNorthWest, *boxSouthWest).length()));
    }
    if (projection.Medium() == TMapMedium::Paper) {
        // A page shows the chart as the screen does, widened or heightened to the page's shape.
        keeper_->Apply(view_);
        const QPoint a = ToScreen({box->North, box->West}), b = ToScreen({box->South, box->East});
        const double w = std::max(b.x() - a.x(), 1), h = std::max(b.y() - a.y(), 1);
        const double page = area.width() / std::max(area.height(), 1.0);
        // The smaller side grows to match the page, so nothing is cut off. An area of 400 by 300
        // screen pixels becomes 600 by 300 on a page twice as wide as high, and 400 by 400 on a
        // square one.
        pixels = page > w / h ? QSize(Round(h * page), Round(h)) : QSize(Round(w), Round(w / page));
    }
    // At least one pixel, since the size is divided by below, and at most 8192 each way, to limit
    // the memory for the image.
    pixels = pixels.expandedTo({1, 1}).boundedTo({8192, 8192});
    // A picture for another device, or an exported map, is the area as the library has it, with the infill.
    const TRenderedArea rendered = projection.Medium() == TMapMedium::Picture
                                       ? RenderArea({box->North, box->West}, {box->South, box->East}, pixels)
                                       : RenderBox(*box, pixels);
    const QImage& image = rendered.Image;
    // The picture is north up; its corners go where the caller's projection puts them, which may be turned.
    const auto northWest = projection.ToDevice(rendered.NorthWest);
    const auto northEast = projection.ToDevice(rendered.NorthEast);
    const auto southWest = projection.ToDevice(rendered.SouthWest);
    if (!northWest || !northEast || !southWest) return;
    const QPointF across = (*northEast - *northWest) / image.width(), down = (*southWest - *northWest) / image.height();
    // Takes image pixel (x, y) to the north-west corner plus x times across plus y times down.
    // With an image 1000 pixels wide whose north-east corner lies 500 device units to the right,
    // across is (0.5, 0).
    const QTransform placed(across.x(), across.y(), down.x(), down.y(), northWest->x(), northWest->y());
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    // Combined with the painter's own transform, which the caller may have set. The clip comes
    // first, because its rectangle is in the caller's coordinates.
    painter.setTransform(placed, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // In bands, so that no printer gets a whole page at once.
    for (int top = 0; top < image.height(); top += PrintBand) {
        const int bottom = std::min(top + PrintBand, image.height());
        painter.drawImage(QPointF(0, top), image, QRect(0, top, image.width(), bottom - top));
    }
    painter.restore();
}

void TCvnSelvarinChart::SlideLastPicture(QPainter& painter, const TMapProjection& projection) const {
    // The slid picture leaves strips bare at the edges, and a growing window has room beyond it;
    // both get the plain background.
    painter.fillRect(projection.Viewport(), GetDisplayMode() == DisplayMode::Day ? Qt::white : Qt::black);
    const QTransform& toDevice = projection.PlaneToDevice();
    painter.drawImage(QPointF(toDevice.dx(), toDevice.dy()), picture_);
}

TCvnSelvarinChart::TRenderedArea TCvnSelvarinChart::RenderBox(const TLatLongBox& box, const QSize& pixels,
                                                              bool consultDashboard) {
    // Not turned, so the picture is north up as PaintMap expects. The search for the fit starts
    // from the window's zoom step.
    TSelvarinView area{pixels, 0, view_.ZoomStep, {(box.North + box.South) / 2, (box.West + box.East) / 2}};
    TRenderedArea rendered;
    try {
        FitArea(area, {box.North, box.West}, {box.South, box.East});
        rendered.Image = ComposeView(area, consultDashboard);
        // Read while the library is still at the area's view, before Apply returns it to the
        // window's. Width and height are used, not one less: the corners are the outer edges of
        // the image, and PaintMap divides by its full width and height.
        rendered.NorthWest = ToLatLon({0, 0});
        rendered.NorthEast = ToLatLon({pixels.width(), 0});
        rendered.SouthWest = ToLatLon({0, pixels.height()});
        rendered.SouthEast = ToLatLon({pixels.width(), pixels.height()});
    } catch (...) {
        // The library goes back to the window's view after a failure too, before the error is
        // passed on.
        keeper_->Apply(view_);
        throw;
    }
    keeper_->Apply(view_);
    return rendered;
}

TCvnSelvarinChart::TRenderedArea TCvnSelvarinChart::RenderArea(const TLatLong& corner1, const TLatLong& corner2,
                                                               std::optional<QSize> pixels) {
    if (!loaded_) return {};
    // PaintMap calls this while it holds such a lock itself, so the lock has to allow nesting in
    // one thread.
    const TChartCardLock lock;
    if (!pixels) {
        keeper_->Apply(view_);
        const QPoint a = ToScreen(corner1), b = ToScreen(corner2);
        // Without a size, the picture is as large as the area appears in the window. The corners
        // may come in any order, hence the absolute values.
        pixels = QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    }
    return RenderBox(LatLongBoxOfCorners(corner1, corner1, corner2, corner2),
                     pixels->expandedTo({1, 1}).boundedTo({8192, 8192}), false);
}

void TCvnSelvarinChart::PaintAfterMap(QPainter& painter, const TMapProjection& projection) {
    // Marker, card notice and overzoom warning belong to the screen; pages and pictures go without
    // them.
    if (!loaded_ || projection.Medium() != TMapMedium::Screen) return;
    if (marker_ && !markerImage_.isNull()) {
        if (const auto point = projection.ToDevice(*marker_)) {
            painter.drawImage(
                QPointF(Round(point->x()) - markerImage_.width() / 2, Round(point->y()) - markerImage_.height() / 2),
                markerImage_);
        }
    }
    // Remembered for WatchCard, which compares it with the card's state later.
    cardInWhenDrawn_ = GetChartCardPresent();
    if (!cardInWhenDrawn_) DrawCardOutNotice(painter, projection.Viewport());
    // A drawing or conversion may have left the library elsewhere; the question is whether the
    // window's view is overzoomed.
    keeper_->Apply(view_);
    if (!reader_->IsOverzoomed()) return;
    QFont font("Arial", 8, QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::red);
    const QString warning = Translate("SEL01040", "Warning: Chart is Overzoomed");
    const int height = QFontMetrics(font).height();
    // drawText takes the baseline, so the ascent is added to the top of the line. The line of text
    // thus ends 8 pixels above the lower edge.
    painter.drawText(QPointF(8, projection.Viewport().height() - 8 - height + QFontMetrics(font).ascent()), warning);
}

// The card.

void TCvnSelvarinChart::WatchCard() {
    // Redraws while the card is out, and once more after its return, because the last drawing was
    // then made without it. With the card in both times, nothing is done.
    if (loaded_ && (!GetChartCardPresent() || !cardInWhenDrawn_)) Redraw();
}

void TCvnSelvarinChart::DrawCardOutNotice(QPainter& painter, const QRectF& viewport) const {
    const QString text = Translate("Selvarin.CardOut",
                                   "The chart card has been taken out. The chart comes back when "
                                   "the card is in again.");
    QFont font = painter.font();
    font.setBold(true);
    painter.save();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int margin = metrics.height() / 2;
    // The text wraps within the viewport less four margins on each side. The box is measured first
    // and then centred, and the frame is drawn one margin outside it.
    QRect box = metrics.boundingRect(viewport.toRect().adjusted(4 * margin, 0, -4 * margin, 0), Qt::TextWordWrap, text);
    box.moveCenter(viewport.center().toPoint());
    const QRect frame = box.adjusted(-margin, -margin, margin, margin);
    painter.fillRect(frame, QColor(255, 255, 255, 230));
    painter.setPen(Qt::red);
    painter.drawRect(frame);
    painter.drawText(box, Qt::TextWordWrap | Qt::AlignCenter, text);
    painter.restore();
}
