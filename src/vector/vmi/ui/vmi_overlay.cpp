/*
 * Draws a GMF vector map as an overlay and decides how each of its layers looks. Opening a map
 * points the engine at its icons and loads the scale configurations of its data set. Painting
 * first works out the scale, which selects the configuration, and then lets the engine draw; the
 * engine asks back for the style of each layer through a callback. Hiding the overlay destroys the
 * engine, while the map path is remembered for the next showing, so code here checks the engine
 * before using it.
 */
#include "vector/vmi/ui/vmi_overlay.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/geo/great_circle.h"
#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "vector/vmi/gmf_painting.h"
#include "vector/vmi/ui/data_set_dialog.h"
#include "vector/vmi/ui/map_layers_window.h"
#include "vector/vmi/vmi_globals.h"

QString GmfOpenErrorText(const TVMI& engine) {
    return "Error opening GMF vector map:\n\n" + engine.LastErrorText();
}

namespace {

/// The numbered subfolders of `folder` in ascending order of their numbers.
std::vector<std::pair<std::uint32_t, QString>> NumberedFolders(const QString& folder) {
    std::vector<std::pair<std::uint32_t, QString>> numbered;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        // The whole name must be a number: "12" is taken, "12a" is not.
        const std::uint32_t number = entry.fileName().toUInt(&isNumber);
        if (isNumber) numbered.emplace_back(number, entry.filePath());
    }
    // Sorting the pairs compares numbers first, so 9 comes before 10, which a sort by name would
    // reverse.
    std::sort(numbered.begin(), numbered.end());
    return numbered;
}

std::optional<QString> ExistingFolder(const QString& path) {
    if (const auto found = FindPath(path); found && QFileInfo(*found).isDir()) return found;
    return std::nullopt;
}

}  // namespace

// Looks in three places, and the first existing folder wins: the data set's own folder under the
// common data folder, such as "3/12/Icons" for family 3 and code 12; then the folder of another
// data set that the profile treats as the same, lowest numbers first; last, `fallback` beside the
// map file. The last is returned without checking that it exists.
QString GmfDataSetFolder(const TVMI& engine, const QString& mapPath, const QString& kind, const QString& fallback) {
    const QString base = WithTrailingSlash(GetCommonAppDataFolder()) + "Corvane/VMI/";
    const QString own = QString("%1/%2/").arg(engine.DataSetFamily()).arg(engine.DataSetCode());
    if (const auto found = ExistingFolder(base + own + kind)) return *found;
    const auto family = static_cast<std::uint32_t>(engine.DataSetFamily());
    const auto code = static_cast<std::uint32_t>(engine.DataSetCode());
    // The edition may accept the styles of another data set for this one.
    if (const auto vmi = FindPath(base); vmi && QFileInfo(*vmi).isDir()) {
        for (const auto& [fileFamily, familyFolder] : NumberedFolders(*vmi)) {
            for (const auto& [fileCode, codeFolder] : NumberedFolders(familyFolder)) {
                // The data set's own folder was already tried above.
                if (fileFamily == family && fileCode == code) continue;
                if (!GetAppProfile().SameId(family, code, fileFamily, fileCode)) continue;
                if (const auto found = ExistingFolder(WithTrailingSlash(codeFolder) + kind)) return *found;
            }
        }
    }
    return WithTrailingSlash(FolderOf(mapPath)) + fallback;
}

TVmiOverlay::TVmiOverlay(QObject* parent)
    : TMapOverlay(parent),
      canada_(CanadaDataSet()),
      northAmerica_(NorthAmericaDataSet()),
      teleAtlas_(TeleAtlasDataSet()) {
    layers_.SetSettingsKey(AppSettings("Overlay\\VMI"));
    layers_.OnUpdate = [this] { LayersUpdated(); };
    config_.OnChange = [this] {
        // A configuration change can arrive while the overlay is hidden and has no engine to take
        // the fonts.
        if (const TVmiScaleConfig* current = config_.Current(); current && engine_) {
            ApplyFonts(current->Fonts.Area, current->Fonts.Road, current->Fonts.Label);
        }
    };
    canada_.LoadSettings(AppSettings("VMI\\Overlay\\Canada"));
    northAmerica_.LoadSettings(AppSettings("VMI\\Overlay\\NA"));
    MakeEngine();
}

TVmiOverlay::~TVmiOverlay() = default;

// A new engine knows neither the style callback nor the fonts, so every place that needs one goes
// through here.
void TVmiOverlay::MakeEngine() {
    engine_ = std::make_unique<TVMI>();
    engine_->OnLayerStyle = [this](const QString& layer, VmiLayerStyle& style, bool& draw) {
        LayerStyle(layer, style, draw);
    };
    ApplyFonts(layers_.AreaFont, layers_.RoadFont, layers_.LabelFont);
}

// Needs an engine; callers check for one or have just made it.
void TVmiOverlay::ApplyFonts(const QFont& area, const QFont& road, const QFont& label) {
    engine_->SetDefaultFont(area);
    engine_->SetLineNamesFont(road);
    engine_->SetLabelsFont(label);
}

// Kinds are told apart by address, not by content, so a copy of a kind would fall through to the
// last return.
TGmfDataSetOptions& TVmiOverlay::Options(const TDataSetKind& kind) {
    if (&kind == &CanadaDataSet()) return canada_;
    if (&kind == &NorthAmericaDataSet()) return northAmerica_;
    return teleAtlas_;
}

TGmfDataSetOptions* TVmiOverlay::OptionsOfMap() {
    if (!engine_) return nullptr;
    const TDataSetKind* kind = DataSetKindOf(engine_->DataSet());
    return kind ? &Options(*kind) : nullptr;
}

void TVmiOverlay::Open(const QString& path) {
    OpenMap(path, false);
}

void TVmiOverlay::OpenMap(const QString& path, bool raise) {
    // The path is kept even while hidden, because the next showing opens the map from it.
    mapPath_ = path;
    if (!Visible()) return;
    // An overlay whose engine was given up on a failed open gets a new one.
    if (!engine_) MakeEngine();
    engine_->OpenMap(path);
    if (engine_->LastError() != 0) {
        if (raise) throw EVmiOverlay(GmfOpenErrorText(*engine_));
        ShowErrorBox(GmfOpenErrorText(*engine_));
        return;
    }
    // Both folders depend on the family and code the engine reports, so they are looked up only
    // after the map has opened.
    engine_->SetImageDir(GmfDataSetFolder(*engine_, path, "Icons", "Icons"));
    config_.LoadFolder(GmfDataSetFolder(*engine_, path, "Overlay/", "Overlay/"));
    emit OnChange();
}

void TVmiOverlay::SetVisible(bool visible) {
    if (visible == Visible()) return;
    TMapOverlay::SetVisible(visible);
    if (!visible) {
        engine_.reset();
        return;
    }
    MakeEngine();
    // With no map file there is no message: the engine stays without an open map, and painting
    // returns early.
    if (!QFileInfo::exists(mapPath_)) return;
    engine_->OpenMap(mapPath_);
    if (engine_->LastError() != 0) {
        ShowErrorBox(GmfOpenErrorText(*engine_));
        // Giving up the engine makes painting skip this overlay until another map is opened or it
        // is shown again.
        engine_.reset();
        return;
    }
    engine_->SetImageDir(GmfDataSetFolder(*engine_, mapPath_, "Icons", "Icons"));
    config_.LoadFolder(GmfDataSetFolder(*engine_, mapPath_, "Overlay/", "Overlay/"));
}

void TVmiOverlay::Paint(QPainter& painter, const TMapProjection& projection) {
    if (!Visible() || !engine_ || !engine_->IsOpen()) return;
    const QRectF viewport = projection.Viewport();
    const double middle = viewport.center().y();
    const auto left = projection.ToLatLon({viewport.left(), middle});
    const auto right = projection.ToLatLon({viewport.right(), middle});
    // If either edge of the view has no position on the earth, the scale set earlier stays in
    // force.
    if (left && right && viewport.width() > 0) {
        const double d = GreatCircleDistanceBearing(*left, *right).Distance;
        // Scale is ground inches over screen inches, measured along the middle of the view. At 96
        // dpi, 10000 m across 1000 pixels gives 96 * 10000 * 39.37 / 1000, or about 1:37795.
        config_.SetScale(Round(projection.Dpi() * d * 39.370078740157480 / viewport.width()));
    }
    const TVmiScaleConfig* current = config_.Current();
    // A configuration chosen for the scale takes precedence over the detail values of the layer
    // list.
    const TGmfPaintOptions options{.DetailSize = current ? current->DetailSize : layers_.DetailSize,
                                   .DetailFactor = current ? current->DetailFactor : layers_.DetailFactor,
                                   .Overlay = true};
    lastScale_ = PaintGmf(*engine_, painter, projection, options);
    if (VmiGlobals().AdvancedConfiguration && !projection.Plane()->IsGeographic()) {
        const QString text = FormatScale(lastScale_);
        const QRectF box = painter.boundingRect(QRectF(), Qt::AlignLeft | Qt::AlignTop, text);
        // The box sits in the top right corner, 4 larger than the text each way, so a text of 60
        // by 14 gets 64 by 18 and starts 2 in from the left and top.
        const QRectF shown(viewport.right() - box.width() - 4, viewport.top(), box.width() + 4, box.height() + 4);
        painter.fillRect(shown, projection.Ink(QColor(240, 240, 240)));
        painter.setPen(projection.Ink(Qt::black));
        painter.drawText(shown.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    }
}

// Called by the engine for a layer it is about to draw. A scale configuration, when there is one,
// decides together with the data set options; otherwise the layer list does, and it grows with the
// layers met here.
void TVmiOverlay::LayerStyle(const QString& layer, VmiLayerStyle& style, bool& draw) {
    const std::pair<int, int> dataSet = engine_ ? engine_->DataSet() : std::pair{0, 0};
    const auto startsWith = [&](const char* folder) { return layer.startsWith(folder, Qt::CaseInsensitive); };
    if (const TVmiScaleConfig* current = config_.Current()) {
        // Under a configuration, a layer it doesn't list starts out hidden.
        draw = false;
        const TVmiLayer* known = FindVmiLayer(*current, layer);
        if (known) {
            draw = known->Display;
            // The overlay's picture is made dark by night as a whole; its colours go in as they are.
            style = VmiLayerToStyle(*known, style, false);
        }
        // The data set options come after the configuration, so they receive its result and can
        // still change it.
        if (dataSet == VmiDataSet::Canada) canada_.GetLayerVisibility(layer, draw, style);
        if (dataSet == VmiDataSet::NorthAmerica) {
            if (!known) draw = startsWith("\\USA\\Roads\\");
            northAmerica_.GetLayerVisibility(layer, draw, style);
        }
        if (dataSet == VmiDataSet::TeleAtlas) teleAtlas_.GetLayerVisibility(layer, draw, style);
        return;
    }
    if (dataSet == VmiDataSet::NorthAmerica) {
        draw = startsWith("\\USA\\Roads");
        if (draw) northAmerica_.GetLayerVisibility(layer, draw, style);
    }
    // A layer already in the list overrides what was decided above, its display flag included.
    if (const TCvnMapLayer* known = layers_.FindLayer(layer)) {
        draw = known->Display;
        style = VmiLayerToStyle(*known, style, false);
        return;
    }
    // A layer met for the first time keeps the style it came with and is recorded with those
    // values, so that it can be looked up by name and edited later. A colour of -1 records that
    // the layer has no colour of its own.
    TCvnMapLayer met;
    met.Name = layer;
    met.Display = draw;
    met.Color = style.OverrideColor ? style.Color : -1;
    met.Overlay = true;
    met.RoadNames = style.RoadNames != 0;
    met.RoadNameMinScale = style.RoadNameMinScale;
    met.RoadNameMaxScale = style.RoadNameMaxScale;
    met.RoadNameColor = style.RoadNameColor;
    met.RoadNameBackColor = style.RoadNameBackColor;
    met.RoadNamesTransparent = style.RoadNamesTransparent != 0;
    met.RoadNamesRotate = style.RoadNamesRotate != 0;
    met.DisplayFrame = style.DisplayFrame != 0;
    met.FrameColor = style.FrameColor;
    met.FrameWeight = style.FrameWeight;
    met.FrameScale = style.FrameScale;
    met.LabelVisible = style.LabelVisible != 0;
    met.LabelMinScale = style.LabelMinScale;
    met.LabelColor = style.LabelColor;
    met.LabelBackColor = style.LabelBackColor;
    met.LabelTransparent = style.LabelTransparent != 0;
    layers_.AddLayer(met);
}

void TVmiOverlay::LayersUpdated() {
    // Without an engine there is nothing to hand the fonts to, but the configuration still counts.
    if (engine_) ApplyFonts(layers_.AreaFont, layers_.RoadFont, layers_.LabelFont);
    // Reloading comes after the fonts of the layer list, so if it reports a change, the fonts of
    // the configuration replace them.
    config_.Reload();
    emit OnChange();
}

void TVmiOverlay::Configure() {
    auto* parent = qobject_cast<QWidget*>(this->parent());
    if (VmiGlobals().AdvancedConfiguration) {
        // The window edits the layer list, so the file now in use is loaded into it first.
        if (const TVmiScaleConfig* current = config_.Current()) layers_.LoadConfigFile(current->FileName);
        // True also means that this overlay outlived the window, which touching its members
        // requires.
        if (EditMapLayers(parent, layers_, *this)) config_.Reload();
        return;
    }
    TGmfDataSetOptions* options = OptionsOfMap();
    // Without an engine, or with a data set of no known kind, there is nothing to configure.
    if (!options) return;
    if (!EditDataSetOptions(parent, *options, 2800, *this)) return;
    emit OnChange();
}
