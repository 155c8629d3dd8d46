/*
 * Opens a GMF map in the vector engine, paints it and decides how its layers look. Painting first
 * selects the configuration for the scale; the engine then asks back through OnLayerStyle, and
 * LayerStyle answers from that configuration, the colour list and the data set's options. The last
 * view of each data set is kept in the settings as a small binary value.
 */
#include "charts/ui/gmf_chart.h"

#include <QPainter>

#include "core/graphics/display_mode.h"
#include "platform/byte_stream.h"
#include "platform/numbers.h"
#include "platform/stored_color.h"
#include "vector/vmi/gmf_painting.h"
#include "vector/vmi/ui/data_set_dialog.h"
#include "vector/vmi/ui/map_layers_window.h"
#include "vector/vmi/ui/vmi_overlay.h"
#include "vector/vmi/vmi_colors.h"
#include "vector/vmi/vmi_globals.h"

namespace {

// Styles hold BGR while TransformColor works on Qt's RGB, hence the conversion both ways. Callers
// keep -1, the mark of an unset colour, away from here.
int AdaptBgr(int color) {
    return static_cast<int>(ColorToBgr(QColor::fromRgb(TransformColor(ColorFromBgr(color).rgb()))));
}

}  // namespace

// The pair {2, 5} gives the key VMI\2\5.
Settings GmfDataSetKey(std::pair<int, int> dataSet) {
    return AppSettings(QString("VMI\\%1\\%2").arg(dataSet.first).arg(dataSet.second));
}

std::optional<TGmfView> ReadGmfView(std::pair<int, int> dataSet) {
    const QByteArray bytes = GmfDataSetKey(dataSet).ReadBytes("View");
    // Three doubles of 8 bytes each: scale, latitude, longitude. A missing value or one of another
    // length counts as no stored view.
    if (bytes.size() != 24) return std::nullopt;
    ByteReader in(bytes);
    TGmfView view;
    view.Scale = in.F64();
    view.Centre.Latitude = in.F64();
    view.Centre.Longitude = in.F64();
    // Written as a negated comparison so that a NaN scale is rejected too; "Scale <= 0" would let
    // it pass.
    if (!(view.Scale > 0) || !IsValidLatLong(view.Centre)) return std::nullopt;
    return view;
}

// The order of the fields must match ReadGmfView, which checks only the length and the ranges.
void WriteGmfView(std::pair<int, int> dataSet, const TGmfView& view) {
    GmfDataSetKey(dataSet).WriteBytes(
        "View", ByteWriter().F64(view.Scale).F64(view.Centre.Latitude).F64(view.Centre.Longitude).Data());
}

TGmfChart::TGmfChart(const QString& path) : engine_(std::make_unique<TVMI>()) {
    layers_.SetSettingsKey(AppSettings("VMI"));
    // The callbacks capture this, so the chart must stay where it was built; its unique_ptr
    // members and declared destructor rule out copies and implicit moves.
    engine_->OnLayerStyle = [this](const QString& layer, VmiLayerStyle& style, bool& draw) {
        LayerStyle(layer, style, draw);
    };
    // Fonts and configuration are renewed before OnChange, so that a redraw it causes already uses
    // them.
    layers_.OnUpdate = [this] {
        ApplyFonts();
        config_.Reload();
        if (OnChange) OnChange();
    };
    engine_->OpenMap(path);
    if (engine_->LastError() != 0) throw ECorvane(GmfOpenErrorText(*engine_));
    ApplyFonts();
    const std::pair<int, int> dataSet = engine_->DataSet();
    // For a data set without a known kind options_ stays null, which the other methods test for.
    if (const TDataSetKind* kind = DataSetKindOf(dataSet)) {
        options_ = std::make_unique<TGmfDataSetOptions>(*kind);
        const char* key = dataSet == VmiDataSet::Canada         ? "VMI\\Canada"
                          : dataSet == VmiDataSet::NorthAmerica ? "VMI\\NA"
                                                                : "VMI\\TeleAtlas";
        options_->LoadSettings(AppSettings(key));
    }
    engine_->SetImageDir(GmfDataSetFolder(*engine_, path, "Icons", "Icons"));
    config_.LoadFolder(GmfDataSetFolder(*engine_, path, "Config/", "Config/"));
}

TGmfChart::~TGmfChart() = default;

void TGmfChart::ApplyFonts() {
    engine_->SetDefaultFont(layers_.AreaFont);
    engine_->SetLineNamesFont(layers_.RoadFont);
    engine_->SetLabelsFont(layers_.LabelFont);
}

TLatLongBox TGmfChart::Extent() const {
    return {engine_->GetNorth(), engine_->GetWest(), engine_->GetSouth(), engine_->GetEast()};
}

void TGmfChart::Paint(QPainter& painter, const TMapProjection& projection, double viewScale) {
    // Must come before PaintGmf: LayerStyle reads the current configuration when the engine asks
    // about a layer.
    config_.SetScale(Round(viewScale));
    const TVmiScaleConfig* current = config_.Current();
    const bool screen = projection.Medium() == TMapMedium::Screen;
    const TGmfPaintOptions options{.GivenScale = screen ? Round(viewScale) : 0,
                                   .DetailSize = current ? current->DetailSize : 1.0,
                                   .DetailFactor = current ? current->DetailFactor : 2.0};
    PaintGmf(*engine_, painter, projection, options);
}

void TGmfChart::LayerStyle(const QString& layer, VmiLayerStyle& style, bool& draw) const {
    const bool day = GetDisplayMode() == DisplayMode::Day;
    if (day) style.OverrideColor = 0;
    // Entries of -1 leave the style's own colour alone. At night, with only colors[1] set to 255,
    // OverrideColor becomes -1, the label and road name colours become AdaptBgr(255), and Color
    // stays.
    const auto applyColours = [&](const TVmiLayerColors& colors) {
        const auto adapt = [&](int color) { return day ? color : AdaptBgr(color); };
        if (!day) style.OverrideColor = std::ranges::any_of(colors, [](int c) { return c != -1; }) ? -1 : 0;
        if (colors[3] != -1) style.Color = adapt(colors[3]);
        if (colors[1] != -1) style.LabelColor = style.RoadNameColor = adapt(colors[1]);
        if (colors[2] != -1) style.LabelBackColor = style.RoadNameBackColor = adapt(colors[2]);
        if (colors[0] != -1) style.FrameColor = colors[0];
    };
    const TVmiLayerColors* listed = VmiColorList().FindColor(layer);
    if (const TVmiScaleConfig* current = config_.Current()) {
        // A layer found in the configuration takes its visibility and style from there, and the
        // colour list is not applied to it.
        if (const TVmiLayer* known = FindVmiLayer(*current, layer)) {
            draw = known->Display;
            style = VmiLayerToStyle(*known, style);
        } else if (listed) {
            applyColours(*listed);
        }
        // Runs last, so the options can still change what the configuration or the colour list has
        // set.
        if (options_) options_->GetLayerVisibility(layer, draw, style);
        return;
    }
    if (listed) {
        // Without a configuration the colour list decides; an unlisted layer keeps its own colour
        // by day and has it adapted at night.
        applyColours(*listed);
    } else if (!day && style.Color >= 0) {
        style.Color = AdaptBgr(style.Color);
    }
}

bool TGmfChart::QueriesOnRest() const {
    return options_ && options_->AutoQuery;
}

bool TGmfChart::ShowSettings(QWidget* parent, const QObject& owner) {
    if (VmiGlobals().AdvancedConfiguration) {
        // Loads the file in force at the present scale, so that the window edits the settings the
        // map is using.
        if (const TVmiScaleConfig* current = config_.Current()) layers_.LoadConfigFile(current->FileName);
        // The chart may be gone once the window has closed, so config_ is touched only on a true
        // result.
        if (EditMapLayers(parent, layers_, owner)) config_.Reload();
        return true;
    }
    return options_ && EditDataSetOptions(parent, *options_, 2795, owner);
}
