/*
 * Paints the texture one colour and gives it a projection that puts the centre mid-image.
 */
#include "support/elevation/plain_drape.h"

bool PlainDrape(TDrapeTexture& texture, TLatLong centre) {
    if (std::abs(centre.Latitude) > 90) centre = PlainDrapeCentre;
    texture.Image.fill(Qt::darkGreen);
    const QSizeF size = texture.Image.size();
    // Image rows run south, hence the negative scale: 0.001 degrees north is 10 pixels up.
    const QTransform toPixels = QTransform::fromTranslate(-centre.Longitude, -centre.Latitude) *
                                QTransform::fromScale(1 / PlainDrapePixelDegrees, -1 / PlainDrapePixelDegrees) *
                                QTransform::fromTranslate(size.width() / 2, size.height() / 2);
    texture.Projection = TMapProjection(GeographicPlane(), toPixels, QRectF(QPointF(), size));
    return true;
}
