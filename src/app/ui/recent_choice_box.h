#pragma once

#include <QComboBox>

/// A long list of coded choices under copies of the few that were last chosen, which are remembered by their text.
class TRecentChoiceBox : public QComboBox {
public:
    struct TChoice {
        QString Text;
        int Code;
    };

    TRecentChoiceBox(QString settingsSection, std::vector<TChoice> choices, QWidget* parent);

    int Code() const { return currentData().toInt(); }
    void SetCode(int code);

private:
    void Choose(int index);
    void Refill();

    QString section_;
    std::vector<TChoice> choices_;
    QStringList recent_;
};
