#pragma once

class QLabel;
class QWidget;

/// The edition's splash picture in a one-pixel black frame, for the left side of a dialog; hidden by dusk and night.
QLabel* MakeEditionBanner(QWidget* parent);
