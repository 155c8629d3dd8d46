#pragma once

#include <QColor>
#include <QObject>

#include "platform/stored_color.h"

/// How a route or track is drawn, as its file holds it; the colours are 0x00BBGGRR.
struct TStoredLineStyle {
    std::uint32_t LineColor = 0;
    std::uint32_t FillColor = 0;
    int LineWidth = 0;
    int MarkerSize = 0;
    bool Hidden = false;

    bool operator==(const TStoredLineStyle&) const = default;
};

/// What routes and tracks share: a name, the way they are drawn, and changes that can be gathered into one.
class TCvnBaseLine : public QObject {
    Q_OBJECT
public:
    QString Name;

    QColor LineColor() const { return ColorFromBgr(style_.LineColor); }
    QColor FillColor() const { return ColorFromBgr(style_.FillColor); }
    int LineWidth() const { return style_.LineWidth; }
    int MarkerSize() const { return style_.MarkerSize; }
    bool Hidden() const { return style_.Hidden; }
    const TStoredLineStyle& Style() const { return style_; }

    void SetLineColor(const QColor& color);
    void SetFillColor(const QColor& color);
    void SetLineWidth(int width);
    void SetMarkerSize(int size);
    void SetHidden(bool hidden);
    void SetStyle(const TStoredLineStyle& style);

    /// These nest; the last `EndUpdate` reports the changes made meanwhile as one. Prefer `TUpdateLock`.
    void BeginUpdate() { ++updateLock_; }
    void EndUpdate();
    bool IsUpdating() const { return updateLock_ > 0; }

signals:
    /// The points changed; their legs are up to date.
    void OnChange();
    /// A colour, a size or the visibility took another value.
    void OnStyleChange();

protected:
    /// Calls `Changed` now, or when the update ends.
    void NotifyChange();
    /// Overrides end by calling this one, which raises `OnChange`.
    virtual void Changed() { emit OnChange(); }

private:
    template <class T>
    void SetStyleField(T TStoredLineStyle::*field, T value);

    TStoredLineStyle style_;
    int updateLock_ = 0;
    bool changePending_ = false;
};

/// Gathers the changes to a route or track until the end of the scope.
class TUpdateLock {
public:
    explicit TUpdateLock(TCvnBaseLine& line) : line_(line) { line_.BeginUpdate(); }
    ~TUpdateLock() { line_.EndUpdate(); }
    TUpdateLock(const TUpdateLock&) = delete;
    TUpdateLock& operator=(const TUpdateLock&) = delete;

private:
    TCvnBaseLine& line_;
};
