#pragma once

#include <QStringList>

class QToolBar;
class QWidget;

/// Lays the tool bar's actions out by their object names, once the commands have joined it. In `order`, "-" stands
/// for a separator, "*" for the actions that it does not name (in the order they had), and ">" for `middle`, which
/// stretches and so pushes what follows to the right edge; without `middle` an empty space does that. Names that the
/// tool bar does not have are passed over.
void ArrangeTools(QToolBar& toolBar, const QStringList& order, QWidget* middle = nullptr);
