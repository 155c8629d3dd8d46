#pragma once

#include "core/ui/dialog.h"

class QSpinBox;
class TCvnIntEdit;
class TDMSEdit;

// The dialogs that ask for one number about the view.

/// The interval of a projected grid, in metres.
class TScreenGridIntervalDlg : public TDialog {
public:
    explicit TScreenGridIntervalDlg(QWidget* parent);

    void SetInterval(int metres);
    int GetInterval() const;

private:
    TCvnIntEdit* intervalEdit_;
};

/// The interval of parallels and meridians, in arc-seconds.
class TScreenLLGridIntervalDlg : public TDialog {
public:
    explicit TScreenLLGridIntervalDlg(QWidget* parent);

    void SetInterval(int seconds);
    int GetInterval() const;

protected:
    void Apply() override { GetInterval(); }

private:
    TDMSEdit* intervalEdit_;
};

/// A label and a spin box named "SpinEdit".
class TSpinDialog : public TDialog {
protected:
    TSpinDialog(QWidget* parent, const QString& objectName, const QString& title, const QString& label);

    void Apply() override;

    QSpinBox* const SpinEdit;
};

class TCvnScaleDlg : public TSpinDialog {
public:
    explicit TCvnScaleDlg(QWidget* parent);

    void SetScale(int denominator);
    int GetScale() const;
};

class TCacheSizeDlg : public TSpinDialog {
public:
    TCacheSizeDlg(int megabytes, QWidget* parent);

    int GetMegabytes() const;
};
