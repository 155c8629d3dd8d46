#include "libraries/waypoints/photos/photo_viewer.h"

#include <QAbstractButton>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/icons.h"
#include "core/ui/sound.h"
#include "libraries/waypoints/photos/photo_import.h"
#include "platform/paths.h"

namespace {

/// Thumbnails are read no larger than this, in pixels, whatever the strip's height.
constexpr int ThumbnailPixels = 128;

/// A square picture stretched over the button.
class TThumbnail : public QAbstractButton {
public:
    TThumbnail(const QIcon& icon, QWidget* parent) : QAbstractButton(parent) {
        setIcon(icon);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), icon().pixmap(size()));
        if (hasFocus()) painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return click();
        QAbstractButton::keyPressEvent(event);
    }
};

/// The size of the photo as it is shown, upright.
QSize NaturalSize(QImageReader& reader) {
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    return turned ? reader.size().transposed() : reader.size();
}

QImageReader& PhotoReader(QImageReader& reader) {
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    return reader;
}

/// A picture larger than the room on either axis takes all of the room on one axis and keeps its shape.
QSize FittedIn(const QSize& picture, const QSize& room) {
    if (picture.isEmpty() || room.isEmpty()) return picture;
    if (picture.width() <= room.width() && picture.height() <= room.height()) return picture;
    const double aspect = double(picture.width()) / picture.height();
    if (double(room.width()) / room.height() >= aspect) return {qRound(room.height() * aspect), room.height()};
    return {room.width(), qRound(double(room.width()) * picture.height() / picture.width())};
}

/// Upright, `size` pixels. Null when it cannot be read.
QImage ReadPhoto(const QString& path, const QSize& size) {
    QImageReader reader(path, "jpeg");
    PhotoReader(reader);
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    reader.setScaledSize(turned ? size.transposed() : size);
    return reader.read();
}

/// Left, right, top and bottom each within `area`, the left and top edges winning for a window larger than it.
QPoint KeptOn(const QRect& window, const QRect& area) {
    return {std::max(area.left(), std::min(window.left(), area.right() + 1 - window.width())),
            std::max(area.top(), std::min(window.top(), area.bottom() + 1 - window.height()))};
}

}  // namespace

QString ExistingLinkedFile(const QString& link) {
    const auto path = FindPath(link);
    if (!path) throw EFileError(Translate("Links.FileNotFound", "File not found:") + ' ' + link);
    return *path;
}

TJpegForm::TJpegForm(QWidget* parent)
    : QWidget(parent, Qt::Tool),
      strip_(Make<QScrollArea>(this, "Thumbnails")),
      thumbnails_(Make<QWidget>(strip_, "ThumbnailRow")) {
    setObjectName("JpegForm");
    setAttribute(Qt::WA_DeleteOnClose);
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setWidget(thumbnails_);
    strip_->setFixedHeight(StripHeight);
}

void TJpegForm::AddPhoto(const QString& path) {
    const QString file = ExistingLinkedFile(path);
    QImageReader reader(file, "jpeg");
    const QSize natural = NaturalSize(PhotoReader(reader));
    if (natural.isEmpty()) return;
    const QImage thumbnail = ReadPhoto(file, natural.scaled(ThumbnailPixels, ThumbnailPixels, Qt::KeepAspectRatio));
    if (!thumbnail.isNull()) AddThumbnail(QPixmap::fromImage(thumbnail), file, FileNameOf(file));
}

void TJpegForm::AddSound(const QString& path) {
    const QString file = ExistingLinkedFile(path);
    AddThumbnail(ToolIcon("volume-2"), file, file);
}

void TJpegForm::AddThumbnail(const QIcon& icon, const QString& path, const QString& hint) {
    const int index = thumbnails_->findChildren<QAbstractButton*>().size();
    auto* thumbnail = new TThumbnail(icon, thumbnails_);
    thumbnail->setObjectName(QString("Thumbnail%1").arg(index));
    thumbnail->setToolTip(hint);
    connect(thumbnail, &QAbstractButton::clicked, this, [this, path] { ThumbnailClick(path); });
    PlaceThumbnails();
}

void TJpegForm::ShowFirst() {
    const auto thumbnails = thumbnails_->findChildren<QAbstractButton*>();
    if (thumbnails.isEmpty())
        throw EBadData(Translate("Picture.UnknownFormat", "This is not a known kind of picture."));
    // One photo alone has the whole monitor, less the window's frame.
    strip_->setHidden(thumbnails.size() == 1);
    thumbnails.first()->click();
}

void TJpegForm::ThumbnailClick(const QString& path) {
    if (IsSound(path)) {
        PlaySoundFile(path);
        return;
    }
    const int below = strip_->isHidden() ? 0 : StripHeight;
    const QRect screenArea = screen()->geometry();
    ShowPicture(path, screenArea.size() - (frameGeometry().size() - size()) - QSize(0, below), below);
    shown_ = path;
    // A window not yet shown goes where the desktop puts it, and is fitted again once it has its frame there.
    if (isVisible()) move(KeptOn(frameGeometry(), screenArea));
}

void TJpegForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        QTimer::singleShot(0, this, [this] {
            if (!shown_.isEmpty()) ThumbnailClick(shown_);
        });
    }
}

void TJpegForm::ShowPicture(const QString& path, const QSize& room, int below) {
    QImageReader reader(path, "jpeg");
    const QSize size = FittedIn(NaturalSize(PhotoReader(reader)), room);
    photo_ = ReadPhoto(path, size * devicePixelRatio());
    setWindowTitle(FileNameOf(path));
    resize(size + QSize(0, below));
    update();
}

void TJpegForm::PlaceThumbnails() {
    const auto thumbnails = thumbnails_->findChildren<QAbstractButton*>();
    const int count = int(thumbnails.size());
    // The scroll bar is there only when the row is wider than the strip, and then takes from the thumbnails' height.
    const bool fits = count * (StripHeight + ThumbnailGap) - ThumbnailGap <= strip_->width();
    strip_->setHorizontalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    const int side = fits ? StripHeight : StripHeight - strip_->horizontalScrollBar()->sizeHint().height();
    for (int index = 0; index < count; ++index)
        thumbnails[index]->setGeometry((side + ThumbnailGap) * index, 0, side, side);
    thumbnails_->resize(std::max(0, count * (side + ThumbnailGap) - ThumbnailGap), side);
}

void TJpegForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A window that the user or the desktop gives another shape shows the photo whole, in its own shape.
    const QRect room(0, 0, width(), strip_->isHidden() ? height() : strip_->y());
    QRect target({}, photo_.size().scaled(room.size(), Qt::KeepAspectRatio));
    target.moveCenter(room.center());
    painter.drawImage(target, photo_);
}

void TJpegForm::resizeEvent(QResizeEvent*) {
    strip_->setGeometry(0, height() - StripHeight, width(), StripHeight);
    PlaceThumbnails();
}

void TJpegForm::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) close();
}
