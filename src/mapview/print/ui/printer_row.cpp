/*
 * Keeps a combo box in step with a QPrinter that the caller owns. An entry's data is the printer
 * name, and the PDF entry, added last, carries an empty one. A pick travels from the box to the
 * printer in Choose, and ShowChoice brings the printer's state back to the box after construction
 * and after a setup dialog.
 */
#include "mapview/print/ui/printer_row.h"

#include <QComboBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include "core/translate.h"
#include "core/ui/dialog.h"

TPrinterRow::TPrinterRow(QPrinter& printer, QWidget* parent)
    : QWidget(parent), printer_(printer), printerComboBox_(Make<QComboBox>(this, "PrinterComboBox")) {
    for (const QString& name : QPrinterInfo::availablePrinterNames()) printerComboBox_->addItem(name, name);
    printerComboBox_->addItem(Translate("Print.PdfFile", "PDF file"), QString());
    ShowChoice();
    // `activated` comes from the user's picks alone, so the index that ShowChoice sets does not
    // run Choose.
    connect(printerComboBox_, &QComboBox::activated, this, &TPrinterRow::Choose);

    QPushButton* setup =
        MakeButton(this, "PrinterSetupButton", Translate("Print.Setup", "Setup..."), [this] { SetUp(); });
    setup->setToolTip(Translate("G07500", "Printer Setup"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(printerComboBox_, 1);
    layout->addWidget(setup);
}

void TPrinterRow::ShowChoice() {
    const bool native = printer_.outputFormat() == QPrinter::NativeFormat;
    const int index = native ? printerComboBox_->findData(printer_.printerName()) : -1;
    // A native printer that is not in the list falls back to PDF, whose entry is the last.
    if (index < 0) printer_.setOutputFormat(QPrinter::PdfFormat);
    printerComboBox_->setCurrentIndex(index < 0 ? printerComboBox_->count() - 1 : index);
}

void TPrinterRow::Choose() {
    const QString name = printerComboBox_->currentData().toString();
    // An empty file name also puts QPrinter back to its native format, so the PDF format must be
    // set after this.
    printer_.setOutputFileName({});
    if (name.isEmpty()) {
        printer_.setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer_.setOutputFormat(QPrinter::NativeFormat);
        printer_.setPrinterName(name);
    }
    emit OnChange();
}

void TPrinterRow::SetUp() {
    if (printer_.outputFormat() == QPrinter::PdfFormat) {
        QPageSetupDialog dialog(&printer_, this);
        dialog.setObjectName("PageSetupDialog");
        dialog.exec();
    } else {
        QPrintDialog dialog(&printer_, this);
        dialog.setWindowTitle(Translate("G07500", "Printer Setup"));
        dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
        dialog.exec();
    }
    // The print dialog can switch printers, so the box is read afresh, after a cancelled dialog
    // too.
    ShowChoice();
    emit OnChange();
}
