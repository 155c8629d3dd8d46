#include "libraries/waypoints/photos/photo_viewer.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScreen>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/icons.h"
#include "core/ui/sound.h"
#include "libraries/waypoints/photos/photo_import.h"
#include "platform/paths.h"

namespace {

constexpr int ThumbnailSide = 56;
constexpr int StripHeight = 80;

/// Upright, and no larger than `room`. Null when it cannot be read.
QImage ReadPhoto(const QString& path, const QSize& room) {
    QImageReader reader(path, "jpeg");
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize limit = turned ? room.transposed() : room;
    if (size.boundedTo(limit) != size) reader.setScaledSize(size.scaled(limit, Qt::KeepAspectRatio));
    return reader.read();
}

}  // namespace

QString ExistingLinkedFile(const QString& link) {
    const auto path = FindPath(link);
    if (!path) throw EFileError(Translate("Links.FileNotFound", "File not found:") + ' ' + link);
    return *path;
}

TJpegForm::TJpegForm(QWidget* parent) : QWidget(parent, Qt::Tool), strip_(Make<QListWidget>(this, "Thumbnails")) {
    setObjectName("JpegForm");
    setAttribute(Qt::WA_DeleteOnClose);
    strip_->setViewMode(QListView::IconMode);
    strip_->setMovement(QListView::Static);
    strip_->setWrapping(false);
    strip_->setIconSize({ThumbnailSide, ThumbnailSide});
    strip_->setFixedHeight(StripHeight);
    const auto pick = [this](const QListWidgetItem* item) { Pick(item->data(Qt::UserRole).toString()); };
    connect(strip_, &QListWidget::itemClicked, this, pick);
    connect(strip_, &QListWidget::itemActivated, this, pick);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addStretch();
    layout->addWidget(strip_);
}

void TJpegForm::AddPhoto(const QString& path) {
    const QString file = ExistingLinkedFile(path);
    const QImage thumbnail = ReadPhoto(file, strip_->iconSize() * devicePixelRatio());
    if (!thumbnail.isNull()) AddThumbnail(QPixmap::fromImage(thumbnail), file);
}

void TJpegForm::AddSound(const QString& path) {
    AddThumbnail(ToolIcon("volume-2"), ExistingLinkedFile(path));
}

void TJpegForm::AddThumbnail(const QIcon& icon, const QString& path) {
    auto* item = new QListWidgetItem(icon, {}, strip_);
    item->setToolTip(FileNameOf(path));
    item->setData(Qt::UserRole, path);
}

void TJpegForm::ShowFirst() {
    if (strip_->count() == 0)
        throw EBadData(Translate("Picture.UnknownFormat", "This is not a known kind of picture."));
    strip_->setHidden(strip_->count() == 1);
    strip_->setCurrentRow(0);
    Pick(strip_->currentItem()->data(Qt::UserRole).toString());
}

void TJpegForm::Pick(const QString& path) {
    if (IsSound(path)) {
        PlaySoundFile(path);
        return;
    }
    constexpr double ScreenShare = 0.85;
    const QSize strip(0, strip_->isHidden() ? 0 : StripHeight);
    const QRect desktop = screen()->availableGeometry();
    photo_ = ReadPhoto(path, desktop.size() * ScreenShare - strip);
    setWindowTitle(FileNameOf(path));
    QRect place({}, photo_.size().expandedTo({2 * StripHeight, StripHeight}) + strip);
    place.moveCenter(desktop.center());
    setGeometry(place);
    update();
}

void TJpegForm::paintEvent(QPaintEvent*) {
    const QRect room(0, 0, width(), strip_->isHidden() ? height() : strip_->y());
    QRect target({}, photo_.size().scaled(room.size(), Qt::KeepAspectRatio));
    target.moveCenter(room.center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, photo_);
}

void TJpegForm::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) close();
}
