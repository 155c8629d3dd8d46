#include <QAbstractSpinBox>
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include "gps/ui/gps_window.h"
#include "journeys/night_pixels.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"

namespace {

/// The pixels of `field`'s inside that its caret changes: the field with focus against the same without.
QImage CaretOf(QWidget& focused, QLineEdit& field) {
    focused.setFocus();
    // Clear of the frame, which changes with the focus too.
    field.end(false);
    Settle();
    QImage caret = field.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    focused.clearFocus();
    Settle();
    const QImage without = field.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect inside = field.rect().adjusted(3, 3, -3, -3);
    for (int y = 0; y < caret.height(); ++y) {
        for (int x = 0; x < caret.width(); ++x) {
            if (!inside.contains(x, y) || caret.pixel(x, y) == without.pixel(x, y)) caret.setPixel(x, y, 0);
        }
    }
    return caret;
}

int Count(const QImage& caret) {
    int pixels = 0;
    for (int y = 0; y < caret.height(); ++y) {
        for (int x = 0; x < caret.width(); ++x) pixels += qAlpha(caret.pixel(x, y)) > 0;
    }
    return pixels;
}

}  // namespace

TEST_F(Journey, TextCaretsAndSelectionsByNightKeepToTheNightColours) {
    Run("Night");
    const QRgb ceiling = NightCeiling(App().Get<TCvnMap>().Projection());
    bool seen = false;
    User.Reject("DGPSDlg", [&](QDialog& dialog) {
        seen = true;
        Screenshot(dialog, "night-dgps");
        auto& host = Child<QLineEdit>(dialog, "HostEdit");
        auto& port = Child<QAbstractSpinBox>(dialog, "PortEdit");
        for (auto [focused, field] :
             {std::pair<QWidget*, QLineEdit*>{&host, &host}, {&port, port.findChild<QLineEdit*>()}}) {
            SCOPED_TRACE(qPrintable(focused->objectName()));
            const QImage caret = CaretOf(*focused, *field);
            // A caret is drawn, over most of a line's height, and dimly.
            EXPECT_GE(Count(caret), field->fontMetrics().height() / 2);
            EXPECT_EQ(BrightPixels(caret.convertToFormat(QImage::Format_RGB32), ceiling), "");
        }
        host.setText("dgps.example.net");
        host.setFocus();
        host.selectAll();
        EXPECT_EQ(BrightPixels(Screenshot(dialog, "night-dgps-selected"), ceiling), "");
    });
    Run("Dgps");
    EXPECT_TRUE(seen);

    // Dialogs whose spin box opens with its text selected, with the caret over the selection. The caret drawn in the
    // text's colour blinks on its own and covers Qt's: with the blink stopped and it hidden, nothing of Qt's shows.
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    for (const auto& [command, name] : {std::pair{"DisplayScale", "CvnScaleDlg"}, {"AisPort", "CommSettingsDlg"}}) {
        seen = false;
        User.Reject(name, [&, name = name](QDialog& dialog) {
            seen = true;
            // A busy machine may take a while to give the dialog the focus.
            dialog.activateWindow();
            EXPECT_TRUE(WaitUntil([&] {
                return QApplication::focusWidget() && dialog.isAncestorOf(QApplication::focusWidget());
            })) << name;
            Settle();
            // A spin box's or an editable combo box's own line edit.
            QWidget* focused = QApplication::focusWidget();
            auto* field = focused ? focused->findChild<QLineEdit*>() : nullptr;
            ASSERT_TRUE(field) << name;
            EXPECT_TRUE(field->hasSelectedText()) << name;
            Screenshot(dialog, QString("night-%1-selected").arg(name));
            Child<QWidget>(*field, "TextCaret").hide();
            EXPECT_EQ(BrightPixels(Screenshot(dialog, QString("night-%1-under-caret").arg(name)), ceiling), "") << name;
        });
        Run(command);
        EXPECT_TRUE(seen) << name;
    }
    QApplication::setCursorFlashTime(flash);
}

TEST_F(Journey, TheColourDialogByNightIsDarkBesideItsColours) {
    Run("Night");
    const QRgb ceiling = NightCeiling(App().Get<TCvnMap>().Projection());
    auto& gps = App().Get<TCvnGPSForm>();
    Run("GpsSettings");
    Child<QTabWidget>(gps, "Pages").setCurrentWidget(&Child<QWidget>(gps, "DisplayPage"));
    bool seen = false;
    User.Reject("ColorDialog", [&](QDialog& dialog) {
        seen = true;
        QImage picture = Screenshot(dialog, "night-colordialog").convertToFormat(QImage::Format_RGB32);
        // The colour field, the luminance strip, the chosen colour and the swatches show the colours as they are.
        QPainter blank(&picture);
        const QList<QByteArray> colours{"QColorPicker", "QColorLuminancePicker", "QColorShowLabel", "QWellArray"};
        for (QWidget* child : dialog.findChildren<QWidget*>()) {
            if (colours.contains(child->metaObject()->className())) {
                blank.fillRect(QRect(child->mapTo(&dialog, QPoint()), child->size()), Qt::black);
            }
        }
        blank.end();
        EXPECT_EQ(BrightPixels(picture, ceiling), "");
    });
    Press(gps, "ProjectionColorButton");
    EXPECT_TRUE(seen);
}

TEST_F(Journey, DashboardsShownOneAfterAnotherShareTheShortageOfHeight) {
    Run("Night");
    const QStringList dashboards{"GpsDashboard", "NavigationDashboard", "CompassDashboard"};
    // How much of what each content needs to show all of it is in view, least and most; a scroll bar shows below 1.
    const auto shares = [&] {
        double least = 1e9, most = 0;
        for (const QString& dashboard : dashboards) {
            auto& area = Child<QScrollArea>(Window(), dashboard + "Area");
            if (area.widget()->isHidden()) continue;
            const double share = double(area.viewport()->height()) / area.widget()->minimumSizeHint().height();
            least = std::min(least, share);
            most = std::max(most, std::min(share, 1.0));
        }
        return std::pair(least, most);
    };
    for (const QSize size : {QSize(1280, 800), QSize(1024, 600)}) {
        SCOPED_TRACE(size.height());
        for (const QString& dashboard : dashboards) Child<QDockWidget>(Window(), dashboard).hide();
        Window().resize(size);
        for (const QString& dashboard : dashboards) {
            Run("Show" + dashboard);
            Settle();
        }
        Screenshot(Window(), QString("dashboards-%1").arg(size.height()));
        const auto [least, most] = shares();
        EXPECT_LT(most - least, 0.05) << "one shows " << least << " of its content, another " << most;

        // Folded, the navigation leaves room enough for the other two.
        auto& fold = Child<QWidget>(Window(), "NavigationDashboardCaption");
        Press(fold, "FoldButton");
        Settle();
        Screenshot(Window(), QString("dashboards-folded-%1").arg(size.height()));
        EXPECT_GE(shares().first, 1.0);
        Press(fold, "FoldButton");
    }
}
