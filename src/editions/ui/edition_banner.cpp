/*
 * Draws the edition's splash picture at half size inside a thin black frame, as a label for a
 * dialog.
 */
#include "editions/ui/edition_banner.h"

#include <QLabel>
#include <QPainter>

#include "core/profile/app_profile.h"
#include "core/ui/dialog.h"

namespace {

/// The banner stands beside a few lines of text: half the splash picture's size.
constexpr double BannerScale = 0.5;

}  // namespace

QLabel* MakeEditionBanner(QWidget* parent) {
    const qreal ratio = parent ? parent->devicePixelRatio() : 1;
    const QPixmap picture = SplashPixmap(GetAppProfile().GetSplashResourceName(), ratio);
    const QSize size = (picture.deviceIndependentSize() * BannerScale).toSize();
    // One pixel of black is left on each side: a 400 by 200 splash gives 202 by 102, or 404 by 204
    // device pixels at ratio 2.
    QPixmap framed((size + QSize(2, 2)) * ratio);
    framed.setDevicePixelRatio(ratio);
    framed.fill(Qt::black);
    QPainter(&framed).drawPixmap(QRect({1, 1}, size), picture);
    auto* banner = Make<QLabel>(parent, "LogoImage");
    banner->setPixmap(framed);
    banner->setAlignment(Qt::AlignTop);
    return banner;
}
