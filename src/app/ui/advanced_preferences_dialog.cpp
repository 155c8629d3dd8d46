/*
 * Builds the advanced preferences as groups of controls and stores what they hold when the user
 * accepts them. The constructor picks the groups by the edition's profile; each group loads its
 * controls from the settings, and one that needs more than a control bound to a setting registers
 * its own storing step with OnOk. The two datums are edited in members and reach the settings only
 * through such steps. The buttons for the time zone and the disabled charts act at once instead,
 * whatever becomes of the dialog.
 */
#include "app/ui/advanced_preferences_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "charts/engine/cell_opening.h"
#include "core/crypto/scramble.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "geodesy/text/display_grid.h"
#include "geodesy/ui/datum_dialog.h"
#include "gps/gps_settings.h"
#include "libraries/waypoints/waypoint_numbering.h"
#include "mapview/display_settings.h"
#include "platform/component_library.h"
#include "platform/format.h"
#include "platform/launch.h"
#include "raster/bsb/chart_records.h"

namespace {

const TSetting<bool> ShowWarning{"Notification", "AdvancedPrefs", true, CommonSettings};
/// The datum of the South African street maps, as they store it themselves: `TDatum::SaveToString` in scrambled hex.
const TSetting<QString> SouthAfricanStreetsDatum{"SouthAfrica", "Datum", {}};
/// The street-map component without which there are no South African street maps.
constexpr char SouthAfricanStreetsComponent[] = "SMAP";

// Each choice stands for a pair of settings, precision and spacing: 5 without spaces, 5 with
// spaces, and 4 with spaces.
enum class MgrsForm { Compact, Spaced, Coarse };

/// Device pixels each way; four digits.
constexpr int LargestVectorBuffer = 9999;

// Stands before the preferences, which open only when its Execute returns true.
class TAdvancedWarningDlg : public TDialog {
public:
    explicit TAdvancedWarningDlg(QWidget* parent)
        : TDialog(parent, "AdvancedWarningDlg", Translate("G04020", "Warning!")),
          silence_(Make<QCheckBox>(this, "SilenceCheckBox",
                                   Translate("G04040", "Do not display this warning in the future"))) {
        auto* warning = Make<QLabel>(
            this, "WarningLabel",
            Translate("G04030",
                      "WARNING:\n\nThe Advanced preferences include settings that may affect the validity of "
                      "navigation and other information.\n\n") +
                Translate("G04031",
                          "You are Strongly advised not to modify any options without a complete understanding of "
                          "their function."));
        warning->setWordWrap(true);
        Body()->addWidget(warning);
        Body()->addWidget(silence_);
        QApplication::beep();
    }

protected:
    // The box asks for silence and the setting for the warning, hence the negation: a checked box
    // stores false.
    void Apply() override { ShowWarning.Set(!silence_->isChecked()); }

private:
    QCheckBox* silence_;
};

// The offset is that of the present moment, so summer time is in it. The sign is given as a word,
// since a QTime cannot be negative: 7200 seconds give "02:00 East", and -12600 give "03:30 West".
QString TimeZoneText() {
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    return QTime(0, 0).addSecs(std::abs(offset)).toString("hh:mm ") +
           (offset > 0 ? Translate("G00030", "East") : Translate("G00040", "West"));
}

void OpenTimeZoneSettings() {
    if (!StartTimeZoneSettings())
        ShowInformationBox(Translate("Preferences.NoZonePanel", "Change the time zone in your desktop's settings."));
}

void ResetDisabledEncCharts() {
    // Counted before the key is deleted, as the message tells how many entries there were.
    const int count = EncErrorFilesKey().ValueNames().size();
    EncErrorFilesKey().DeleteKey();
    ShowInformationBox(count == 0   ? Translate("G10130", "No disabled ENC Charts were found.")
                       : count == 1 ? Translate("G10140", "One disabled ENC Chart was found.")
                                    : Format(Translate("G10150", "%d disabled ENC Charts were found."), count));
}

void AddValueWithButton(QFormLayout& form, QLabel* value, QPushButton* button) {
    auto* row = new QHBoxLayout;
    form.addRow(row);
    row->addWidget(value, 1);
    row->addWidget(button);
}

}  // namespace

TAdvancedPrefsDlg::TAdvancedPrefsDlg(QWidget* parent)
    : TSettingsDialog(parent, "AdvancedPrefsDlg", Translate("G03310", "Advanced Preferences"), 1340),
      gpsDatum_(GetGpsDatum()) {
    // A simple edition gets only the GPS datum and the sentences. The other groups are not built,
    // so they register no storing steps and their settings stay as they are.
    const bool simple = GetAppProfile().SimpleAdvancedPrefs;
    if (!simple) AddTimeZone(AddGroup(Column::Left, Translate("G03320", "Time Zone")));
    AddGpsDatum(AddGroup(Column::Left, Translate("G03360", "GPS Datum")));
    AddSentences(AddGroup(Column::Left, Translate("G03365", "NMEA Sentences")));
    if (simple) return;
    AddVectorBuffer(AddGroup(Column::Left, Translate("G03351", "GMF Vector Maps")));
    if (GetAppProfile().ShowEncSupport) AddEncReset(AddGroup(Column::Left, Translate("G10100", "Disabled ENC Charts")));
    AddMapLibrary(AddGroup(Column::Right, Translate("G03366", "Map Library")));
    AddFormats();
    AddGroup(Column::Right, Translate("G10050", "Max Raster Map Zoom Out"))
        .addRow(Translate("G10060", "Default 6%"),
                MakeSpin("SpinEditZoomOut", MaxRasterZoomOut, 1, 100, Translate("G10070", "%")));
    // Without this group streetDatum_ is neither loaded nor stored.
    if (GetAppProfile().ShowSouthAfricaStreets && TComponentLibrary::IsAvailable(SouthAfricanStreetsComponent)) {
        AddStreetMapDatum(AddGroup(Column::Right, Translate("Advanced.StreetsDatum", "South Africa Streets Datum")));
    }
}

// With the warning switched off the preferences open directly; otherwise a refused warning returns
// false without showing them. The base class must be named in the last call, or this method would
// call itself.
bool TAdvancedPrefsDlg::Execute() {
    return (!ShowWarning.Get() || TAdvancedWarningDlg(parentWidget()).Execute()) && TDialog::Execute();
}

void TAdvancedPrefsDlg::AddTimeZone(QFormLayout& form) {
    auto* zone = Make<QLabel>(this, "TZLabel", TimeZoneText());
    AddValueWithButton(form, zone,
                       MakeButton(this, "ChangeTZButton", Translate("G00150", "Change..."), OpenTimeZoneSettings));
    // Read again every second, so that a zone changed in the desktop's settings shows while the
    // dialog is open. The timer is a member, and so is destroyed before the base class deletes the
    // label that its callback points to.
    zoneTimer_.emplace([zone] { zone->setText(TimeZoneText()); }).Start(std::chrono::seconds(1));
}

void TAdvancedPrefsDlg::AddGpsDatum(QFormLayout& form) {
    auto* name = Make<QLabel>(this, "GPSDatumLabel", gpsDatum_.GetName());
    const auto change = [this, name] {
        // A null result leaves the datum as it was. A chosen one is copied into the member and
        // goes no further until the dialog is accepted.
        if (const TDatum* chosen = ChooseDatum(this, &gpsDatum_)) gpsDatum_ = *chosen;
        name->setText(gpsDatum_.GetName());
    };
    AddValueWithButton(form, name, MakeButton(this, "DatumChangeButton", Translate("G00150", "Change..."), change));
    OnOk([this] { SetGpsDatum(gpsDatum_); });
}

void TAdvancedPrefsDlg::AddSentences(QFormLayout& form) {
    // In the order of their bits.
    const QStringList names = {"RMC", "GGA", "GSV", "GSA", "RMB", "VTG", "GLL", "DBT", "DPT"};
    auto* grid = new QGridLayout;
    form.addRow(grid);
    QList<QCheckBox*> boxes;
    // A box's place in the list is its bit in the stored mask, so reordering the names would
    // change the meaning of masks already stored. It also gives the place in rows of three: DBT,
    // bit 7, is in row 2, column 1, counted from 0.
    for (int bit = 0; bit < names.size(); ++bit) {
        boxes << Make<QCheckBox>(this, names[bit] + "CheckBox", "$GP" + names[bit]);
        // The shift binds more tightly than the `&`. A mask of 5 has bits 0 and 2, and checks RMC
        // and GSV.
        boxes.back()->setChecked(GpsSentenceMask.Get() >> bit & 1);
        grid->addWidget(boxes.back(), bit / 3, bit % 3);
    }
    // The handlers below listen to clicked, which setChecked does not emit, so that clearing one
    // box does not set off the handler of the other.
    QCheckBox* dbt = boxes[names.indexOf("DBT")];
    QCheckBox* dpt = boxes[names.indexOf("DPT")];
    // The two depth sentences exclude each other; unchecking one leaves the other as it is.
    connect(dbt, &QCheckBox::clicked, dpt, [dpt](bool checked) {
        if (checked) dpt->setChecked(false);
    });
    connect(dpt, &QCheckBox::clicked, dbt, [dbt](bool checked) {
        if (checked) dbt->setChecked(false);
    });
    OnOk([boxes] {
        int mask = 0;
        // The mask is built afresh from the boxes: RMC and DPT alone give 1 + 256 = 257. A bit
        // that has no box here is stored as 0.
        for (int bit = 0; bit < boxes.size(); ++bit) mask |= boxes[bit]->isChecked() << bit;
        GpsSentenceMask.Set(mask);
    });
}

void TAdvancedPrefsDlg::AddVectorBuffer(QFormLayout& form) {
    // Out of sight, as the dialog has always kept it: it shows the stored switch and writes it only when it changes.
    auto* large = Make<QCheckBox>(this, "GmfBufCheckBox", Translate("G03352", "Use Large Buffer"));
    large->setChecked(GmfBufferFactor() > 1);
    large->hide();
    form.addRow(large);
    OnOk([large] {
        if (large->isChecked() != (GmfBufferFactor() > 1)) GmfLargeBuffer.Set(large->isChecked());
    });
    // Only reads the setting; storing is left to the step below, which must treat width and height
    // as a pair.
    const auto addSpin = [&](const QString& name, const QString& caption, const TSetting<int>& setting) {
        auto* spin = Make<QSpinBox>(this, name);
        spin->setRange(0, LargestVectorBuffer);
        // The spin box clamps what it is given: a stored 12000 shows as 9999. The sizes compared
        // on OK both come from the spin boxes, so accepting the dialog untouched does not write
        // the clamped value back.
        spin->setValue(setting.Get());
        form.addRow(caption, spin);
        return spin;
    };
    QSpinBox* width = addSpin("S57WidthSpinEdit", Translate("G06280", "Width:"), VectorBufferWidth);
    QSpinBox* height = addSpin("S57HeightSpinEdit", Translate("G06290", "Height:"), VectorBufferHeight);
    // Both are stored once either changes, so that a size is never half the user's.
    OnOk([width, height, before = QSize(width->value(), height->value())] {
        if (QSize(width->value(), height->value()) == before) return;
        VectorBufferWidth.Set(width->value());
        VectorBufferHeight.Set(height->value());
    });
}

void TAdvancedPrefsDlg::AddMapLibrary(QFormLayout& form) {
    if (GetAppProfile().HasFeature(Feature::BsbCharts)) {
        form.addRow(
            MakeSwitch("MapTechCheckBox", Translate("G03367", "Use Maptech SDK for BSB Charts"), ChartEngineForBsb));
    }
    form.addRow(Translate("G03314", "Centering Proximity:"),
                MakeSpin("MapCenterSpinEdit", CenterProximity, 0, 100, "%"));
    form.addRow(Translate("G03315", "Autoload Frequency:"),
                MakeSpin("AutoloadFreqSpinEdit", AutoloadFrequency, 0, SecondsPerDay, Translate("G03740", "Sec.")));
}

void TAdvancedPrefsDlg::AddFormats() {
    std::vector<std::pair<QString, int>> numberings;
    // The precision pads the number 1 with zeros, so each choice shows a sample of itself: 2 gives
    // "01" and 6 gives "000001". The number of digits is what is stored.
    for (int digits = 2; digits <= 6; ++digits) numberings.emplace_back(FormatInvariant("%.*d", digits, 1), digits);
    AddGroup(Column::Right, Translate("G03311", "New Waypoints"))
        .addRow(Translate("G03312", "Numbering:"), MakeChoice("WPNumberComboBox", WaypointNumberLength, numberings));

    // Precision is tested first: at 4 the spacing does not matter, as the coarse form is offered
    // only with spaces. Any other precision counts as 5.
    const MgrsForm current = MgrsPrecision.Get() == 4 ? MgrsForm::Coarse
                             : MgrsSpacing.Get()      ? MgrsForm::Spaced
                                                      : MgrsForm::Compact;
    // Writes both settings for each form, so that none is left over from the form before. The
    // precision is the count of digits in each coordinate: the samples below show one position,
    // where 48250 11951 is cut, not rounded, to 4825 1195.
    const auto store = [](MgrsForm form) {
        MgrsPrecision.Set(form == MgrsForm::Coarse ? 4 : 5);
        MgrsSpacing.Set(form != MgrsForm::Compact);
    };
    AddGroup(Column::Right, Translate("G03313", "MGRS Format"))
        .addRow(MakeChoice<MgrsForm>("MGRSComboBox",
                                     {{"31UDQ4825011951", MgrsForm::Compact},
                                      {"31U DQ 48250 11951", MgrsForm::Spaced},
                                      {"31U DQ 4825 1195", MgrsForm::Coarse}},
                                     current, store));
}

void TAdvancedPrefsDlg::AddEncReset(QFormLayout& form) {
    auto* reset = MakeButton(this, "EncResetButton", Translate("G10110", "Reset"), ResetDisabledEncCharts);
    reset->setToolTip(Translate("G10120", "Use the ENC charts again that were disabled after a critical error"));
    form.addRow(reset);
}

void TAdvancedPrefsDlg::AddStreetMapDatum(QFormLayout& form) {
    if (const QString stored = SouthAfricanStreetsDatum.Get(); !stored.isEmpty()) {
        // A stored text that cannot be read is reported, and the dialog is still built.
        ReportErrors([&] { streetDatum_.LoadFromString(HexDecodeScrambled(stored, ScrambleKind::ReverseBits)); });
    }
    auto* name = Make<QLabel>(this, "SADatumLabel", streetDatum_.GetName());
    // Only a datum that the user chose is stored, so that one that could not be read is not lost.
    auto chosen = std::make_shared<bool>(false);
    // Runs after this method has returned, so the flag that it shares with the storing step is on
    // the heap, held by both lambdas.
    auto* change = MakeButton(this, "SADatumButton", Translate("G00150", "Change..."), [this, name, chosen] {
        if (const TDatum* datum = ChooseDatum(this, &streetDatum_)) {
            streetDatum_.Assign(*datum);
            *chosen = true;
        }
        name->setText(streetDatum_.GetName());
    });
    AddValueWithButton(form, name, change);
    OnOk([this, chosen] {
        if (*chosen) {
            // Mirrors the decoding above: both must use the same kind of scrambling, or the datum
            // could not be read again.
            SouthAfricanStreetsDatum.Set(HexEncodeScrambled(streetDatum_.SaveToString(), ScrambleKind::ReverseBits));
        }
    });
}
