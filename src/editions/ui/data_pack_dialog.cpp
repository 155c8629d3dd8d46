/*
 * Offers two sources for the data pack, a DVD and a purchase page, as links in a small window. The
 * install link only closes the dialog with Accepted, which leaves the installation to the caller.
 * The purchase link tries to open the page and then closes with Rejected, the same result as
 * Close. Both results pass through done, where the tick against showing the window again is
 * stored.
 */
#include "editions/ui/data_pack_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/edition_banner.h"
#include "core/ui/message_box.h"
#include "platform/launch.h"
#include "platform/settings.h"

namespace {

/// The maker's shop comes with the edition's translation table, or an installation that knows it writes it in this
/// setting, which comes first.
const TSetting<QString> DataPackPurchaseAddress{"Addresses", "DataPackPurchase", {}};

QUrl DataPackPurchasePage() {
    // Trimming makes a setting of blanks count as unset, so the translation table's text is used
    // instead.
    const QString installed = DataPackPurchaseAddress.Get().trimmed();
    return WebPageAddress(installed.isEmpty() ? Translate("DataPack00090", "none") : installed);
}

// False unless it has been set; this dialog only ever turns it off.
const TSetting<bool> OfferDataPack{"Install", "DataPack", false};

QLabel* MakeLink(QWidget* parent, const QString& objectName, const QString& caption) {
    // QLabel needs an anchor to send linkActivated, and the href is only a placeholder for it. The
    // label does not open links itself unless told to, so the click is left to the connected slot.
    // Escaping keeps a & or < in a translated caption from being read as markup.
    auto* link = Make<QLabel>(parent, objectName, QString("<a href=\"#\">%1</a>").arg(caption.toHtmlEscaped()));
    // The keyboard flag lets the link be reached and followed without a mouse.
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return link;
}

}  // namespace

TSelectDataPackDlg::TSelectDataPackDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("SelectDataPackDlg");
    setWindowTitle(Translate("DataPack00010", "Select Data Pack Source"));
    // It comes up at the first activation of the main window and must not hide behind it.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // A white page by day; by dusk and night the look's own, like every other window.
    if (GetDisplayMode() == DisplayMode::Day) {
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::WindowText, Qt::black);
        setPalette(white);
        setAutoFillBackground(true);
    }
    auto* columns = new QHBoxLayout(this);
    columns->addWidget(MakeEditionBanner(this), 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    auto* heading = Make<QLabel>(this, "Label1", Translate("DataPack00020", "Data Pack Installation"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setStyleSheet("color: #c00000");
    lines->addWidget(heading);
    // Puts the gap before its widget; the larger gap of 16 sets the download part apart from the
    // boxed version.
    const auto add = [&](QWidget* widget, int gapAbove) {
        lines->addSpacing(gapAbove);
        lines->addWidget(widget);
    };
    add(Make<QLabel>(this, "Label2", Translate("DataPack00030", "If you purchased the Corvane boxed version:")), 8);
    auto* disc = Make<QLabel>(
        this, "Label3",
        Translate("DataPack00040", "A bonus \"Data Pack\" is provided on DVD.  Put this disc in your DVD drive."));
    disc->setWordWrap(true);
    add(disc, 8);
    QLabel* install = MakeLink(this, "InstallLink", Translate("DataPack00050", "Install DVD Data Pack"));
    add(install, 8);
    add(Make<QLabel>(this, "Label4", Translate("DataPack00060", "If you purchased Corvane via online download:")), 16);
    auto* online = Make<QLabel>(
        this, "Label5", Translate("DataPack00070", "You may purchase a Data Pack on DVD, to be shipped to you."));
    online->setWordWrap(true);
    add(online, 8);
    QLabel* purchase = MakeLink(this, "PurchaseLink", Translate("DataPack00080", "Purchase Data Pack"));
    add(purchase, 8);
    // Takes up the spare height, so the check box and Close stay at the bottom.
    lines->addStretch(1);

    dontShow_ = Make<QCheckBox>(this, "CheckBox1", Translate("DataPack00140", "Do not show this window again."));
    if (GetDisplayMode() == DisplayMode::Day) {
        QPalette themed = dontShow_->palette();
        themed.setColor(QPalette::Base, GetAppProfile().ThemeColour());
        dontShow_->setPalette(themed);
    }
    auto* buttons = Make<QDialogButtonBox>(this, "ButtonBox");
    QPushButton* close = buttons->addButton(Translate("G09870", "&Close"), QDialogButtonBox::RejectRole);
    close->setObjectName("CloseButton");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(dontShow_);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    lines->addLayout(bottom);
    columns->addLayout(lines, 1);

    // Accepted comes from this link alone, so the caller can tell a wish to install from every
    // other way out.
    connect(install, &QLabel::linkActivated, this, &QDialog::accept);
    connect(purchase, &QLabel::linkActivated, this, [this] {
        // The address is looked up at the click, not when the window is built.
        const QUrl page = DataPackPurchasePage();
        // The maker's shop is not known here: an installation writes it, and without one nothing is sent.
        if (page.isEmpty()) {
            ShowInformationBox(Translate("DataPack.NoAddress",
                                         "No address is set for the purchase page. It is the setting DataPackPurchase "
                                         "of section Addresses."));
        } else if (!OpenAddress(page)) {
            ShowErrorBox(Translate("DataPack00100", "The purchase page could not be opened."));
        }
        // Closes the window whether the page opened or a message was shown.
        reject();
    });
}

// QDialog sends both accept and reject through here, so the tick counts however the window is
// closed, Escape included. Without a tick the setting is left as it was, not set to true.
void TSelectDataPackDlg::done(int result) {
    if (dontShow_->isChecked()) OfferDataPack.Set(false);
    // The base call hides the window and sets the result; without it the dialog would stay open.
    QDialog::done(result);
}
