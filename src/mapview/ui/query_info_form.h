#pragma once

#include <QLabel>

/// One line about what lies under the pointer. Its owner places and shows it; it hides when the pointer moves onto it.
class TCvnQueryInfoForm : public QLabel {
    Q_OBJECT
public:
    explicit TCvnQueryInfoForm(QWidget* parent);

    /// Takes the size of the text.
    void ShowText(const QString& text);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};
