#include "places/ui/poi_details_window.h"

#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "core/translate.h"
#include "places/poi_database.h"
#include "platform/paths.h"

QSize FitPicture(const QSize& picture, const QSize& available) {
    const double w = picture.width();
    const double h = picture.height();
    if (w <= available.width() && h <= available.height()) return picture;
    if (available.height() <= 0 || h <= 0 || w <= 0) return picture;
    if (static_cast<double>(available.width()) / available.height() >= w / h) {
        return {static_cast<int>(std::lround(w / h * available.height())), available.height()};
    }
    return {available.width(), static_cast<int>(std::lround(h / w * available.width()))};
}

TCvnPoiDetailsForm::TCvnPoiDetailsForm(QWidget* parent)
    : TToolWindow(parent, "PoiDetailsWindow", Translate("Places.Details", "Place Details")) {
    auto* layout = new QVBoxLayout(this);
    pages_ = Make<QTabWidget>(this, "PoiDetailsPages");
    picture_ = Make<QLabel>(this, "PoiPicture");
    picture_->setAlignment(Qt::AlignCenter);
    attributes_ = Make<QTreeWidget>(this, "PoiAttributes");
    attributes_->setRootIsDecorated(false);
    attributes_->setHeaderLabels({Translate("POI00150", "Attribute"), Translate("POI00160", "Value")});
    attributes_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pages_->addTab(picture_, Translate("Places.Advertisement", "Advertisement"));
    pages_->addTab(attributes_, Translate("Places.DetailsPage", "Details"));
    layout->addWidget(pages_);
    auto* closeButton = MakeButton(this, "CloseButton", Translate("Places.Close", "&Close"), [this] { close(); });
    layout->addWidget(closeButton, 0, Qt::AlignRight);
    resize(280, 275);
}

void TCvnPoiDetailsForm::ShowPoi(const TCvnPOI& poi) {
    setWindowTitle(poi.Name);
    attributes_->clear();
    picture_->clear();
    bool picture = false;
    if (poi.HasAttachment()) {
        const QString path = poi.GetAttachmentFileName();
        const QString extension = ExtensionOf(path).toUpper();
        if (extension == ".JPG" || extension == ".JPEG") {
            QImageReader reader(path, "JPEG");
            const QImage image = reader.read();
            if (!image.isNull()) {
                const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
                // Room for the window's frame, tabs and button.
                const QSize available = screen.size() - QSize(40, 120);
                const QSize size = FitPicture(image.size(), available);
                picture_->setPixmap(
                    QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
                picture = true;
            }
        }
    }
    for (int i = 0; i < poi.AttributeCount(); ++i) {
        if (!poi.IsAttributeShown(i)) continue;
        auto* row = new QTreeWidgetItem(attributes_);
        row->setText(0, poi.GetAttributeLabel(i));
        row->setText(1, poi.GetAttributeDisplayValue(i));
    }
    pages_->setTabVisible(0, picture);
    pages_->tabBar()->setVisible(picture);
    pages_->setCurrentIndex(picture ? 0 : 1);
    adjustSize();
    fitted_ = size();
    if (isVisible()) KeepOnMonitor(LastEdge::Left);
}

void TCvnPoiDetailsForm::showEvent(QShowEvent* event) {
    TToolWindow::showEvent(event);
    if (fitted_.isValid()) resize(fitted_);
    KeepOnMonitor(LastEdge::Right);
}

void TCvnPoiDetailsForm::KeepOnMonitor(LastEdge last) {
    const QScreen* monitor = screen();
    if (!monitor) return;
    const QRect area = monitor->availableGeometry();
    QRect frame = frameGeometry();
    if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
    if (frame.top() < area.top()) frame.moveTop(area.top());
    const auto left = [&] {
        if (frame.left() < area.left()) frame.moveLeft(area.left());
    };
    const auto right = [&] {
        if (frame.right() > area.right()) frame.moveRight(area.right());
    };
    if (last == LastEdge::Right) {
        left();
        right();
    } else {
        right();
        left();
    }
    if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
}
