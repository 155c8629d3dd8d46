#pragma once

#include <functional>

#include "core/ui/dialog.h"

class QCheckBox;
class QLineEdit;

/// Asks for the account of the exchange service, with the remembered address and password filled in.
class TQuenlinkLoginDialog : public TDialog {
    Q_OBJECT
public:
    explicit TQuenlinkLoginDialog(QWidget* parent);

    QString GetEmail() const;
    void SetEmail(const QString& email);
    QString GetPassword() const;
    void SetPassword(const QString& password);

    /// Loads the remembered values without showing anything; true when both an address and a password result.
    bool Execute();
    /// Loads them, asks, and stores them on OK.
    bool AskLogin();

private:
    void LoadRemembered();

    QLineEdit* email_;
    QLineEdit* password_;
    QCheckBox* remember_;
};

/// The same fields inside a window of its own; its OK stores them and calls `OnLogin`.
class TQuenlinkLoginFrame : public QWidget {
    Q_OBJECT
public:
    explicit TQuenlinkLoginFrame(QWidget* parent);

    QString GetEmail() const;
    QString GetPassword() const;
    void SetEmail(const QString& email);
    void SetPassword(const QString& password);

    std::function<void(TQuenlinkLoginFrame&)> OnLogin;

    void Submit();

private:
    QLineEdit* email_;
    QLineEdit* password_;
    QCheckBox* remember_;
};

/// A link label to a page of the service; hidden while the service's home page is not set.
QWidget* MakeServiceLink(QWidget* parent, const QString& objectName, const QString& caption, const QString& path);
