#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

/// The small window of work that keeps the interface thread busy. It cannot be cancelled. Make it on the stack, `show`
/// it and advance it: it paints itself without running the event loop.
class TProgressForm : public QWidget {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* owner = nullptr);

    void SetMin(int value);
    void SetMax(int value);
    void SetPosition(int value);
    int GetPosition() const { return position_; }
    void StepIt() { SetPosition(position_ + 1); }

    /// A fixed text in place of the count.
    void SetMessage(const QString& text);
    /// A bold line above the bar; an empty text removes it.
    void SetHeading(const QString& text);

    void setVisible(bool visible) override;

private:
    void Refresh();
    void FitContents();

    QLabel* heading_;
    QProgressBar* bar_;
    QLabel* info_;
    QString message_;
    int position_ = 0;
    int paintedPosition_ = 0;
    QElapsedTimer sincePaint_;
};
