#pragma once

#include <initializer_list>

class QDialog;
class QWidget;

/// Lays out a dialog that picks maps to import: `body` above, and below it `leftButtons` at the left and "&OK",
/// "&Cancel" and "&Help..." at the right. OK accepts, Cancel rejects, Help and F1 open the guide at `helpContext`.
void LayOutImportDialog(QDialog& dialog, QWidget& body, std::initializer_list<QWidget*> leftButtons, int helpContext);
