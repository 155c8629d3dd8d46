#include "online/service/ui/product_dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <thread>

#include "core/translate.h"
#include "exchange/xml.h"
#include "online/service/https_requests.h"
#include "online/service/products/pack_update.h"
#include "platform/clock.h"
#include "platform/settings.h"

namespace {

const TSetting<bool> CloseOnExit{"Fenwold", "Close On Exit", false};

}  // namespace

QString ReadProductIndexUrl(const QString& productCode) {
    const QString data = AppSettings(R"(Quen-Link\Products)").Sub(productCode).ReadString("Data");
    QString address;
    try {
        ReadXmlBytes(data.toUtf8(), [&](TXmlReader& xml) {
            xml.ForFirst(u"maplib", [&] {
                address = xml.Attribute(u"index");
                xml.Skip();
            });
        });
    } catch (const ECorvane&) {
        return {};
    }
    return address;
}

TQuenlinkUpdateDialog::TQuenlinkUpdateDialog(QWidget* parent)
    : TDialog(parent, "QuenlinkUpdateDialog", Translate("MARROWBY_04000", "Update Quen-Link ")),
      fetched_(std::make_shared<QString>()) {
    auto* warning =
        Make<QLabel>(this, "WarningLabel",
                     Translate("MARROWBY_04010", "This will delete all charts in this region from your hard drive.") +
                         "\n\n" + Translate("MARROWBY_04020", "You can redownload the charts after this process.") +
                         "\n\n" + Translate("MARROWBY_04030", "Do you wish to continue?"));
    warning->setFrameShape(QFrame::StyledPanel);
    warning->setMargin(12);
    Body()->addWidget(warning);
    status_ = Make<QLabel>(this, "StatusLabel");
    Body()->addWidget(status_);
}

bool TQuenlinkUpdateDialog::Execute() {
    if (ProductCode.isEmpty()) return false;
    IndexUrl = ReadProductIndexUrl(ProductCode);
    if (IndexUrl.isEmpty()) return false;
    status_->setText(Translate("MARROWBY_04040", "Retrieving Updated Product Information"));
    Buttons()->button(QDialogButtonBox::Ok)->setEnabled(false);
    const QString address = IndexUrl;
    const int settle = SettleSeconds;
    const std::shared_ptr<QString> fetched = fetched_;
    worker_.Start(
        [address, settle, fetched](std::stop_token stop) {
            HttpGetText(address, *fetched, stop);
            for (int tenth = 0; tenth < settle * 10 && !stop.stop_requested(); ++tenth) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        },
        [this, fetched](const QString& error) { IndexArrived(*fetched, error); });
    const bool accepted = TDialog::Execute();
    // A fetch that is still running is dropped with its result.
    worker_.Stop();
    return accepted;
}

void TQuenlinkUpdateDialog::IndexArrived(const QString& index, const QString& error) {
    DownloadedIndex = index;
    QPushButton* ok = Buttons()->button(QDialogButtonBox::Ok);
    ok->setEnabled(!index.isEmpty());
    if (index.isEmpty()) {
        const QString failed = Translate("MARROWBY_04050", "Could not retrieve Product Information");
        status_->setText(error.isEmpty() ? failed : failed + "\n" + error);
    } else {
        status_->hide();
        ok->setFocus();
    }
}

TFenwoldUpdateDialog::TFenwoldUpdateDialog(QWidget* parent)
    : TDialog(parent, "FenwoldUpdateDialog", Translate("FENWOLD_00000", "Fenwold's Fishing Charts Update"),
              QDialogButtonBox::NoButton) {
    status_ = Make<QLabel>(this, "StatusLabel");
    Body()->addWidget(status_);
    list_ = Make<QTreeWidget>(this, "MapListView");
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({Translate("FENWOLD_00030", "Map"), Translate("FENWOLD_00040", "Updates")});
    list_->header()->resizeSection(0, 300);
    list_->headerItem()->setTextAlignment(1, Qt::AlignRight);
    Body()->addWidget(list_, 1);
    progress_ = Make<QProgressBar>(this, "ProgressBar");
    Body()->addWidget(progress_);
    closeWhenDone_ =
        Make<QCheckBox>(this, "CloseCheckBox", Translate("FENWOLD_00050", "Close this window when update finished."));
    Body()->addWidget(closeWhenDone_);
    connect(closeWhenDone_, &QCheckBox::clicked, this, [](bool checked) { CloseOnExit.Set(checked); });
    close_ = Buttons()->addButton(Translate("FENWOLD_00060", "&Close"), QDialogButtonBox::RejectRole);
    close_->setObjectName("CloseButton");
    resize(420, 320);
}

TFenwoldUpdateDialog::~TFenwoldUpdateDialog() {
    worker_.Stop();
}

void TFenwoldUpdateDialog::ClearMaps() {
    list_->clear();
    packs_.clear();
}

bool TFenwoldUpdateDialog::Execute(const std::vector<std::pair<QString, TCvnMapInfo>>& packs) {
    ClearMaps();
    for (const auto& [name, pack] : packs) {
        auto* row = new QTreeWidgetItem(list_, {name, "0"});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        packs_.push_back(pack);
    }
    return TDialog::Execute();
}

void TFenwoldUpdateDialog::showEvent(QShowEvent* event) {
    TDialog::showEvent(event);
    if (std::exchange(started_, true)) return;
    close_->setText(Translate("FENWOLD_00070", "&Cancel"));
    closeWhenDone_->setChecked(CloseOnExit.Get());
    worker_.Start(
        [this, packs = packs_](std::stop_token stop) {
            TPackUpdateEvents events;
            events.Progress = [this](const QString& status, int position, int maximum) {
                worker_.Post([this, status, position, maximum] {
                    status_->setText(status);
                    progress_->setRange(0, maximum);
                    progress_->setValue(position);
                });
            };
            events.FrameCount = [this](int pack, int count) {
                worker_.Post([this, pack, count] {
                    if (QTreeWidgetItem* row = list_->topLevelItem(pack)) row->setText(1, QString::number(count));
                });
            };
            events.MapUpdated = [this](int, const TCvnMapInfo& updated) {
                worker_.Post([this, updated] { emit MapUpdated(updated); });
            };
            UpdatePacks(packs, events, stop, NowUtc());
        },
        [this](const QString& error) { Finished(error); });
}

void TFenwoldUpdateDialog::Finished(const QString& error) {
    if (!isVisible() || closing_) return;
    close_->setText(Translate("FENWOLD_00060", "&Close"));
    progress_->hide();
    // A run that ended by an error says so, rather than that it is complete.
    if (!error.isEmpty()) {
        status_->setText(Translate("FENWOLD_00080", "The update stopped: ") + error);
        return;
    }
    if (closeWhenDone_->isChecked()) {
        accept();
        return;
    }
    status_->setText(Translate("FENWOLD_00090", "Update Complete"));
}

void TFenwoldUpdateDialog::done(int result) {
    worker_.RequestStop();
    // The run ends at its next download; what it has updated so far still reaches the library, which the posts of a
    // run dropped with the dialog would not.
    closing_ = true;
    while (worker_.IsRunning()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    TDialog::done(result);
}
