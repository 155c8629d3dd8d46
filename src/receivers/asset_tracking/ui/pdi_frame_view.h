#pragma once

#include <QWidget>

#include "core/ui/dialog.h"
#include "gps/ports/modem.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TTrkIOPdiFrame;

/// The controls of a tracking unit's call: the modem and its dialling, what a call does with the unit's log, the
/// Cancel of a call, and its log.
class TPdiFrameView : public QWidget {
    Q_OBJECT
public:
    TPdiFrameView(TTrkIOPdiFrame& frame, QWidget* parent);

    /// Settings of the frame into the controls.
    void ShowSettings();
    /// The check boxes into the frame.
    void ApplySettings();

private:
    void ChangeModem();
    void EditDialing();
    void ShowModem();
    void AddLogLine(const QString& line);

    TTrkIOPdiFrame& frame_;
    QLabel* modem_;
    QCheckBox* download_;
    QCheckBox* clear_;
    QCheckBox* retry_;
    QCheckBox* log_;
    QPlainTextEdit* logMemo_;
    QLineEdit* logEdit_;
};

/// "Select Modem": the serial port of the modem.
class TModemSelectDlg : public TDialog {
    Q_OBJECT
public:
    TModemSelectDlg(const QString& port, QWidget* parent);
    QString Port() const;

private:
    QComboBox* ports_;
};

/// "Dialing Properties": how the modem is set up and dials.
class TModemDialingDlg : public TDialog {
    Q_OBJECT
public:
    TModemDialingDlg(TModemSettings& settings, QWidget* parent);

private:
    void Apply() override;

    TModemSettings& settings_;
    QLineEdit* init_;
    QComboBox* baudRate_;
    QCheckBox* pulse_;
};
