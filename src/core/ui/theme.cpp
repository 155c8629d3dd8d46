/*
 * Builds the application's look from two halves: a palette made for a display mode, and a style on
 * top of Fusion that paints with whatever palette comes in its options. ApplyTheme installs the
 * style, sets the first palettes, starts the carets and connects the mode's change event to
 * UsePalette. A later change of mode therefore swaps palettes only. The style keeps no colour or
 * mode of its own, so the same object serves day, dusk and night.
 */
#include "core/ui/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QToolTip>

#include "core/ui/icons.h"
#include "core/ui/text_caret.h"

namespace {

// The lists in ColorsOf fill these fields by position, so a field added or moved here must be
// matched in each of the three lists.
struct TThemeColors {
    QColor Window, Field, Stripe, Button, Line, Text, Faint, Accent, OnAccent, Link;
};

TThemeColors ColorsOf(DisplayMode mode) {
    switch (mode) {
        case DisplayMode::Dusk:
            return {0x232B33, 0x1A2128, 0x202830, 0x2E3843, 0x4A5866, 0xB4C0CB, 0x6F7C89, 0x2F6285, 0xDCE6EE, 0x6FB0DC};
        case DisplayMode::Night:
            // Dim and reddish, to spare the eyes' adaptation to the dark.
            return {0x0E0A09, 0x060404, 0x110C0A, 0x1B1311, 0x3E2721, 0xB8644A, 0x6A3C2E, 0x4C1C12, 0xDC8464, 0xDC7A44};
        case DisplayMode::Day: break;
    }
    // Day stands after the switch so that a value outside the enumeration still gets a full set of
    // colours.
    return {0xF3F5F8, 0xFFFFFF, 0xF5F8FB, 0xFBFCFD, 0xC3CCD6, 0x1C2733, 0x8793A0, 0x1B6FA8, 0xFFFFFF, 0x14639A};
}

/// Fusion, with flat tool bars and more air. It also outlines what Fusion would lose on a dark window.
class TThemeStyle : public QProxyStyle {
public:
    TThemeStyle() : QProxyStyle("Fusion") {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Both early returns keep Fusion from painting at all; the outlines further down go over
        // what Fusion has already drawn.
        if (element == PE_PanelButtonTool && option->state & State_AutoRaise) return DrawFlatButton(*option, *painter);
        if (element == PE_IndicatorDockWidgetResizeHandle) return DrawDivider(*option, *painter);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // Judged by the window colour in the option, not by the display mode, so a widget with a
        // palette of its own is treated by what it shows. Lightness runs from 0 to 255: the day
        // window comes to about 245 and the dusk one to about 43.
        const bool isDark = option->palette.window().color().lightness() < 128;
        if (isDark &&
            (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton || element == PE_FrameLineEdit)) {
            // Half the height as radius turns the outline of a square radio button into a circle:
            // 14 pixels high gives a radius of 7.
            DrawOutline(*option, *painter, element == PE_IndicatorRadioButton ? option->rect.height() / 2.0 : 2);
        }
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // Filling the ground and returning leaves out the shading and edge lines that Fusion gives
        // a tool bar.
        if (element == CE_ToolBar) return painter->fillRect(option->rect, option->palette.window());
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
        if (icon == SP_TitleBarCloseButton || icon == SP_DockWidgetCloseButton) return ToolIcon("x");
        return FollowingDisplayMode(QProxyStyle::standardIcon(icon, option, widget));
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ToolBarItemSpacing) return 2;
        if (metric == PM_ToolBarSeparatorExtent) return 11;
        // A line edit's caret is drawn in the colour of its text instead; the text areas are told one by one. A line
        // edit asks as it paints with its frame's option alone, which names it as the option's object.
        if (metric == PM_TextCursorWidth && qobject_cast<const QLineEdit*>(widget ? widget : StyleObjectOf(option))) {
            return 0;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override {
        // Zero means no for both hints: dialog buttons go without icons, and disabled text without
        // its etched shadow.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons || hint == SH_EtchDisabledText) return 0;
        return QProxyStyle::styleHint(hint, option, widget, result);
    }

private:
    // A metric may be asked for with neither widget nor option. The null then passes through the
    // cast, and the query falls to Fusion.
    static const QObject* StyleObjectOf(const QStyleOption* option) { return option ? option->styleObject : nullptr; }

    static void DrawRounded(const QRect& rect, QPainter& painter, const QPen& pen, const QBrush& brush, double radius) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        painter.setBrush(brush);
        // A one-pixel pen is centred on its path, so the path moves half a pixel inwards. A
        // rectangle 20 wide from 0 gets its sides at 0.5 and 19.5, which fills pixels 0 and 19
        // exactly and stays inside the area being painted.
        painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.restore();
    }

    static void DrawFlatButton(const QStyleOption& option, QPainter& painter) {
        QColor wash = option.palette.link().color();
        // Out of 255, so the link colour covers about a fifth of the ground when checked or
        // pressed, and about a tenth otherwise.
        wash.setAlpha(option.state & (State_On | State_Sunken) ? 52 : 24);
        DrawRounded(option.rect, painter, Qt::NoPen, wash, 5);
    }

    /// In place of Fusion's white grip, which shines by night.
    static void DrawDivider(const QStyleOption& option, QPainter& painter) {
        const QRect& gap = option.rect;
        const QRect line = gap.width() > gap.height() ? QRect(gap.left(), gap.center().y(), gap.width(), 1)
                                                      : QRect(gap.center().x(), gap.top(), 1, gap.height());
        painter.fillRect(line, option.palette.mid());
    }

    static void DrawOutline(const QStyleOption& option, QPainter& painter, double radius) {
        const QBrush& ink = option.state & State_HasFocus ? option.palette.link() : option.palette.mid();
        DrawRounded(option.rect, painter, ink.color(), Qt::NoBrush, radius);
    }
};

void UsePalette(DisplayMode mode) {
    QApplication::setPalette(ThemePalette(mode));
    // QToolTip keeps a palette of its own beside the application's, so it has to be told
    // separately.
    QToolTip::setPalette(ThemePalette(mode));
}

}  // namespace

// Light, Dark and Shadow are worked out from Button and Line, so bevels follow the mode without
// further entries in the table. For example, darker(200) halves the brightness of Line.
QPalette ThemePalette(DisplayMode mode) {
    const TThemeColors colors = ColorsOf(mode);
    QPalette palette;
    // The group All writes the disabled colours too. The three calls for Disabled must therefore
    // stay after the general ones, which would overwrite them.
    const auto set = [&](std::initializer_list<QPalette::ColorRole> roles, const QColor& color,
                         QPalette::ColorGroup group = QPalette::All) {
        for (const auto role : roles) palette.setColor(group, role, color);
    };
    set({QPalette::Window}, colors.Window);
    set({QPalette::Base, QPalette::ToolTipBase}, colors.Field);
    set({QPalette::AlternateBase}, colors.Stripe);
    set({QPalette::Button, QPalette::Midlight}, colors.Button);
    set({QPalette::Light}, colors.Button.lighter(120));
    set({QPalette::Mid}, colors.Line);
    set({QPalette::Dark}, colors.Line.darker(125));
    set({QPalette::Shadow}, colors.Line.darker(200));
    set({QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}, colors.Text);
    set({QPalette::PlaceholderText}, colors.Faint);
    set({QPalette::Highlight}, colors.Accent);
    set({QPalette::HighlightedText, QPalette::BrightText}, colors.OnAccent);
    set({QPalette::Link, QPalette::LinkVisited}, colors.Link);
    set({QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, colors.Faint, QPalette::Disabled);
    set({QPalette::Base}, colors.Window, QPalette::Disabled);
    set({QPalette::Highlight}, colors.Line, QPalette::Disabled);
    return palette;
}

// Needs an existing QApplication, which takes over the style and the caret keeper.
void ApplyTheme() {
    auto* style = new TThemeStyle;
    QApplication::setStyle(style);
    // The event reports later changes only, so the mode in force now is applied by hand.
    UsePalette(GetDisplayMode());
    // The style gives line edits a caret of no width, so without this call they would show none.
    DrawTextCaretsInTextColour();
    // The style is the context object, so the connection ends with it if another style replaces
    // it.
    QObject::connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, style, UsePalette);
}
