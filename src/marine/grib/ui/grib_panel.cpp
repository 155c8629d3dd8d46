/*
 * Runs the weather panel: it opens a GRIB file, lists its fields, plays its forecasts and shows
 * the readings at the cursor. Weather enters through ShowWeather, which hands it to the layer,
 * fills the two field boxes and calls FieldChosen to give the player its times. From then on the
 * player leads: its change signal brings ShowStep, which sets the layer's time and refreshes the
 * labels. The layer holds the weather and the chosen fields, and the panel reads them back from
 * there. Closing is the same path with empty weather.
 */
#include "marine/grib/ui/grib_panel.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

#include "core/time/local_time.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/dialog.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/ui/prompts.h"
#include "gps/ui/controls.h"
#include "marine/grib/grib_settings.h"
#include "marine/grib/ui/forecast_strip.h"
#include "marine/grib/ui/grib_options.h"
#include "platform/format.h"
#include "platform/launch.h"

namespace {

constexpr int HelpContext = 3130;
constexpr QSize ToolIconSize{18, 18};

const TSetting<QString> GribFolder{"Files", "Folder", {}, GribSettings};

// Fills a box with the fields that pass fits and selects the chosen one. The type is kept as item
// data, while the entry for no field has none, which is how ChosenField tells them apart. Weather
// without features leaves the box empty and disabled.
void ListFields(QComboBox& box, const TCvnGRIB& weather, bool (*fits)(WeatherType), std::optional<WeatherType> chosen) {
    // Clearing and filling would otherwise report index changes and set the layer's field from a
    // half-filled list. ShowWeather calls FieldChosen itself once both boxes are done.
    const QSignalBlocker quiet(box);
    box.clear();
    box.setEnabled(!weather.Features().empty());
    if (box.isEnabled()) box.addItem(Translate("Grib00190", "None"));
    for (const TCvnGRIBFeature& field : weather.Features()) {
        if (!fits(field.Type)) continue;
        box.addItem(GribFeatureName(field.Type) + ' ' + GribFeatureUnit(field.Type), static_cast<int>(field.Type));
        // An empty chosen equals no type, so the first entry, which stands for no field, stays
        // selected.
        if (field.Type == chosen) box.setCurrentIndex(box.count() - 1);
    }
}

std::optional<WeatherType> ChosenField(const QComboBox& box) {
    // Also covers an empty box, whose current data is invalid.
    if (!box.currentData().isValid()) return std::nullopt;
    return static_cast<WeatherType>(box.currentData().toInt());
}

QString StepText(TDateTime utc) {
    const QDateTime time = ToQDateTime(utc);
    // Universal time as it is, in the user's formats.
    return QLocale().toString(time.date(), QLocale::ShortFormat) + ' ' + LongTimeText(time.time()) + ' ' +
           Translate("G03420", "UTC");
}

/// What of a file that opened could not be read; empty for a whole file.
QString DamageText(const TCvnGRIB& weather, const QString& path) {
    QStringList lines;
    if (const std::optional<TGribCut>& cut = weather.Cut()) {
        lines << Format(Translate("Grib.CutShort",
                                  "%s ends in the middle of a message: the weather before it is shown, and the "
                                  "forecasts after it are missing."),
                        path);
        // The cut message may have no known parameter, or one that is no kind of weather listed
        // here. Then only the general line about the cut is given.
        const std::optional<WeatherType> type = cut->Parameter ? FindGribDataType(*cut->Parameter) : std::nullopt;
        if (type) {
            lines << Format(Translate("Grib.CutRecord", "The first that could not be read: %s for %s."),
                            GribFeatureName(*type), StepText(cut->ValidTime));
        }
    }
    for (const WeatherType flow : weather.HalfFlows()) {
        lines << Format(Translate("Grib.HalfFlow", "%s cannot be shown: one of its two components is missing."),
                        GribFeatureName(flow));
    }
    return lines.join("\n\n");
}

}  // namespace

TGribInfoFrame::TGribInfoFrame(TCvnGribData& layer, QWidget* parent)
    : QWidget(parent),
      layer_(layer),
      time_(Make<QLabel>(this, "TimeLabel")),
      contourField_(Make<QComboBox>(this, "ContourFieldBox")),
      barbField_(Make<QComboBox>(this, "BarbFieldBox")),
      names_(Make<QLabel>(this, "NamesLabel")),
      values_(Make<QLabel>(this, "ValuesLabel")),
      extra_(Make<QLabel>(this, "LabelExt")),
      options_(Make<TGribOptions>(this, "GribOptions", layer)) {
    setObjectName("GribInfoFrame");
    values_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The width of the text no longer counts in the layout, so long readings do not push the panel
    // wider. The stretch below gives this label the rest of the row.
    values_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* readings = RowOf({names_, values_});
    readings->setStretch(1, 1);

    auto* form = new QFormLayout(this);
    form->addRow(MakeCommandBar());
    form->addRow(Translate("Grib00090", "Contours:"), contourField_);
    form->addRow(Translate("Grib00100", "Barbs:"), barbField_);
    form->addRow(Translate("Grib00080", "Time:"), time_);
    form->addRow(Make<TForecastStrip>(this, "FramesPanel", player_));
    form->addRow(MakePlayerBar());
    form->addRow(readings);
    form->addRow(extra_);
    options_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    form->addRow(options_);

    connect(&player_, &TForecastPlayer::OnChange, this, &TGribInfoFrame::ShowStep);
    // The choice goes to the layer first, and the field is then read back from it, so the player
    // and the labels follow what the layer really shows.
    connect(contourField_, &QComboBox::currentIndexChanged, this, [this] {
        layer_.SetContourField(ChosenField(*contourField_));
        FieldChosen(layer_.ContourField());
    });
    connect(barbField_, &QComboBox::currentIndexChanged, this, [this] {
        layer_.SetBarbField(ChosenField(*barbField_));
        FieldChosen(layer_.BarbField());
    });
    // Comes last because it uses the boxes, the labels and the options, and because the caption
    // signal it emits must already reach the Close action.
    ShowWeather({}, {});
}

QToolBar* TGribInfoFrame::MakeCommandBar() {
    auto* bar = Make<QToolBar>(this, "GribCommandBar");
    bar->setIconSize(ToolIconSize);
    const auto add = [this, bar](const QString& name, const QString& caption, const QIcon& icon,
                                 std::function<void()> run) {
        bar->addAction(MakeAction(this, name, caption, icon, std::move(run)));
        // The action just added is the last on the bar.
        return bar->actions().back();
    };
    add("OpenGribButton", Translate("Grib00030", "Open GRIB File..."), ToolIcon("folder-open"),
        [this] { ChooseGribFile(); });
    QAction* close = add("CloseGribButton", Translate("Grib00040", "Close"), ToolIcon("x"), [this] { CloseGrib(); });
    // The caption changes whenever weather is shown or cleared, so this signal also serves to keep
    // the Close action up to date.
    connect(this, &TGribInfoFrame::OnGribCaptionChange, close, [this, close] { close->setEnabled(IsOpen()); });
    add("EMailButton", Translate("Grib00050", "Retrieve Weather Data via E-Mail"), ToolIcon("mail"),
        [this] { emit OnGribRequest(); });
    add("InternetButton", Translate("Grib00060", "Internet Resources"), ToolIcon("globe"), [this] { ShowResources(); });
    QAction* options = add("OptionsButton", Translate("Grib00065", "Display Options"), ToolIcon("sliders-horizontal"),
                           [this] { options_->setVisible(options_->isHidden()); });
    options->setCheckable(true);
    // The options start out shown, so the action starts checked; from then on each click turns
    // both over together.
    options->setChecked(true);
    auto* spacer = Make<QWidget>(bar, "Spacer");
    // The empty widget takes up the spare width and so pushes the help button to the far end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    add("GribHelpButton", Translate("Grib00070", "Help"), ToolIcon("circle-help"), [] { ShowHelp(HelpContext); });
    SetHelpContext(*this, HelpContext);
    return bar;
}

QToolBar* TGribInfoFrame::MakePlayerBar() {
    using enum PlayState;
    using TCondition = std::function<bool()>;
    auto* bar = Make<QToolBar>(this, "GribPlayerBar");
    bar->setIconSize(ToolIconSize);
    const auto add = [this, bar](const QString& name, const QString& caption, const QIcon& icon,
                                 std::function<void()> run, const TCondition& enabled, const TCondition& down = {}) {
        QAction* action = MakeAction(this, name, caption, icon, std::move(run));
        // Only a button with a down condition can stay pressed. The others pass an empty function,
        // which must not be called, hence the test of down before its call below.
        action->setCheckable(down != nullptr);
        bar->addAction(action);
        // The conditions are captured by copy, since the parameters are gone once add returns.
        // Each change of the player then sets the state of every button on this bar, so no handler
        // has to do that for another button.
        connect(&player_, &TForecastPlayer::OnChange, action, [=] {
            action->setEnabled(enabled());
            action->setChecked(down && down());
        });
    };
    const auto is = [this](PlayState state) { return [this, state] { return player_.State() == state; }; };
    const auto hasSteps = [this] { return player_.Count() > 1; };
    // Stepping by hand is barred while playing. The index tests also keep the buttons below within
    // the steps: Previous asks for Index() - 1 only when the index is above 0, and canGoOn does
    // the same for Next at the last step.
    const auto canGoBack = [this] { return player_.State() != Playing && player_.Index() > 0; };
    const auto canGoOn = [this] { return player_.State() != Playing && player_.Index() < player_.Count() - 1; };

    add(
        "StopButton", Translate("Grib00110", "Stop"), ToolIcon("square"), [this] { player_.Stop(); }, hasSteps,
        is(Stopped));
    add(
        "PlayButton", Translate("Grib00120", "Play"), ToolIcon("play"), [this] { player_.Play(); }, hasSteps,
        is(Playing));
    add(
        "PauseButton", Translate("Grib00130", "Pause"), ToolIcon("pause"), [this] { player_.Pause(); },
        std::not_fn(is(Stopped)), is(Paused));
    add(
        "FirstButton", Translate("Grib00140", "First Frame"), ToolIcon("chevron-first"),
        [this] { player_.ShowFrame(0); }, canGoBack);
    add(
        "PreviousButton", Translate("Grib00150", "Previous Frame"), ToolIcon("chevron-left"),
        [this] { player_.ShowFrame(player_.Index() - 1); }, canGoBack);
    add(
        "NextButton", Translate("Grib00160", "Next Frame"), ToolIcon("chevron-right"),
        [this] { player_.ShowFrame(player_.Index() + 1); }, canGoOn);
    add(
        "LastButton", Translate("Grib00170", "Last Frame"), ToolIcon("chevron-last"),
        [this] { player_.ShowFrame(player_.Count() - 1); }, canGoOn);
    add(
        "LoopButton", Translate("Grib00180", "Loop"), ToolIcon("repeat"), [this] { player_.Loop = !player_.Loop; },
        hasSteps, [this] { return player_.Loop; });
    // A tool bar that is too narrow folds its last buttons into a menu, so the full width is made
    // the minimum. It has to be measured after all the buttons are in.
    bar->setMinimumWidth(bar->sizeHint().width());
    return bar;
}

void TGribInfoFrame::ChooseGribFile() {
    const auto file = ChooseFileToOpen(window(), {Translate("Grib00250", "Open GRIB Weather File"),
                                                  {Translate("Grib.Files", "GRIB Files") + " (*.grb *.grib)",
                                                   Translate("Links.AllFiles", "All Files") + " (*)"},
                                                  GribFolder.Get()});
    if (!file) return;
    // The folder is stored before the file is opened, so it is remembered even when opening
    // throws.
    GribFolder.Set(QFileInfo(file->Path).path());
    OpenGribFile(file->Path);
}

void TGribInfoFrame::OpenGribFile(const QString& path) {
    const THourglass hourglass;
    // The former weather goes first. If loading throws, or the file has nothing to show, the panel
    // is left empty instead of showing old weather.
    ShowWeather({}, {});
    TCvnGRIB weather = TCvnGRIB::LoadFromFile(path);
    if (weather.Features().empty()) {
        throw EBadData(Format(Translate("Grib.NoWeather", "%s holds no weather that can be shown."), path));
    }
    // Worked out here because the next line moves the weather away.
    const QString damage = DamageText(weather, path);
    ShowWeather(std::move(weather), QFileInfo(path).fileName());
    emit OnGribOpen();
    // The warning waits until the weather is on display and listeners know of it, since its text
    // speaks of weather that is already shown.
    if (!damage.isEmpty()) ShowWarningBox(damage);
}

void TGribInfoFrame::CloseGrib() {
    // The weather is cleared before the signal, so listeners find the panel already empty.
    ShowWeather({}, {});
    emit OnGribClose();
}

QString TGribInfoFrame::GetCaption() const {
    return IsOpen() ? Translate("Grib00020", "Weather -") + "  " + fileName_ : Translate("Grib00010", "Weather - Grib");
}

void TGribInfoFrame::ShowWeather(TCvnGRIB weather, const QString& fileName) {
    fileName_ = fileName;
    // The old steps go before the new weather comes, so a step of the former file is not applied
    // to it. With no steps, ShowStep only clears the time label and leaves the layer alone.
    player_.SetSteps({});
    layer_.SetWeather(std::move(weather));
    // Read from the layer after SetWeather, so that the lists and the selected entries belong to
    // the new weather.
    ListFields(*contourField_, layer_.Weather(), HasContours, layer_.ContourField());
    ListFields(*barbField_, layer_.Weather(), HasBarbs, layer_.BarbField());
    // The times come from the contour field if there is one, else from the barb field. With
    // neither, the player keeps the empty list set above.
    FieldChosen(layer_.ContourField() ? layer_.ContourField() : layer_.BarbField());
    emit OnGribCaptionChange();
}

void TGribInfoFrame::FieldChosen(std::optional<WeatherType> type) {
    // The type must be one that the layer's weather holds, since the result of FindFeature is used
    // without a null test. Without a type the player keeps its steps, so taking the contours away
    // leaves the time line of the barbs in place.
    if (type) player_.SetSteps(layer_.Weather().FindFeature(*type)->ValidTimes());
    // The contour spacing shown among the options belongs to the contour field, which may just
    // have changed.
    options_->LoadControls();
    UpdateValueLabels(cursor_);
}

void TGribInfoFrame::ShowStep() {
    if (player_.Count() == 0) return time_->clear();
    // The layer gets the time before the labels are refreshed, because GetInfoText reads the
    // weather at the layer's time.
    layer_.SetTime(player_.Steps()[player_.Index()]);
    time_->setText(StepText(layer_.Time()));
    UpdateValueLabels(cursor_);
}

void TGribInfoFrame::UpdateValueLabels(const TLatLong& position) {
    // Kept so that ShowStep and FieldChosen can refresh the readings at the same place while the
    // cursor rests.
    cursor_ = position;
    const TWeatherInfo info = layer_.GetInfoText(position);
    QStringList names;
    QStringList values;
    // Names and values go into two labels, one line for each reading in the same order, so that
    // each name stands beside its value.
    for (const auto& [name, value] : info.Readings) {
        names << name;
        values << value;
    }
    names_->setText(names.join('\n'));
    values_->setText(values.join('\n'));
    // A line each, never broken inside, so that a unit stays with its value and never reads as the start of the next
    // field.
    const QString others = info.Others.isEmpty() ? info.Extra : info.Others.join('\n');
    extra_->setText(QString(others).replace(' ', QChar::Nbsp));
}

void TGribInfoFrame::ShowResources() {
    // Only a page that is no web address is asked for again: a browser that cannot start is said so.
    for (;;) {
        // fromUserInput adds a scheme to a bare host name. The test below then turns away a blank
        // entry, one without a host, and schemes other than http and https, such as a local file.
        const QUrl page = QUrl::fromUserInput(GribResourcesAddress.Get());
        if (page.isValid() && !page.host().isEmpty() && (page.scheme() == "http" || page.scheme() == "https")) {
            if (!OpenAddress(page)) {
                ShowWarningBox(Format(Translate("Grib.NoBrowser", "The web browser could not be started to show %s."),
                                      page.toDisplayString()));
            }
            return;
        }
        const auto answer =
            AskForText(window(), Translate("Grib00060", "Internet Resources"),
                       Translate("Grib.WebAddress", "Web page of your weather service:"), GribResourcesAddress.Get());
        // Cancelling leaves the stored address as it was.
        if (!answer) return;
        // Stored before it is checked: the next round reads it back, opens it if it passes, and
        // otherwise offers it in the prompt to be corrected.
        GribResourcesAddress.Set(answer->trimmed());
    }
}
