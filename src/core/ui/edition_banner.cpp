/*
 * Draws the profile's splash picture, at the parent's pixel ratio, one pixel in from each side of
 * a larger black pixmap, whose rim stays visible as the frame.
 */
#include "core/ui/edition_banner.h"

#include <QLabel>
#include <QPainter>

#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "core/ui/dialog.h"

QLabel* MakeEditionBanner(QWidget* parent) {
    const qreal ratio = parent ? parent->devicePixelRatio() : 1;
    const QPixmap picture = SplashPixmap(GetAppProfile().GetSplashResourceName(), ratio);
    // The banner takes the splash picture's own size.
    const QSize size = picture.deviceIndependentSize().toSize();
    // A 200 by 100 picture at ratio 2 takes 404 by 204 device pixels here.
    QPixmap framed((size + QSize(2, 2)) * ratio);
    framed.setDevicePixelRatio(ratio);
    framed.fill(Qt::black);
    QPainter(&framed).drawPixmap(QRect({1, 1}, size), picture);
    auto* banner = Make<QLabel>(parent, "LogoImage");
    banner->setPixmap(framed);
    banner->setAlignment(Qt::AlignTop);
    // It would dazzle by dusk and night.
    if (GetDisplayMode() != DisplayMode::Day) banner->hide();
    return banner;
}
