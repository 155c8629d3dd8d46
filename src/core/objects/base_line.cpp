/*
 * Each setter for a single field copies the whole style, changes one member through a member
 * pointer and passes the copy to `SetStyle`, whose comparison decides whether listeners hear of
 * it. Style signals ignore the update lock, which holds back only what goes through
 * `NotifyChange`.
 */
#include "core/objects/base_line.h"

template <class T>
void TCvnBaseLine::SetStyleField(T TStoredLineStyle::*field, T value) {
    TStoredLineStyle style = style_;
    style.*field = value;
    SetStyle(style);
}

void TCvnBaseLine::SetLineColor(const QColor& color) {
    SetStyleField(&TStoredLineStyle::LineColor, ColorToBgr(color));
}

void TCvnBaseLine::SetFillColor(const QColor& color) {
    SetStyleField(&TStoredLineStyle::FillColor, ColorToBgr(color));
}

void TCvnBaseLine::SetLineWidth(int width) {
    SetStyleField(&TStoredLineStyle::LineWidth, width);
}

void TCvnBaseLine::SetMarkerSize(int size) {
    SetStyleField(&TStoredLineStyle::MarkerSize, size);
}

void TCvnBaseLine::SetHidden(bool hidden) {
    SetStyleField(&TStoredLineStyle::Hidden, hidden);
}

void TCvnBaseLine::SetStyle(const TStoredLineStyle& style) {
    if (style == style_) return;
    style_ = style;
    emit OnStyleChange();
}

void TCvnBaseLine::EndUpdate() {
    if (updateLock_ > 0 && --updateLock_ == 0 && changePending_) NotifyChange();
}

void TCvnBaseLine::NotifyChange() {
    // During an update this only leaves a mark; the last `EndUpdate` comes back here and clears it
    // before `Changed` runs.
    changePending_ = IsUpdating();
    if (!changePending_) Changed();
}
