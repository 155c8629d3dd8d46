#pragma once

#include <QPrinter>

#include <functional>

#include "core/ui/dialog.h"
#include "libraries/formats/text/text_layout.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

/// Lets the user pick fields from a catalogue, put them in order and choose their datum.
class TFieldsDialog : public TDialog {
public:
    /// After OK.
    const TTextLayout& Layout() const { return layout_; }

protected:
    TFieldsDialog(QWidget* parent, const QString& objectName, const QString& title, TFieldList catalogue,
                  int helpContext, const QString& changeDatum);
    /// Asks for the user grid when the layout has one.
    void Apply() override;

    QFormLayout* options_;
    TTextLayout layout_;

private:
    enum class Direction { Up, Down };

    QLayout* MakeTools();
    void AddSelected();
    void MoveSelected(Direction direction, bool allTheWay);
    void ShowDatum(const TDatum* datum);
    void UpdateButtons();

    TFieldList catalogue_;
    QListWidget* available_;
    QListWidget* chosen_;
    QLabel* datumLabel_;
    /// Each tool, with the list in which it needs a selection.
    std::vector<std::pair<QAction*, QListWidget*>> tools_;
};

class TExportFieldsDialog : public TFieldsDialog {
public:
    TExportFieldsDialog(QWidget* parent, DataKind kind);

protected:
    void Apply() override;

private:
    QCheckBox* descriptions_;
};

class TImportFieldsDialog : public TFieldsDialog {
public:
    TImportFieldsDialog(QWidget* parent, DataKind kind);

protected:
    /// Asks for the zone of UTM columns that come without one.
    void Apply() override;

private:
    QComboBox* delimiter_;
};

class TPrintFieldsDialog : public TFieldsDialog {
public:
    /// An empty `title` is that of the kind.
    TPrintFieldsDialog(QWidget* parent, DataKind kind, const QString& title = {});

    /// After OK. Printed to a file, each table after the first goes to a numbered file of its own, which the user
    /// agrees to replace. `selection` is taken only then, for the libraries may change while the question waits; an
    /// empty one prints nothing.
    void Print(const QString& title, const std::function<TDataSelection()>& selection);

protected:
    /// Asks where to print when there is no printer.
    void Apply() override;

private:
    bool SetUpPrinter();

    QPrinter printer_{QPrinter::HighResolution};
    QFont font_;
    QCheckBox* shadeRows_;
    QString firstFile_;
    int printed_ = 0;
};

/// "Export Waypoints" and so on.
QString ExportTitleOf(DataKind kind);
