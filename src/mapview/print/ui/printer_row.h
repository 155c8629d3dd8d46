#pragma once

#include <QWidget>

class QComboBox;
class QPrinter;

/// Chooses a printer, or a PDF file, and sets it up. A choice reaches the printer object at once.
class TPrinterRow : public QWidget {
    Q_OBJECT
public:
    TPrinterRow(QPrinter& printer, QWidget* parent);

signals:
    /// The paper may be another.
    void OnChange();

private:
    void ShowChoice();
    void Choose();
    void SetUp();

    QPrinter& printer_;
    QComboBox* printerComboBox_;
};
