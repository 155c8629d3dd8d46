/*
 * Builds and runs the settings dialog of the online maps, and the notice that offers to connect to
 * the map server. The slider and the size field stand for one value, a position in tens of
 * megabytes, kept in the slider's "position" property. SliderMoved and SizeEdited each store that
 * position and bring the other control into line, while updating_ keeps a change made by the code
 * from being taken for the user's. Apply turns the position into bytes and sets a bit for what
 * differs from the settings the dialog opened on; ExecuteSetupDialog hands both to its caller
 * after an OK.
 */
#include "online/maps/ui/marrowby_setup_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "online/maps/marrowby_reader.h"

namespace {

constexpr int MinimumMegabytes = 200;
constexpr int MaximumMegabytes = 2000;
// One slider position in bytes: position 20 stands for 200 MB, or 209,715,200 bytes.
constexpr std::int64_t BytesPerStep = 10 * 1'048'576;
/// The guide's section on the online maps and the exchange service.
constexpr int OnlineMapsHelp = 7000;

}  // namespace

TMarrowbySetupDialog::TMarrowbySetupDialog(QWidget* parent, const TMarrowbySettings& settings)
    : TDialog(parent, "MarrowbySetupDialog", Translate("MARROWBY_00200", "Marrowby Settings"),
              QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help),
      original_(settings),
      result_(settings) {
    connect(Buttons(), &QDialogButtonBox::helpRequested, this, [] { ShowHelp(OnlineMapsHelp); });
    QFormLayout* general = AddForm(Translate("MARROWBY_00202", "General"));
    showMaps_ = Make<QCheckBox>(this, "ShowMarrowbyCheckBox",
                                Translate("OnlineMaps.ShowWhenAvailable", "Show Marrowby Maps When Available"));
    // This choice is no part of TMarrowbySettings; it is read from its own stored value here and
    // written back in Apply.
    showMaps_->setChecked(GetMarrowbyAutoload());
    rubberSheet_ = Make<QCheckBox>(this, "RubberSheetCheckBox", Translate("MARROWBY_00205", "Rubber Sheet UTM Zones"));
    rubberSheet_->setChecked(settings.RubberSheet);
    offline_ = Make<QCheckBox>(this, "CacheOnlyCheckBox", Translate("MARROWBY_00206", "Use Off Line"));
    offline_->setChecked(settings.Offline);
    general->addRow(showMaps_);
    general->addRow(rubberSheet_);
    general->addRow(offline_);

    QFormLayout* cache = AddForm(Translate("MARROWBY_00203", "Cache"));
    auto* sizeRow = new QHBoxLayout;
    cacheSize_ = Make<QLineEdit>(this, "CacheSizeEdit");
    // Digits only; "." is let through as the original allows it, and refused when the size is read.
    cacheSize_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]{0,5}"), cacheSize_));
    sizeRow->addWidget(cacheSize_);
    sizeRow->addWidget(Make<QLabel>(this, "LabelMB", "MB"));
    cache->addRow(Make<QLabel>(this, "CacheSizeLabel", Translate("MARROWBY_00207", "Max Cache Size: ")), sizeRow);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(Make<QLabel>(this, "LabelMinMB", QString::number(MinimumMegabytes) + " MB"));
    cacheSlider_ = Make<QSlider>(this, "CacheTrackBar", Qt::Horizontal);
    // The range is in tens of megabytes, so 20 to 200; whatever is set outside it the slider
    // clamps.
    cacheSlider_->setRange(MinimumMegabytes / 10, MaximumMegabytes / 10);
    sliderRow->addWidget(cacheSlider_, 1);
    sliderRow->addWidget(Make<QLabel>(this, "LabelMaxMB", QString::number(MaximumMegabytes) + " MB"));
    cache->addRow(sliderRow);
    // Clearing takes effect at once and is not undone by Cancel. An open shared cache clears
    // itself; without one the file on disk is removed, and a file that does not exist is no error.
    cache->addRow(MakeButton(this, "ClearCacheButton", Translate("MARROWBY_00204", "Clear Cache"), [] {
        if (TMarrowbyCache* shared = SharedTileCache()) return shared->Clear();
        // A cache that stays behind must not pass for an empty one.
        QFile file(MarrowbyCacheFolder() + "/Marrowby.cache");
        if (file.exists() && !file.remove()) {
            ShowErrorBox(Translate("OnlineMaps.CacheFailed", "The online map cache %1 could not be %2: %3")
                             .arg(QDir::toNativeSeparators(file.fileName()),
                                  Translate("OnlineMaps.CacheDeleted", "deleted"), file.errorString()));
        }
    }));

    const std::int64_t megabytes = settings.CacheSize / 1'048'576;
    // A limit of 255 MB gives position 25, since the division drops the remainder. Anything under
    // 52,428,800 bytes (50 MB) is shown as position 5.
    const int position = settings.CacheSize >= 52'428'800 ? int(megabytes / 10) : 5;
    connect(cacheSlider_, &QSlider::valueChanged, this, &TMarrowbySetupDialog::SliderMoved);
    connect(cacheSize_, &QLineEdit::textEdited, this, &TMarrowbySetupDialog::SizeEdited);
    // The slider's range starts at 200 MB; a smaller stored limit keeps its own position until the user moves it.
    updating_ = true;
    cacheSlider_->setValue(position);
    updating_ = false;
    // Stored apart from the slider's value: for a limit of 50 MB the slider clamps 5 to 20, while
    // the property keeps 5 and the field shows 50.
    cacheSlider_->setProperty("position", position);
    cacheSize_->setText(QString::number(position * 10));
}

// Reads the property rather than the slider's value, which cannot go below 20.
int TMarrowbySetupDialog::CachePosition() const {
    return cacheSlider_->property("position").toInt();
}

void TMarrowbySetupDialog::SliderMoved(int position) {
    if (updating_) return;
    position = std::max(position, 5);
    cacheSlider_->setProperty("position", position);
    updating_ = true;
    cacheSize_->setText(QString::number(position * 10));
    updating_ = false;
}

// Brings a typed size towards the range and moves the slider to it. Text that is not a whole
// number, such as "2.5", leaves the last position in force until Apply refuses it. The setText
// calls do not lead back here, because textEdited is emitted for the user's edits alone.
void TMarrowbySetupDialog::SizeEdited(const QString& text) {
    if (updating_) return;
    bool whole = false;
    int number = text.toInt(&whole);
    if (!whole && !text.isEmpty()) return;
    QString shown = text;
    // An empty field or a zero becomes 200 with its last digit selected, so that the next key
    // replaces that digit.
    if (text.isEmpty() || number == 0) {
        number = MinimumMegabytes;
        shown = QString::number(number);
        cacheSize_->setText(shown);
        cacheSize_->setSelection(int(shown.size()) - 1, 1);
    } else if (number < MinimumMegabytes) {
        // A number below the range is multiplied by ten once: 25 becomes 250, position 25.
        number *= 10;
        shown = QString::number(number);
        cacheSize_->setText(shown);
        cacheSize_->setSelection(int(shown.size()) - 2, 1);
    } else if (number > MaximumMegabytes) {
        // A pasted number may need more than one digit taken off to come into the range.
        while (number > MaximumMegabytes) number /= 10;
        // For example, a pasted 25000 is cut to 2500 and then to 250.
        shown = QString::number(number);
        cacheSize_->setText(shown);
        cacheSize_->setCursorPosition(int(shown.size()) - 1);
    }
    // Without the flag, setValue would call SliderMoved, which would overwrite the text being
    // typed with a multiple of ten: 255 would turn into 250.
    updating_ = true;
    cacheSlider_->setValue(number / 10);
    updating_ = false;
    // Written after setValue and from the number itself, so that the slider's clamping does not
    // reach it. The last digit is dropped: 255 is kept as 25, which Apply stores as 250 MB.
    cacheSlider_->setProperty("position", number / 10);
}

// Throws before anything is written, so a refused size leaves the result, the change bits and the
// stored autoload choice as they were.
void TMarrowbySetupDialog::Apply() {
    bool whole = false;
    cacheSize_->text().toInt(&whole);
    if (!whole)
        throw ECorvane(Translate("OnlineMaps.WholeMegabytes", "The cache size must be a whole number of megabytes."));
    result_.CacheSize = CachePosition() * BytesPerStep;
    result_.RubberSheet = rubberSheet_->isChecked();
    result_.Offline = offline_->isChecked();
    // The bits add up: a new cache size together with a new offline mode gives 2 | 8 = 10. The
    // size is compared in bytes, so a stored limit that is no multiple of 10 MB counts as changed
    // after an OK.
    changes_ = (result_.CacheSize != original_.CacheSize ? SetupChangedCacheSize : 0) |
               (result_.RubberSheet != original_.RubberSheet ? SetupChangedRubberSheet : 0) |
               (result_.Offline != original_.Offline ? SetupChangedOffline : 0);
    // Stored directly and without a change bit, so the caller does not learn of it from Changes().
    SetMarrowbyAutoload(showMaps_->isChecked());
}

TSetupChanges ExecuteSetupDialog(QWidget* parent, TMarrowbySettings& settings) {
    TMarrowbySetupDialog dialog(parent, settings);
    // A cancelled dialog leaves `settings` untouched. The 0 returned here is also what an OK gives
    // when none of the three compared settings changed.
    if (!dialog.Execute()) return 0;
    settings = dialog.Result();
    return dialog.Changes();
}

bool ExecuteAvailableDialog(QWidget* parent, const QString& mapName) {
    if (!MarrowbyNoticeWanted()) return false;
    TDialog dialog(parent, "MarrowbyAvailableDialog",
                   Translate("OnlineMaps.AvailableTitle", "Marrowby Maps Available"));
    auto* title =
        Make<QLabel>(&dialog, "MapsAvailableLabel",
                     mapName.isEmpty() ? Translate("OnlineMaps.AvailableHeading", "Online Topo Maps Available")
                                       : Translate("OnlineMaps.AvailableMap", "Online Map Available: ") + mapName);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* question = Make<QLabel>(
        &dialog, "MapsAvailableQuestion",
        Translate("OnlineMaps.AvailableText", "Marrowby Online topo maps are available for this area.") + "\n\n" +
            Translate("OnlineMaps.AvailableQuestion",
                      "Do you want to connect to the Marrowby map server to see available maps?"));
    question->setWordWrap(true);
    auto* notAgain = Make<QCheckBox>(&dialog, "NotAgainCheckBox",
                                     Translate("OnlineMaps.NotAgain", "Do not show this dialog in the future."));
    dialog.Body()->addWidget(title);
    dialog.Body()->addWidget(question);
    dialog.Body()->addWidget(notAgain);
    const bool accepted = dialog.Execute();
    // The tick counts whichever way the dialog was closed, so declining with the box ticked also
    // ends the notice.
    if (notAgain->isChecked()) SetMarrowbyNoticeWanted(false);
    return accepted;
}
