#pragma once

#include <QTabWidget>

class QFormLayout;
class TCvnGribData;
struct TGribPenSettings;

/// How barbs and contours are drawn. Each change is stored and shown at once.
class TGribOptions : public QTabWidget {
public:
    TGribOptions(TCvnGribData& layer, QWidget* parent);

    /// The spacing is that of the layer's contour field.
    void LoadControls();

private:
    QFormLayout& AddPenPage(const QString& name, const QString& title, const TGribPenSettings& pen);
    void AddSpacing(QFormLayout& form);
    void Change(const std::function<void()>& store);

    TCvnGribData& layer_;
    std::vector<std::function<void()>> loaders_;
    bool loading_ = false;
};
