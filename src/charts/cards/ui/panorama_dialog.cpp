/*
 * Looks up a photo at a chart position, draws it and shows it in a modal window of the photo's
 * size. Execute takes the name from FindPhoto and the trimmed picture from RenderPanorama, and
 * opens no window when the name is empty. The Sv2 calls take no reader, so they depend on the
 * library having the reader's chart open. The reader is held by reference and must outlive the
 * dialog.
 */
#include "charts/cards/ui/panorama_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "charts/cards/chart_card_library.h"
#include "charts/cards/chart_card_reader.h"
#include "core/translate.h"
#include "core/ui/dialog.h"

namespace {

constexpr int PhotoFeatureCode = 215;
constexpr int PanoramaSize = 1024;

bool IsBlack(QRgb pixel) {
    // The mask drops the alpha byte, so opaque black, 0xFF000000, counts as black.
    return (pixel & 0xFFFFFF) == 0;
}

}  // namespace

TSelvarinPanoDialog::TSelvarinPanoDialog(QWidget* parent, TCvnSelvarinMap& reader, const TLatLong& position)
    : QDialog(parent), reader_(reader), position_(position) {
    setObjectName("SelvarinPanoDialog");
    setWindowTitle(Translate("ChartCard.PanoramicPhoto", "Panoramic Photo"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    // Makes the window follow the size of the photo that Execute sets.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    image_ = Make<QLabel>(this, "PhotoImage");
    layout->addWidget(image_);
    panel_ = Make<QWidget>(this, "ButtonPanel");
    auto* row = new QHBoxLayout(panel_);
    opacity_ = Make<QSlider>(panel_, "OpacitySlider", Qt::Horizontal);
    // The lowest value, 64 of 255, is about a quarter opaque, so the slider cannot make the window
    // vanish.
    opacity_->setRange(64, 255);
    opacity_->setValue(255);
    opacity_->setToolTip(Translate("ChartCard.PhotoTransparency", "Transparency of the window"));
    connect(opacity_, &QSlider::valueChanged, this, [this](int value) { setWindowOpacity(value / 255.0); });
    row->addWidget(opacity_, 1);
    auto* close = MakeButton(panel_, "CloseButton", Translate("ChartCard.Close", "&Close"), [this] { accept(); });
    close->setDefault(true);
    row->addWidget(close);
    layout->addWidget(panel_);
}

QString TSelvarinPanoDialog::FindPhoto() const {
    int x = 0, y = 0;
    reader_.LatLongToChartPixel(position_, x, y);
    std::int32_t count = 0;
    if (Sv2GetAllSpecifiedFeatureAtGivenPositionExt(x, y, count) != 1) return {};
    for (int i = 0; i < count; ++i) {
        TSv2FeatureTexts feature;
        // No index is passed: the flag is true for the first call and false for those after it, so
        // each pass must make this call once.
        if (Sv2GetFeatureInformationFlag(i == 0, feature) != 1 || feature.Code != PhotoFeatureCode) continue;
        TSv2FeatureTexts photo;
        // This call is not told which feature is meant, so it directly follows the read of the
        // matching one.
        Sv2GetPanoFeatureInformation(photo);
        return photo.Text1;
    }
    return {};
}

bool TSelvarinPanoDialog::Execute() {
    const QString photo = FindPhoto();
    if (photo.isEmpty()) return false;
    const QImage picture = RenderPanorama(photo);
    image_->setPixmap(QPixmap::fromImage(picture));
    image_->setFixedSize(picture.size());
    // The photo fills the window; Escape closes it.
    panel_->hide();
    return exec() == Accepted;
}

QImage TSelvarinPanoDialog::RenderPanorama(const QString& photo) {
    QImage image(PanoramaSize, PanoramaSize, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the trimming below takes black to mean not covered.
    image.fill(Qt::black);
    Sv2DrawPanoImage(image, photo, 0, 0, PanoramaSize, PanoramaSize);
    int height = PanoramaSize;
    // The height comes from the left column, searched upwards: a photo 300 pixels high has its
    // last non-black pixel at y = 299. The top row gives the width in the same way. If the line
    // searched is all black, the full size stays.
    for (int y = PanoramaSize - 1; y >= 0; --y) {
        if (!IsBlack(image.pixel(0, y))) {
            height = y + 1;
            break;
        }
    }
    int width = PanoramaSize;
    for (int x = PanoramaSize - 1; x >= 0; --x) {
        if (!IsBlack(image.pixel(x, 0))) {
            width = x + 1;
            break;
        }
    }
    return image.copy(0, 0, width, height);
}
