#include "charts/ui/show_file_form.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTextEdit>

#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/stored_text.h"

namespace {

constexpr qint64 LongestNote = 16 << 20;
/// What the window needs around its picture.
constexpr QSize Surround{40, 80};

class TSealedText : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

    /// Given nothing, the document would read the file itself.
    QVariant loadResource(int, const QUrl&) override {
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
};

}  // namespace

TShowFileForm::TShowFileForm(QWidget* parent) : TDialog(parent, "ShowFileForm", {}, QDialogButtonBox::Close) {}

void TShowFileForm::SetFileName(const QString& path) {
    setWindowTitle(Format(Translate("Enc.ChartFile", "Corvane Chart File - %s"), FileNameOf(path)));
}

void TShowFileForm::LoadTextFile(const QString& path) {
    const QString text = DecodeTextFile(ReadWholeFile(path, LongestNote));
    auto* memo = Make<TSealedText>(this, "Memo");
    memo->setReadOnly(true);
    if (MatchesMask(FileNameOf(path), "*.htm;*.html")) {
        memo->setHtml(text);
    } else {
        memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        memo->setPlainText(text);
    }
    Body()->addWidget(memo);
    SetFileName(path);
    resize(720, 480);
}

void TShowFileForm::LoadPicture(const QString& path) {
    const QImage image = QImage::fromData(ReadWholeFile(path));
    if (image.isNull()) {
        throw EBadData(Format(Translate("Enc.NoPicture", "%s is not a picture that can be shown."), FileNameOf(path)));
    }
    fullSize_ = image.size();
    fittedSize_ = fullSize_.scaled(fullSize_.boundedTo(screen()->availableSize() - Surround * 2), Qt::KeepAspectRatio);
    picture_ = Make<QLabel>(this, "Picture");
    picture_->setPixmap(QPixmap::fromImage(image));
    picture_->setScaledContents(true);
    picture_->resize(fittedSize_);
    auto* scroller = Make<QScrollArea>(this, "ScrollBox");
    scroller->setAlignment(Qt::AlignCenter);
    scroller->setWidget(picture_);
    Body()->addWidget(scroller);
    const QString title = GetAppProfile().GetApplicationTitle();
    if (title.isEmpty()) {
        SetFileName(path);
    } else {
        setWindowTitle(title + " - " + FileNameOf(path));
    }
    // Only a fitted picture has more to show.
    setWindowFlag(Qt::WindowMaximizeButtonHint, fittedSize_ != fullSize_);
    resize(fittedSize_ + Surround);
}

void TShowFileForm::changeEvent(QEvent* event) {
    if (picture_ && event->type() == QEvent::WindowStateChange)
        picture_->resize(isMaximized() ? fullSize_ : fittedSize_);
    TDialog::changeEvent(event);
}
