#pragma once

#include <QPlainTextEdit>

/// Shows one long value in full, over the right part of the list that it belongs to, in the hint colours of the display
/// mode. It keeps its place on the list's right edge as the list is resized.
class TValueMemo : public QPlainTextEdit {
public:
    explicit TValueMemo(QWidget* list);

    /// Covers the list from `left` (in the list's pixels) to its right edge, over its whole height, and comes to the
    /// front.
    void ShowFrom(int left, const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Place();
    void UseHintColours();

    int left_ = 0;
};
