#pragma once

#include "vector/shapes/shape.h"
#include "vector/styles/feature_attachments.h"

enum class TLabelPosition { Above, Right, Below, Left, Centred };
/// Which segments of a line get its label.
enum class TLabelRepetition { None, Longest, Every, EverySecond, EveryThird };

/// How a layer is drawn, where its attachments say nothing else. Sizes are screen pixels.
struct TShapeStyle {
    TCvnPen Pen{QColor(0, 0, 0, 125)};
    TCvnBrush Brush{QColor(85, 107, 47, 125)};
    /// Takes this much from each side of a line; 0 for none.
    float CasingWidth = 0;
    QColor CasingColor = Qt::black;
    /// For points; without one they get a circle.
    QImage Symbol;
    double SymbolRadius = 3;
    bool UseFeatureImages = false;

    bool LabelsVisible = true;
    TCvnVectorFont Font{.Color = QColor(0, 0, 255, 125), .Name = LabelFontFallback};
    TLabelPosition LabelPosition = TLabelPosition::Right;
    bool LabelsAlongLines = false;
    TLabelRepetition Repetition = TLabelRepetition::EverySecond;
    bool LabelBoxFill = false;
    bool LabelBoxFrame = false;

    std::shared_ptr<TFeatureAttachments> Attachments;
};

/// Labels can be drawn by themselves, so that they lie over further layers.
enum class ShapePass { All, Geometry, Labels };

/// Draws what the layer has in view of a projection of the geographic plane.
void DrawShape(QPainter& painter, const TMapProjection& projection, const TCvnShape& layer, const TShapeStyle& style,
               ShapePass pass = ShapePass::All);
