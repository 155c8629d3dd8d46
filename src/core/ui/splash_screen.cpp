/*
 * Draws the start-up window: a picture with the product's title on it, and below that a growing
 * list of text lines. Each change of text goes through `FitLines`, which sizes the window and
 * repaints it at once. `ShowSplashStatus` reaches the open window through a file-wide pointer that
 * the constructor sets and the destructor clears. A small notice window for a long load stands at
 * the end.
 */
#include "core/ui/splash_screen.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

#include "core/profile/app_profile.h"
#include "core/profile/version.h"
#include "core/ui/dialog.h"
#include "core/ui/windows.h"

namespace {

constexpr int Margin = 28;
constexpr int LineGap = 2;
/// Where the first line stands, above the picture's lower edge.
constexpr int FirstLineRise = 62;
constexpr int SmallText = 12;
constexpr int LargeText = 19;

// Not owned. A destructor clears it only if it still points to its own window, so a newer splash
// stays reachable.
TCvnSplashScreen* openSplash = nullptr;

// Sizes are in pixels, not points, as are the fixed positions of the text on the picture.
QFont SplashFont(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QFont LineFont(bool large) {
    return SplashFont(large ? LargeText : SmallText);
}

}  // namespace

TCvnSplashScreen::TCvnSplashScreen() : QWidget(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint) {
    setObjectName("SplashScreen");
    const QString name = GetAppProfile().GetSplashResourceName();
    // White text on the theme colour goes with a picture; without one, black on white.
    background_ = HasSplashPicture(name) ? GetAppProfile().ThemeColour() : Qt::white;
    ink_ = HasSplashPicture(name) ? Qt::white : Qt::black;

    const QPixmap drawing = SplashPixmap(name, devicePixelRatio());
    // Layout works in logical pixels: at a ratio of 2, a drawing 800 pixels wide takes up 400.
    pictureSize_ = drawing.deviceIndependentSize().toSize();
    picture_ = QPixmap(drawing.size());
    picture_.setDevicePixelRatio(drawing.devicePixelRatio());
    // A new pixmap has undefined content, and the background has to show through where the drawing
    // is transparent.
    picture_.fill(background_);
    QPainter(&picture_).drawPixmap(0, 0, drawing);

    FitLines();
    openSplash = this;
}

TCvnSplashScreen::~TCvnSplashScreen() {
    if (openSplash == this) openSplash = nullptr;
}

void TCvnSplashScreen::SetStatusText(const QString& text) {
    if (!statusLine_) {
        // The status keeps the place it gets on the first call. An index is stored because it
        // stays right when later lines are added.
        statusLine_ = lines_.size();
        lines_.push_back({text, ink_ == Qt::black ? ink_ : GetAppProfile().SplashTextColour});
    }
    lines_[*statusLine_].Text = text;
    FitLines();
}

void TCvnSplashScreen::AddLine(const QString& text, bool large, bool highlighted) {
    lines_.push_back({text, highlighted ? Qt::black : ink_, large, highlighted});
    FitLines();
}

void TCvnSplashScreen::SetBottomText(const QString& text) {
    bottomText_ = text;
    FitLines();
}

void TCvnSplashScreen::setVisible(bool visible) {
    ShowOverOwnerAtOnce(*this, visible);
}

// Has to add up heights as `PaintLines` does, or the last lines are cut off. With a picture 300
// high and three lines of height 15, the sum is 238 + 3 * 17 = 289; a bottom text makes it 317,
// and the window becomes 319 high.
void TCvnSplashScreen::FitLines() {
    int bottom = pictureSize_.height() - FirstLineRise;
    for (const TLine& line : lines_) bottom += QFontMetrics(LineFont(line.Large)).height() + LineGap;
    if (!bottomText_.isEmpty()) bottom += Margin;
    setFixedSize(pictureSize_.width(), std::max(pictureSize_.height(), bottom + LineGap));
    repaint();
}

void TCvnSplashScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The window can be taller than the picture, so the part below it needs the background too.
    painter.fillRect(rect(), background_);
    painter.drawPixmap(QRect({}, pictureSize_), picture_);
    PaintTitle(painter);
    PaintLines(painter);
    painter.setPen(Qt::black);
    // The outline is drawn one pixel beyond a rectangle's width and height; without the -1 its
    // right and lower edges would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TCvnSplashScreen::PaintTitle(QPainter& painter) const {
    const QString product = GetAppProfile().GetProductName();
    painter.setPen(ink_);
    painter.setFont(SplashFont(46, QFont::DemiBold));
    // The first word stands large and the others on the line below: "One Two Three" gives "One"
    // and "Two Three".
    painter.drawText(Margin - 2, 76, product.section(' ', 0, 0));
    painter.setFont(SplashFont(LargeText));
    painter.drawText(Margin, 106, product.section(' ', 1));
    painter.setFont(SplashFont(SmallText));
    painter.drawText(rect().adjusted(0, Margin / 2, -Margin / 2, 0), Qt::AlignRight | Qt::AlignTop,
                     GetProgramVersion());
}

void TCvnSplashScreen::PaintLines(QPainter& painter) const {
    const auto paint = [&](const TLine& line, int top) {
        painter.setFont(LineFont(line.Large));
        const QFontMetrics metrics = painter.fontMetrics();
        // Shortened in the middle, so both ends of a long text stay readable. The highlight is
        // measured on the shortened text.
        const QString text = metrics.elidedText(line.Text, Qt::ElideMiddle, width() - 2 * Margin);
        if (line.Highlighted)
            painter.fillRect(Margin, top, metrics.horizontalAdvance(text), metrics.height(), Qt::yellow);
        painter.setPen(line.Color);
        // Text is placed by its baseline, hence the ascent on top of the line's upper edge.
        painter.drawText(Margin, top + metrics.ascent(), text);
        return metrics.height();
    };
    int top = pictureSize_.height() - FirstLineRise;
    for (const TLine& line : lines_) top += paint(line, top) + LineGap;
    painter.setOpacity(0.7);
    paint({bottomText_, ink_}, height() - Margin);
}

// The window is hidden, not destroyed, so later status texts still have a valid target.
void TCvnSplashScreen::mousePressEvent(QMouseEvent*) {
    hide();
}

// Null when the setting is off; `ShowSplashStatus` then does nothing. The status is set first and
// so takes the top line.
std::unique_ptr<TCvnSplashScreen> ShowSplashScreen() {
    if (!SplashScreenEnabled.Get()) return nullptr;
    auto splash = std::make_unique<TCvnSplashScreen>();
    splash->SetStatusText(Translate("F0606010", "Starting Corvane"));
    splash->SetBottomText(GetLegalText());
    splash->show();
    return splash;
}

void ShowSplashStatus(const QString& text) {
    if (openSplash) openSplash->SetStatusText(text);
}

TSelvarinWaitDlg::TSelvarinWaitDlg(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName("SelvarinWaitDlg");
    setWindowTitle(Translate("Selvarin.WaitTitle", "Loading..."));
    const QString text = Translate("Selvarin.Wait", "Loading Selvarin® Data\n\nPlease Wait...");
    (new QVBoxLayout(this))->addWidget(Make<QLabel>(this, "NoticeLabel", text));
    adjustSize();
}

void TSelvarinWaitDlg::setVisible(bool visible) {
    ShowOverOwnerAtOnce(*this, visible);
}
