/*
 * Two dialogs for maps bound for a Palm: one previews and adjusts a prepared map, the other asks
 * for the name of a new one. In the preview, `Execute` loads the file into `bitmap_` and fills the
 * controls from it; edits then enable the Update button, and `Update` rebuilds the records and
 * redraws. An enabled button thus stands for edits not yet built in, and `Apply` builds them in
 * before it saves. `filling_` marks the times when code, not the user, sets the controls. The
 * export dialog proposes a name when shown and checks the entry in `Apply`.
 */
#include "handheld/ui/palm_map_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "handheld/palm/palm_transfer.h"
#include "handheld/ui/palm_map_options.h"
#include "platform/errors.h"

using namespace PalmMapOptions;

namespace {

constexpr int PreviewHelp = 3063;
constexpr int ExportHelp = 3064;
// The middle of a slider that runs from 0 to 200: gamma and contrast are 1 there, brightness is 0.
constexpr int Neutral = 100;
constexpr QSize CurveSize{96, 96};

// A slider position as a factor on a logarithmic scale, so that equal steps to either side of the
// middle cancel out: 0 gives 1/3, 100 gives 1 and 200 gives 3.
double PowerOfPosition(int position) {
    return std::pow(3.0, (position - Neutral) / 100.0);
}

// The inverse of `PowerOfPosition`, rounded to a whole position: 1 gives 100, 3 gives 200. The
// value must be above zero, as its logarithm is taken. Factors outside 1/3 to 3 give positions off
// the slider, which `setValue` clamps.
int PositionOfPower(double value) {
    return static_cast<int>(std::lround(100 * std::log(value) / std::log(3.0) + Neutral));
}

QSlider* MakeSlider(QWidget* parent, const QString& name) {
    auto* slider = Make<QSlider>(parent, name, Qt::Horizontal);
    // The range comes first: a new slider ends at 99 and would cut the value of 100 down to that.
    slider->setRange(0, 2 * Neutral);
    slider->setValue(Neutral);
    return slider;
}

/// A slider with its value shown beside it, as one row of the form; the object names begin with `name`.
std::pair<QSlider*, QLabel*> AddValueSlider(QWidget* parent, QFormLayout& form, const QString& name,
                                            const QString& caption) {
    QSlider* slider = MakeSlider(parent, name + "TrackBar");
    auto* value = Make<QLabel>(parent, name + "ValueLabel");
    auto* row = new QHBoxLayout;
    row->addWidget(slider);
    row->addWidget(value);
    form.addRow(caption, row);
    return {slider, value};
}

const TItem CompressionItems[] = {{TText{"F0306390", "No Compression"}, 0}, {TText{"F0306400", "Compression"}, 1}};

}  // namespace

TPalmMapDlg::TPalmMapDlg(QWidget* parent) : TDialog(parent, "PalmMapDlg", Translate("F0306500", "Palm Map Preview")) {
    auto* row = new QHBoxLayout;
    auto* scroll = Make<QScrollArea>(this, "ScrollBox1");
    picture_ = Make<QLabel>(scroll, "PaintBox");
    picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(picture_);
    // The label keeps the size that `Repaint` gives it, and the area scrolls when the picture is
    // larger.
    scroll->setWidgetResizable(false);
    scroll->setMinimumSize(360, 300);
    row->addWidget(scroll, 1);

    auto* side = new QVBoxLayout;
    auto* adjustment = Make<QGroupBox>(this, "ColorAdjustmentGroupBox", Translate("F0306550", "Color Adjustment"));
    auto* adjustForm = new QFormLayout(adjustment);
    std::tie(gamma_, gammaLabel_) = AddValueSlider(adjustment, *adjustForm, "Gamma", Translate("F0306560", "Gamma"));
    contrast_ = MakeSlider(adjustment, "ContrastTrackBar");
    adjustForm->addRow(Translate("F0306570", "Contrast"), contrast_);
    brightness_ = MakeSlider(adjustment, "BrightnessTrackBar");
    adjustForm->addRow(Translate("F0306580", "Brightness"), brightness_);
    curve_ = Make<QLabel>(adjustment, "Image");
    curve_->setFixedSize(CurveSize);
    adjustForm->addRow(curve_);
    side->addWidget(adjustment);

    auto* view = Make<QGroupBox>(this, "ViewGroupBox", Translate("F0306510", "View"));
    auto* viewForm = new QFormLayout(view);
    zoom_ = Make<QComboBox>(view, "ZoomComboBox");
    viewForm->addRow(Translate("F0306520", "Zoom Level"), zoom_);
    std::tie(palmGamma_, palmGammaLabel_) =
        AddValueSlider(view, *viewForm, "PalmGamma", Translate("F0306530", "Palm Gamma"));
    updateButton_ = MakeButton(view, "UpdateButton", Translate("F0306540", "Update"), [this] { Update(); });
    viewForm->addRow(updateButton_);
    side->addWidget(view);

    auto* options = Make<QGroupBox>(this, "OptionsGroupBox", Translate("F0306590", "Options"));
    auto* optionForm = new QFormLayout(options);
    mapOptions_ = AddMapOptionRows(options, *optionForm, "", CompressionItems, [this] { Changed(); });
    auto* reduce = MakeButton(options, "ReduceColoursButton", Translate("Palm.Reduce", "Show in 16 Colours"), [this] {
        sixteen_ = bitmap_.ReduceTo16Colours();
        Repaint();
    });
    optionForm->addRow(reduce);
    side->addWidget(options);
    side->addStretch();
    row->addLayout(side);
    Body()->addLayout(row);
    AddHelpButton(*this, PreviewHelp);

    for (QSlider* slider : {gamma_, contrast_, brightness_}) {
        connect(slider, &QSlider::valueChanged, this, [this] { AdjustmentChanged(); });
    }
    // Unlike the three above, this slider sets nothing in `bitmap_`: `ShowZoomLevel` reads its
    // position when it next draws a level.
    connect(palmGamma_, &QSlider::valueChanged, this, [this](int position) {
        palmGammaLabel_->setText(QString::number(PowerOfPosition(position), 'f', 2));
        Changed();
    });
    connect(zoom_, &QComboBox::currentIndexChanged, this, [this] {
        // `FillZoomCombo` empties and refills the box, which moves the index along the way; it
        // draws once itself when the list is complete.
        if (!filling_) ReportErrors([&] { ShowZoomLevel(); });
    });
}

bool TPalmMapDlg::Execute() {
    if (map_.Path.isEmpty()) return false;
    {
        const THourglass hourglass;
        bitmap_.LoadFromFile(map_.Path);
        bitmap_.BuildPdbRecords();
    }
    // Without this, the first `setValue` would reach `AdjustmentChanged`, which writes all three
    // sliders into `bitmap_`: setting gamma would overwrite the loaded contrast and brightness
    // before they are read below.
    filling_ = true;
    gamma_->setValue(PositionOfPower(bitmap_.Gamma()));
    // The floor keeps the logarithm finite when the contrast is 0: 0.001 gives position -529,
    // which the slider clamps to 0.
    contrast_->setValue(PositionOfPower(std::max(bitmap_.Contrast(), 1e-3)));
    // Brightness is linear, from -1 at position 0 to 1 at 200, so 0.25 gives 125.
    brightness_->setValue(static_cast<int>(std::lround(100 * bitmap_.Brightness() + Neutral)));
    // The loaded value itself, which the slider may only approximate: a gamma of 5 reads 5.00
    // while the slider stops at 200.
    gammaLabel_->setText(QString::number(bitmap_.Gamma(), 'f', 2));
    palmGammaLabel_->clear();
    mapOptions_.Show(bitmap_.PixelFormat(), bitmap_.Compression(), PlacePreviewLevels(bitmap_.ZoomLevels()));
    filling_ = false;
    DrawCurve();
    FillZoomCombo(-1);
    updateButton_->setEnabled(false);
    return TDialog::Execute();
}

void TPalmMapDlg::Apply() {
    // Asked before anything is built or saved, so that a refusal leaves both the file and `map_`
    // as they were. An empty `StillListed` skips the question.
    if (StillListed && !StillListed()) {
        throw ECorvane(map_.Name + ": " +
                       Translate("Palm.MapGone",
                                 "This map was deleted from the Palm library meanwhile; its file is "
                                 "left as it was."));
    }
    // Pixel format, compression and scales reach `bitmap_` only through `Update`; without this
    // call the file would be saved with the former ones.
    if (updateButton_->isEnabled()) Update();
    bitmap_.SaveToFile(map_.Path);
    // The entry follows only after the save, so if that throws, `map_` still holds its former
    // settings and size.
    map_.Compression = bitmap_.Compression();
    map_.PixelFormat = bitmap_.PixelFormat();
    map_.SetZoomLevels(bitmap_.ZoomLevels());
    map_.Size = bitmap_.GetPdbSize();
}

// Refills the list and returns to the level of `keep` per cent if it is still there, else to the
// first: when 100, 50, 25 become 100, 25, a `keep` of 50 ends at 100. With no levels the index
// stays at -1, and `ShowZoomLevel` leaves `section_` null.
void TPalmMapDlg::FillZoomCombo(int keep) {
    filling_ = true;
    zoom_->clear();
    for (int i = 0; i < bitmap_.GetZoomLevelCount(); ++i) {
        zoom_->addItem(QString("%1%").arg(bitmap_.GetZoomLevel(i)), bitmap_.GetZoomLevel(i));
    }
    const int kept = zoom_->findData(keep);
    zoom_->setCurrentIndex(kept >= 0 ? kept : 0);
    filling_ = false;
    ShowZoomLevel();
}

void TPalmMapDlg::ShowZoomLevel() {
    section_ = {};
    // The position in the box serves as the level's number, so the box must list the levels in the
    // bitmap's own order.
    if (zoom_->currentIndex() >= 0)
        section_ = bitmap_.GetZoomBitmap(zoom_->currentIndex(), PowerOfPosition(palmGamma_->value()));
    Repaint();
}

void TPalmMapDlg::Repaint() {
    const QImage& shown = !sixteen_.isNull() ? sixteen_ : !section_.isNull() ? section_ : bitmap_.Image();
    picture_->setPixmap(QPixmap::fromImage(shown));
    // The scroll area does not resize the label, so it has to be fitted to each new picture here.
    picture_->resize(shown.size());
}

void TPalmMapDlg::Update() {
    const THourglass hourglass;
    updateButton_->setEnabled(false);
    mapOptions_.ApplyTo(bitmap_);
    bitmap_.BuildPdbRecords();
    // The percentage is read before `FillZoomCombo` clears the box. An empty box gives 0.
    FillZoomCombo(zoom_->currentData().toInt());
}

// The curve and the gamma figure follow the sliders at once, while the records and the zoom levels
// wait for `Update`.
void TPalmMapDlg::AdjustmentChanged() {
    if (filling_) return;
    bitmap_.SetGamma(PowerOfPosition(gamma_->value()));
    bitmap_.SetContrast(PowerOfPosition(contrast_->value()));
    bitmap_.SetBrightness((brightness_->value() - Neutral) / 100.0);
    gammaLabel_->setText(QString::number(bitmap_.Gamma(), 'f', 2));
    DrawCurve();
    Changed();
}

void TPalmMapDlg::Changed() {
    if (!filling_) updateButton_->setEnabled(true);
}

void TPalmMapDlg::DrawCurve() {
    const int w = CurveSize.width(), h = CurveSize.height();
    QImage image(CurveSize, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPolygon line;
    for (int x = 0; x < w; ++x) {
        // Spreads the 96 columns over the 256 input values: column 0 is 0, column 48 is 129 and
        // column 95 is 255.
        const int i = static_cast<int>(std::lround(double(x) / (w - 1) * 255));
        const int r = static_cast<int>(std::lround(bitmap_.GetAdjusted(i) / 255.0 * (h - 1)));
        // Image rows count downwards, so an adjusted value of 0 lies on the bottom row, 95, and
        // 255 on the top row, 0.
        line << QPoint(x, h - r - 1);
    }
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawPolyline(line);
    painter.end();
    curve_->setPixmap(QPixmap::fromImage(image));
}

// ---------------------------------------------------------------------------------------------------------------------

TPalmExportMapDlg::TPalmExportMapDlg(QWidget* parent, const std::vector<TPalmMapRec>& maps,
                                     const QStringList& takenNames)
    : TDialog(parent, "PalmExportMapDlg", Translate("F0306800", "Prepare Map Selection for Mobile Device")),
      takenNames_(takenNames) {
    QFormLayout* form = AddForm();
    nameEdit_ = Make<QLineEdit>(this, "MapNameEdit");
    // The characters that no file name may hold, which the map's file takes its name from.
    nameEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression(R"([^"'*/?\\]*)"), nameEdit_));
    form->addRow(Translate("F0306810", "Map Name:"), nameEdit_);
    auto* model = new QStandardItemModel(0, 2, this);
    model->setHorizontalHeaderLabels({Translate("F0306070", "Name"), Translate("F0306090", "Path")});
    for (const TPalmMapRec& map : maps) {
        model->appendRow({new QStandardItem(map.Name), new QStandardItem(map.Path)});
        // A name already there in another case is not added again, so the spelling in `takenNames`
        // wins over that of the listed map; `Apply` hands that spelling out.
        if (!takenNames_.contains(map.Name, Qt::CaseInsensitive)) takenNames_ << map.Name;
    }
    auto* list = Make<QTableView>(this, "MapListView");
    list->setModel(model);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->setFocusPolicy(Qt::NoFocus);
    Body()->addWidget(list);
    Body()->addWidget(Make<QLabel>(this, "HotSyncLabel",
                                   Translate("F0306820",
                                             "Maps will be transferred to the Palm the\r\nnext time HotSync "
                                             "is executed.")
                                       .replace("\r\n", "\n")));
    AddHelpButton(*this, ExportHelp);
}

void TPalmExportMapDlg::showEvent(QShowEvent* event) {
    // Done on showing, not in the constructor, because the caller can set `MapName` only once the
    // dialog exists.
    nameEdit_->setText(MakeUniqueMapName(MapName, takenNames_));
    TDialog::showEvent(event);
}

// Blanks around the name do not count, so an entry of blanks alone is refused. `MapName` is
// written last: a refused or cancelled entry leaves it as it was.
void TPalmExportMapDlg::Apply() {
    const QString name = nameEdit_->text().trimmed();
    if (name.isEmpty()) throw ECorvane(Translate("Palm.NoMapName", "Please give the map a name."));
    // A map of that name, active, archived or deleted, would lose its picture to the new one.
    if (takenNames_.contains(name, Qt::CaseInsensitive) &&
        ShowMessageBox(name + ": " + Translate("F0308250", "Map name already exists.\r\n\r\nReplace?"),
                       MessageKind::Warning, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        throw ECancelled();
    }
    // The map replaced keeps its own name, as its file does.
    const auto taken = std::ranges::find_if(
        takenNames_, [&](const QString& other) { return other.compare(name, Qt::CaseInsensitive) == 0; });
    // With "Alps" taken, an agreed entry of "ALPS" gives "Alps"; a name not in use is taken as
    // typed.
    MapName = taken != takenNames_.end() ? *taken : name;
}
