/*
 * Declares a base dialog that gathers fields together with the closures that store them, and the
 * track and route dialogs built on it. The derived constructors add fields through the protected
 * helpers; Apply later checks the distances and runs the closures.
 */
#pragma once

#include "core/text/font_text.h"
#include "core/ui/dialog.h"

class QCheckBox;
class TCvnDistEdit;
struct TLineStyleSettings;
template <class T>
struct TSetting;

/// What the options of tracks and of routes share. Each field is tied to its setting, and OK stores them all.
class TLineOptionsDialog : public TDialog {
protected:
    TLineOptionsDialog(QWidget* parent, const QString& objectName, const QString& title, int helpContext,
                       const TLineStyleSettings& style);

    void Apply() override;
    // `store` runs when the dialog is applied, after the caller has returned, so it must not refer
    // to the caller's locals.
    void OnApply(std::function<void()> store) { stores_.push_back(std::move(store)); }
    void AddSwitch(QFormLayout& form, const QString& objectName, const QString& caption, const TSetting<bool>& setting);
    /// Remembers its unit under `unitsName`.
    TCvnDistEdit* MakeDistance(const QString& objectName, const char* unitsName, double metres);
    void AddDistance(QFormLayout& form, const QString& objectName, const QString& label, const char* unitsName,
                     const TSetting<double>& setting);

private:
    std::vector<std::function<void()>> stores_;
    // Listed only so that Apply can refuse a negative distance.
    std::vector<TCvnDistEdit*> distances_;
};

/// Edits `TrackDefaults`.
class TTrackSettingsDlg : public TLineOptionsDialog {
public:
    explicit TTrackSettingsDlg(QWidget* parent);

private:
    void AddRecording();
    // Returns the box, because its tick is needed again when the limit is stored.
    QCheckBox* AddLimit(QFormLayout& form, const QString& caption, QWidget& edit, bool on);
    void AddDistanceLimit(QFormLayout& form, const QString& objectName, const QString& caption, const char* unitsName,
                          const TSetting<double>& setting);
};

/// Edits `RouteDefaults` and `RouteMoveWaypoints`.
class TRouteSettingsDlg : public TLineOptionsDialog {
public:
    explicit TRouteSettingsDlg(QWidget* parent);

private:
    void AddLabels();
    void ChooseFont();
    void AddEditing();

    // The font as chosen so far; the setting gets it on OK.
    TCvnFont font_;
};
