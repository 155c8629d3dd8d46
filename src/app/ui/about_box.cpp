/*
 * Builds the about box and fills it for a released or a beta build. ShowAbout constructs the box,
 * then adds rows through AddLine, SetNotes and AddLink, which all append to one column beside the
 * picture, so the order of the calls is the order on the screen. Empty notes and empty captions
 * add no row, so that an edition can leave out a text or an address without a test in the caller.
 */
#include "app/ui/about_box.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QUrlQuery>

#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "core/profile/version.h"
#include "core/translate.h"
#include "platform/launch.h"
#include "platform/settings.h"

namespace {

constexpr QSize PictureSize{420, 280};

// Both are empty unless they are set, and an empty one leaves its link out of the box.
const TSetting<QString> MakerWebAddress{"Online", "WebAddress", {}};
const TSetting<QString> BetaMailAddress{"Online", "BetaMailAddress", {}};

QString BetaNotice() {
    return QStringList{Translate("Beta00100", "This version is still being tested."),
                       Translate("Beta00110", "Do not rely on it for navigation."),
                       Translate("Beta00120", "Keep a copy of your waypoints, routes and tracks."),
                       Translate("Beta00130", "Please tell us of any fault that you find.")}
        .join("\n\n");
}

}  // namespace

TCvnAboutBox::TCvnAboutBox(QWidget* parent, const QString& title)
    : TDialog(parent, "CvnAboutBox", title, QDialogButtonBox::Ok), lines_(new QVBoxLayout) {
    auto* picture = Make<QLabel>(this, "LogoImage");
    // The bounds are in device pixels: at a ratio of 2 the picture is fitted into 840 by 560. Its
    // proportions are kept, so one side may come out shorter.
    picture->setPixmap(SplashPixmap(GetAppProfile().GetSplashResourceName(), devicePixelRatio())
                           .scaled(PictureSize * devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // It would dazzle.
    picture->setVisible(GetDisplayMode() == DisplayMode::Day);
    auto* columns = new QHBoxLayout;
    Body()->addLayout(columns);
    columns->setSpacing(fontMetrics().height());
    columns->addWidget(picture, 0, Qt::AlignTop);
    // The layout was made without a parent, and gets its owner here. Its stretch of 1 gives the
    // text the width that the picture leaves.
    columns->addLayout(lines_, 1);
    lines_->setSpacing(fontMetrics().height() / 3);
    lines_->setAlignment(Qt::AlignTop);
}

void TCvnAboutBox::AddLine(const QString& text, bool large) {
    auto* line = Make<QLabel>(this, large ? "TitleLabel" : "LineLabel", text);
    QFont bold = font();
    bold.setBold(true);
    if (large) bold.setPointSizeF(bold.pointSizeF() * 1.6);
    line->setFont(bold);
    lines_->addWidget(line);
}

void TCvnAboutBox::SetNotes(const QString& text) {
    if (text.isEmpty()) return;
    auto* notes = Make<QPlainTextEdit>(this, "NotesMemo", text);
    notes->setReadOnly(true);
    notes->setFocusPolicy(Qt::NoFocus);
    notes->setFrameShape(QFrame::NoFrame);
    lines_->addWidget(notes, 1);
}

void TCvnAboutBox::AddLink(const QString& objectName, const QString& caption, const QUrl& target) {
    if (caption.isEmpty()) return;
    // A label reads its text as HTML here, so the caption is escaped. The href only makes the
    // label emit linkActivated; the address that opens is the one that the lambda holds.
    auto* link = Make<QLabel>(this, objectName, "<a href='#'>" + caption.toHtmlEscaped() + "</a>");
    connect(link, &QLabel::linkActivated, [target] { OpenAddress(target); });
    lines_->addWidget(link);
}

void ShowAbout(QWidget* parent, bool beta) {
    const QString product = GetAppProfile().GetApplicationTitle();
    TCvnAboutBox box(parent, beta ? product + " - " + Translate("Beta00010", "Beta Version")
                                  : Translate("G00440", "About") + ' ' + product);
    box.AddLine(product, true);
    box.AddLine(GetProgramVersion(), false);
    // Trimming drops the blank lines at the top when the edition has no text of its own.
    box.SetNotes(beta ? BetaNotice() : (GetAppProfile().GetAboutText() + "\n\n" + GetLegalText()).trimmed());
    if (beta) {
        QUrl mail("mailto:" + BetaMailAddress.Get());
        mail.setQuery({{"subject", product + " - " + GetProgramVersion()}});
        box.AddLink("BetaURLLabel", BetaMailAddress.Get(), mail);
    }
    // The setting may leave out the scheme, which fromUserInput adds.
    box.AddLink("CorvaneURLLabel", MakerWebAddress.Get(), QUrl::fromUserInput(MakerWebAddress.Get()));
    box.Execute();
}
