#pragma once

#include <QWidget>

class QAction;
class TAisInput;
class TCvnNmeaVdm;

/// Where the AIS input comes from. Its `actions()` are for the tool bar beside it.
class TAisReceiverPage : public QWidget {
public:
    TAisReceiverPage(TCvnNmeaVdm& traffic, TAisInput& input, QWidget* parent);

    void ChangePort();

private:
    QWidget* PortGroup();
    QWidget* NetworkGroup();
    void OpenTestFile();
    void ClearData();

    TCvnNmeaVdm& traffic_;
    TAisInput& input_;
};
