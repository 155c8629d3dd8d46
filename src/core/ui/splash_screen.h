#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "platform/settings.h"

inline const TSetting<bool> SplashScreenEnabled{"Preferences", "SplashScreen", true};

/// The edition's picture, shown while the program starts. A click closes it.
class TCvnSplashScreen : public QWidget {
    Q_OBJECT
public:
    TCvnSplashScreen();
    ~TCvnSplashScreen() override;

    /// The line that start-up steps overwrite; painted at once.
    void SetStatusText(const QString& text);
    QString StatusText() const { return statusLine_ ? lines_[*statusLine_].Text : QString(); }
    void AddLine(const QString& text, bool large = false, bool highlighted = false);
    void SetBottomText(const QString& text);

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct TLine {
        QString Text;
        QColor Color;
        bool Large = false;
        bool Highlighted = false;
    };

    void FitLines();
    void PaintTitle(QPainter& painter) const;
    void PaintLines(QPainter& painter) const;

    QPixmap picture_;
    QSize pictureSize_;
    QColor background_;
    QColor ink_;
    std::vector<TLine> lines_;
    std::optional<std::size_t> statusLine_;
    QString bottomText_;
};

/// Opens the splash screen for as long as the result lives. Null when the user has switched it off.
std::unique_ptr<TCvnSplashScreen> ShowSplashScreen();
/// Does nothing while there is no splash screen.
void ShowSplashStatus(const QString& text);

/// The notice shown while a chart-card chart opens.
class TSelvarinWaitDlg : public QWidget {
public:
    explicit TSelvarinWaitDlg(QWidget* owner);

    void setVisible(bool visible) override;
};
