/*
 * Prints charts to PDF through the program's own commands and judges the result from outside, as
 * pixels rendered by pdftoppm and words drawn out by pdftotext. A test opens a chart with a red
 * line and a green mark, registers answers for the dialogs to come, and then runs the command that
 * raises them. The answers must stand before the command, since the dialogs open while it runs.
 * The two colours are what the page is searched for afterwards.
 */
#include <QComboBox>
#include <QMessageBox>
#include <QRadioButton>

#include "core/units/measurement_text.h"
#include "geodesy/entry/number_edits.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"
#include "support/mapview/test_maps.h"

namespace {

class PrintingJourney : public Journey {
protected:
    /// Opens a sample, with a line of three points and a named mark in view.
    void OpenWithRoute(const QString& sample) {
        User.File(SamplePath(sample));
        Run("OpenMapFile");
        auto& view = App().Get<TCvnMap>();
        view.ShowWholeMap();
        // Offsets are in pixels from the middle of the view, with y growing downwards, so the line
        // keeps its shape on screen whatever the chart's scale.
        for (const QPoint& offset : {QPoint(-60, 40), QPoint(0, -30), QPoint(70, 10)}) {
            route_.AddPoint({view.ScreenToLatLon(view.rect().center() + offset)});
        }
        route_.SetLineColor(Qt::red);
        route_.SetLineWidth(3);
        view.AddTrack(route_);
        TCvnMapObject& mark = view.AddMapObject(0);
        // Point 1 is the middle one, 30 pixels above the centre, so line and mark meet there.
        mark.SetPosition(route_.GetPoint(1).Location);
        mark.SetCaption("Anchorage");
        mark.SetCaptionPosition(TCaptionPosition::Above);
        mark.SetIcon(SolidIcon(Qt::green));
        mark.SetHidden(false);
    }

    // Takes the last printer in the list as the PDF one. Setting the index from code does not emit
    // activated, which Qt keeps for a user's choice, so the signal is sent by hand for the dialog
    // to react.
    static void ChoosePdf(QDialog& dialog) {
        auto& printers = Child<QComboBox>(dialog, "PrinterComboBox");
        printers.setCurrentIndex(printers.count() - 1);
        emit printers.activated(printers.currentIndex());
    }

    // Prints the open chart and gives the page as a picture at 130 pixels to the inch. The caller
    // registers the answer to the print dialog first; only the file name is answered here. With
    // CVN_SCREENSHOTS set, the picture is also kept in that folder.
    QImage PrintedPage(const QString& name) {
        const QString pdf = HomePath(name + ".pdf");
        User.File(pdf);
        Run("Print");
        const QImage page = QImage::fromData(RunTool("pdftoppm", {"-r", "130", pdf}));
        if (const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS"); !folder.isEmpty()) {
            page.save(folder + '/' + name + ".png");
        }
        return page;
    }

    static bool ShowsRouteAndMark(const QImage& page) {
        const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
        // A 32-bit image has no padding between its rows, so the whole buffer can be read as one
        // run of pixels.
        const std::span pixels(reinterpret_cast<const QRgb*>(rgb.constBits()), rgb.sizeInBytes() / sizeof(QRgb));
        const auto shows = [&](QRgb colour) {
            // The mask drops the alpha and the low three bits of each channel: for red, 248 to 255
            // matches in the red channel and 0 to 7 in the others. More than 100 such pixels are
            // needed, so a few stray ones do not count.
            return std::ranges::count_if(pixels, [=](QRgb pixel) { return ((pixel ^ colour) & 0xF8F8F8) == 0; }) > 100;
        };
        return shows(qRgb(255, 0, 0)) && shows(qRgb(0, 255, 0));
    }

private:
    // A member, so that it outlives OpenWithRoute, which hands it to the view before anything is
    // printed.
    TMapTrack route_;
};

}  // namespace

TEST_F(PrintingJourney, AScannedChartIsPrintedWithItsGridAndRoute) {
    REQUIRE_SAMPLES();
    OpenWithRoute("bsb/12205_1.KAP");
    Run("GridLines");
    User.Accept("CvnPrintDlg", ChoosePdf).Accept("GridSpacingDlg");
    EXPECT_TRUE(ShowsRouteAndMark(PrintedPage("printed_kap")));
    EXPECT_THAT(RunTool("pdftotext", {HomePath("printed_kap.pdf"), "-"}).toStdString(),
                testing::AllOf(testing::HasSubstr("12205_1.KAP"), testing::HasSubstr("Grid:")));
}

TEST_F(PrintingJourney, AVectorChartIsPrintedInDayColoursByNight) {
    REQUIRE_SAMPLES();
    OpenWithRoute("s57/tacoma/US5WA22M/US5WA22M.000");
    Run("GridLines");
    User.Accept("VectorPrintDlg", ChoosePdf);
    const QImage byDay = PrintedPage("printed_enc");
    EXPECT_TRUE(ShowsRouteAndMark(byDay));

    Run("Night");
    User.Accept("VectorPrintDlg");
    // The whole page is compared pixel by pixel, so a single night colour would fail it.
    EXPECT_TRUE(PrintedPage("printed_enc_night") == byDay);

    User.Accept("VectorPrintDlg", [](QDialog& dialog) { Press(dialog, "DraftCheckBox"); });
    EXPECT_TRUE(ShowsRouteAndMark(PrintedPage("printed_enc_draft")));
}

TEST_F(PrintingJourney, TheViewIsPrintedAsTheWindowShowsItWithoutADialog) {
    REQUIRE_SAMPLES();
    OpenWithRoute("bsb/19347_2.KAP");
    const QString pdf = HomePath("view.pdf");
    User.File(pdf);
    Run("PrintView");
    const QImage page = QImage::fromData(RunTool("pdftoppm", {"-r", "130", pdf}));
    if (const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS"); !folder.isEmpty())
        page.save(folder + "/printed_view.png");
    EXPECT_TRUE(ShowsRouteAndMark(page));
    const std::string text = RunTool("pdftotext", {"-raw", pdf, "-"}).toStdString();
    EXPECT_THAT(text, testing::AllOf(testing::HasSubstr("19347_2.KAP"), testing::HasSubstr("Print Scale 1 : ")));
}

TEST_F(PrintingJourney, AVectorChartPrintsItsViewThroughTheDialogAndKeepsTheSelection) {
    REQUIRE_SAMPLES();
    OpenWithRoute("s57/tacoma/US5WA22M/US5WA22M.000");
    auto& view = App().Get<TCvnMap>();
    const QRectF window = view.Projection().Viewport();
    const TLatLong shownNorthWest = view.ScreenToLatLon(window.topLeft());
    view.SetSelection(view.ScreenToLatLon(window.center()), view.ScreenToLatLon(window.center() + QPointF(40, 30)));
    const TLatLong first = view.GetSelectionCorner(0);
    // Stays empty if the dialog never opens, which the assertion after printing catches before the
    // value is read.
    std::optional<TLatLong> selectedWhilePrinting;
    User.Accept("VectorPrintDlg", [&](QDialog& dialog) {
        selectedWhilePrinting = view.GetSelectionCorner(1);
        ChoosePdf(dialog);
    });
    User.File(HomePath("view.pdf"));
    Run("PrintView");
    ASSERT_TRUE(selectedWhilePrinting);
    // The window's north-east corner while the dialog was open; the user's selection afterwards.
    EXPECT_NEAR(selectedWhilePrinting->Latitude, shownNorthWest.Latitude, 1e-6);
    EXPECT_EQ(view.GetSelectionCorner(0), first);
    EXPECT_TRUE(QFile::exists(HomePath("view.pdf")));
}

TEST_F(PrintingJourney, AScaleThatFitsOnlyOnLandscapeComesBackWhenThePaperIsTurned) {
    REQUIRE_SAMPLES();
    OpenWithRoute("bsb/12205_1.KAP");
    qint64 wanted = 0;
    std::optional<qint64> afterSetup;
    User.Handle("CvnPrintDlg",
                [&](QDialog& dialog) {
                    ChoosePdf(dialog);
                    auto& scale = Child<TCvnIntEdit>(dialog, "ScaleEdit");
                    // The window is wider than an upright page, so turned paper takes a larger scale.
                    wanted = scale.Value() * 4 / 5;
                    Press(dialog, "ScaleRadioButton");
                    scale.SetValue(wanted);
                    // This first acceptance is refused with the message handled below, and the
                    // dialog stays open for the paper to be turned.
                    dialog.accept();
                    Press(dialog, "PrinterSetupButton");
                    // Read before the second acceptance, to show that the setup alone brought the
                    // wanted scale back.
                    afterSetup = scale.Value();
                    Screenshot(dialog, "print_scale_after_setup");
                    dialog.accept();
                })
        .Handle("MessageBox",
                [](QDialog& dialog) {
                    auto& box = static_cast<QMessageBox&>(dialog);
                    EXPECT_THAT(box.text().toStdString(), testing::HasSubstr("It fits on landscape paper"));
                    Screenshot(dialog, "print_scale_refused");
                    box.reject();
                })
        .Accept("PageSetupDialog", [](QDialog& dialog) { Child<QRadioButton>(dialog, "landscape").click(); });
    const QImage page = PrintedPage("printed_landscape");
    ASSERT_TRUE(afterSetup);
    EXPECT_EQ(*afterSetup, wanted);
    // Wider than high proves that the landscape choice reached the printed page and not just the
    // dialog.
    EXPECT_GT(page.width(), page.height());
    EXPECT_THAT(RunTool("pdftotext", {HomePath("printed_landscape.pdf"), "-"}).toStdString(),
                testing::HasSubstr(FormatScale(wanted).toStdString()));
}
