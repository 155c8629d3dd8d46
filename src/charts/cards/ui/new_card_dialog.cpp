/*
 * Asks whether to index a new card and whether to copy its charts to the disk. The caller sets
 * ChartPath and then calls ShowSpaceNeeded, which measures card and disk through the space source,
 * sets the check box to suit and runs the dialog. Apply stores the choice in the shared
 * UseHardDiskCache setting.
 */
#include "charts/cards/ui/new_card_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>

#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "core/ui/help_button.h"
#include "mapview/cards/chart_card_folders.h"

namespace {

constexpr int HelpTopic = 9100;

QLabel* AddLabel(TDialog& dialog, const QString& objectName, const QString& text) {
    auto* label = Make<QLabel>(&dialog, objectName, text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    dialog.Body()->addWidget(label);
    return label;
}

}  // namespace

std::optional<TDiskSpace> DiskSpaceOf(const QString& path) {
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady()) return std::nullopt;
    return TDiskSpace{storage.bytesTotal(), storage.bytesFree(), storage.bytesAvailable()};
}

TIndexSelvarinDialog::TIndexSelvarinDialog(QWidget* parent, TDiskSpaceSource space)
    : TDialog(parent, "IndexSelvarinDialog", Translate("SEL05000", "New Selvarin Charts Found")),
      space_(std::move(space)) {
    AddLabel(*this, "IntroLabel",
             Translate("SEL05005",
                       "A new Selvarin\u00ae memory card has been detected.\n\nDo you wish to index the "
                       "charts found on this memory card\nfor use with Corvane?"));
    // Both stay empty until ShowSpaceNeeded has read the two volumes.
    needed_ = AddLabel(*this, "SpaceNeededLabel", {});
    available_ = AddLabel(*this, "SpaceAvailableLabel", {});
    AddLabel(*this, "CacheLabel",
             Translate("SEL05020",
                       "A cache will be created on your hard drive which will improve performance of the "
                       "Selvarin charts.  This process may take some time."));
    AddLabel(*this, "TimeLabel", Translate("SEL05012", "This process will take some time."));
    copy_ = Make<QCheckBox>(this, "CopyCheckBox", Translate("SEL05011", "Copy charts to hard drive (recommended)."));
    Body()->addWidget(copy_);
    Buttons()->button(QDialogButtonBox::Ok)->setObjectName("YesButton");
    Buttons()->button(QDialogButtonBox::Cancel)->setObjectName("NoButton");
    AddHelpButton(*this, HelpTopic);
}

bool TIndexSelvarinDialog::ShowSpaceNeeded() {
    // Starts from the stored setting, and enables the box again in case an earlier showing
    // disabled it.
    copy_->setChecked(UseHardDiskCache.Get());
    copy_->setEnabled(true);
    const auto card = space_(ChartPath);
    // The disk is only asked about when the card could be read. If either is unknown, the box
    // stays usable and no room check is made.
    const auto disk = card ? space_(ReadChartCardDirectory()) : std::nullopt;
    if (card && disk) {
        // The whole of the card is copied, not only its charts.
        const qint64 needed = card->Total - card->Free;
        needed_->setText(FormatByteSizePrecise(needed) + ' ' + Translate("SEL05040", "required on hard drive."));
        available_->setText(FormatByteSizePrecise(disk->Available) + ' ' +
                            Translate("SEL05030", "currently available."));
        // A copy that fits exactly is allowed. A card of 8,000 MB with 3,000 MB free needs 5,000
        // MB, so 4,999 MB available turns copying off.
        if (needed > disk->Available) {
            copy_->setChecked(false);
            copy_->setEnabled(false);
        }
    }
    return Execute();
}

void TIndexSelvarinDialog::Apply() {
    // A disabled box was cleared for lack of room, not by the user, so the stored preference is
    // kept for the next card.
    if (copy_->isEnabled()) UseHardDiskCache.Set(copy_->isChecked());
}
