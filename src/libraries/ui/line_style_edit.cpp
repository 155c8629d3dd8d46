/*
 * Edits a line style through two lists of sizes and two colour buttons, each list entry being
 * drawn as the line would look with that size. The widgets themselves hold the style: Style reads
 * it from them, and DrawPreviews starts from Style to redraw the icons after a change of size,
 * colour or display mode. The index of an entry is its size, and filling, reading and drawing all
 * rely on that.
 */
#include "libraries/ui/line_style_edit.h"

#include <QComboBox>
#include <QPainter>

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "core/ui/color_button.h"

namespace {

constexpr int LargestSize = 11;
constexpr QSize PreviewSize{110, 16};

// Draws in logical units on a pixmap of device pixels: at a ratio of 2, a preview of 110 by 16
// gets 220 by 32 pixels.
QIcon Preview(const TStoredLineStyle& style, const QWidget& owner) {
    QPixmap picture(PreviewSize * owner.devicePixelRatioF());
    picture.setDevicePixelRatio(owner.devicePixelRatioF());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QPoint middle(PreviewSize.width() / 2, PreviewSize.height() / 2);
    const int width = style.LineWidth;
    const int side = style.MarkerSize;
    if (width == 0 && side == 0) {
        painter.setFont(owner.font());
        painter.setPen(owner.palette().color(QPalette::Text));
        painter.drawText(QRect({}, PreviewSize), Qt::AlignVCenter, Translate("LineStyle.None", "None"));
    }
    // In the colours of the map and of the swatch beside it, which are dimmed by night.
    painter.fillRect(0, middle.y() - width / 2, PreviewSize.width(), width,
                     AdaptColorToDisplayMode(ColorFromBgr(style.LineColor)));
    // Centred with whole halves: a side of 5 starts at 55 - 2 = 53 and covers 53 to 57. A side of
    // 0 draws nothing.
    painter.fillRect(middle.x() - side / 2, middle.y() - side / 2, side, side,
                     AdaptColorToDisplayMode(ColorFromBgr(style.FillColor)));
    painter.end();
    // Highlighting would tint the colours that are being judged.
    QIcon icon(picture);
    icon.addPixmap(picture, QIcon::Selected);
    return icon;
}

void AddStyleRow(QFormLayout& form, const QString& label, QComboBox& sizes, int size, TColorButton& color,
                 std::uint32_t bgr) {
    sizes.setIconSize(PreviewSize);
    sizes.setMaxVisibleItems(LargestSize + 1);
    for (int item = 0; item <= LargestSize; ++item) sizes.addItem(QString::number(item));
    // A size of 20 selects 11, and Style then returns 11.
    sizes.setCurrentIndex(std::clamp(size, 0, LargestSize));
    color.SetColor(ColorFromBgr(bgr));
    auto* row = new QHBoxLayout;
    form.addRow(label, row);
    row->addWidget(&sizes, 1);
    row->addWidget(&color);
}

}  // namespace

TLineStyleEdit::TLineStyleEdit(const TStoredLineStyle& style, QWidget* parent)
    : QWidget(parent),
      hidden_(style.Hidden),
      lineWidth_(Make<QComboBox>(this, "LineComboBox")),
      lineColor_(Make<TColorButton>(this, "LineColorButton")),
      markSize_(Make<QComboBox>(this, "MarkComboBox")),
      markColor_(Make<TColorButton>(this, "MarkColorButton")) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins({});
    AddStyleRow(*form, Translate("LineStyle.Lines", "Lines:"), *lineWidth_, style.LineWidth, *lineColor_,
                style.LineColor);
    AddStyleRow(*form, Translate("LineStyle.Points", "Points:"), *markSize_, style.MarkerSize, *markColor_,
                style.FillColor);
    // Connected after the rows are filled, so that filling the lists does not redraw them; the
    // call at the end draws them once.
    for (QComboBox* box : {lineWidth_, markSize_}) {
        connect(box, &QComboBox::currentIndexChanged, this, &TLineStyleEdit::DrawPreviews);
    }
    for (TColorButton* button : {lineColor_, markColor_}) {
        connect(button, &TColorButton::ColorChanged, this, &TLineStyleEdit::DrawPreviews);
    }
    connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, &TLineStyleEdit::DrawPreviews);
    DrawPreviews();
}

TStoredLineStyle TLineStyleEdit::Style() const {
    return {ColorToBgr(lineColor_->Color()), ColorToBgr(markColor_->Color()), lineWidth_->currentIndex(),
            markSize_->currentIndex(), hidden_};
}

// An entry varies one size and takes the rest from the current style, so any change redraws both
// lists. With points of 5, entry 3 of the lines shows a line of 3 with a square of 5 on it.
void TLineStyleEdit::DrawPreviews() {
    for (int size = 0; size <= LargestSize; ++size) {
        TStoredLineStyle line = Style();
        TStoredLineStyle mark = line;
        line.LineWidth = mark.MarkerSize = size;
        lineWidth_->setItemIcon(size, Preview(line, *this));
        markSize_->setItemIcon(size, Preview(mark, *this));
    }
}

// Writes nothing back itself; the edited style is read through Style.
TCvnTrackDisplayDlg::TCvnTrackDisplayDlg(QWidget* parent, const QString& title, const TStoredLineStyle& style)
    : TDialog(parent, "TrackDisplayDlg", title), edit_(Make<TLineStyleEdit>(this, "StyleEdit", style)) {
    Body()->addWidget(edit_);
}
