/*
 * Sets up display settings and views for chart tests, and draws an engine's charts into an image.
 */
#include "support/charts/enc_views.h"

#include <QPainter>

#include "charts/engine/s57.h"

TEncDisplaySettings FullEncDisplay() {
    return {.Lights = true,
            .TextImportant = true,
            .TextOther = true,
            .TwoShades = false,
            .SafetyContour = 5,
            .DeepContour = 9};
}

TCvnVectorMapping EncMapping(const TLatLong& centre, double scale, QSize size, double rotation) {
    TCvnVectorMapping mapping;
    mapping.SetScreenDpi(96);
    mapping.SetWidth(size.width());
    mapping.SetHeight(size.height());
    mapping.SetScale(scale);
    mapping.SetCentre(centre);
    mapping.SetRotation(rotation);
    return mapping;
}

QImage RenderEnc(TS57& engine, const TCvnVectorMapping& mapping, bool useBackBuffer, double pixelRatio) {
    // The mapping counts logical pixels: 400 x 300 at a ratio of 2 gives an image of 800 x 600, on
    // which the painter still works in 400 x 300.
    QImage image(QSize(mapping.Width(), mapping.Height()) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage has uninitialised pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    engine.Render(painter, mapping, useBackBuffer);
    painter.end();
    return image;
}
