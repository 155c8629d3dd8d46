#pragma once

#include <QWidget>

#include <functional>

#include "core/ui/dialog.h"
#include "raster/bsb/chart_photos.h"

class QCheckBox;
class QLabel;
class QTreeWidget;

/// A photograph in a window of its own: the picture, scrollable, and its description below it.
class TMaptechPictureForm : public QWidget {
    Q_OBJECT
public:
    explicit TMaptechPictureForm(QWidget* parent = nullptr);

    /// Throws ECorvane when the photograph cannot be read.
    void LoadPicture(const QString& fileName);
    const QString& FileName() const { return fileName_; }

private:
    QString fileName_;
    QLabel* picture_;
    QLabel* description_;
};

/// Shows the viewer of a photograph, made and loaded when none is open. Null when it cannot be read.
TMaptechPictureForm* ShowPicture(const QString& fileName);
void ClosePictureViewers();

/// "BSB Photos": the photographs of the open chart, with the switch that shows them on the chart.
class TMaptechPicturesForm : public TToolWindow {
    Q_OBJECT
public:
    explicit TMaptechPicturesForm(QWidget* parent = nullptr);
    ~TMaptechPicturesForm() override;

    /// Takes a photograph whose position it is given; without it, all are taken.
    std::function<bool(const TLatLong& position)> OnFilter;

    /// Throws EMissingComponent without the engine that reads them.
    void LoadPictures(const QString& folder);
    int GetPictureCount() const { return int(pictures_.size()); }
    /// Null out of range.
    const TMaptechPictureInfo* GetPicture(int index) const;
    void SelectPicture(const TMaptechPictureInfo* picture);
    bool IsShownOnChart() const;
    /// Closes every viewer and forgets the photographs.
    void Clear();
    /// What a double click does: a viewer for each selected photograph, then the focused one is found on the chart.
    void ShowSelected();

signals:
    void FindOnChart(const TMaptechPictureInfo& picture);
    void ShowOnChartChanged(bool shown);

private:
    const TMaptechPictureInfo* Focused() const;

    std::vector<TMaptechPictureInfo> pictures_;
    QTreeWidget* list_;
    QCheckBox* showOnChart_;
};
