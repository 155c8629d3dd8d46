#pragma once

#include <QDialog>

/// The navigation notice of the chart-firm editions. Its texts are the chart firm's own and are not translated.
class TSelvarinWarningDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSelvarinWarningDlg(QWidget* parent = nullptr);
};

/// True once the user has agreed to the notice in this run; shows it until then. A refusal ends the start.
bool ConfirmSelvarinWarning();
/// A new run of the program asks again.
void ForgetSelvarinWarning();
