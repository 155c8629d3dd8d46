#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include <functional>

class QToolBar;

/// A new widget owned by `parent`, with its object name: `nameEdit_ = Make<QLineEdit>(this, "NameEdit");`.
/// Further arguments go to the constructor before the parent.
template <class Widget, class... Arguments>
Widget* Make(QWidget* parent, const QString& objectName, Arguments&&... arguments) {
    auto* widget = new Widget(std::forward<Arguments>(arguments)..., parent);
    widget->setObjectName(objectName);
    return widget;
}

/// A window's own action, owned by `parent`. An exception from `run` is shown to the user.
QAction* MakeAction(QWidget* parent, const QString& objectName, const QString& caption, const QIcon& icon,
                    std::function<void()> run);
/// A push button that never takes Enter from OK. An exception from `run` is shown to the user.
QPushButton* MakeButton(QWidget* parent, const QString& objectName, const QString& caption, std::function<void()> run);

/// Fills `window` with its tool bar over its body, edge to edge, as the library windows have them.
void StackToolBarOver(QWidget& window, QToolBar& bar, QWidget& body);

/// A modal dialog: contents above a row of translated buttons, Enter for OK and Escape for Cancel.
class TDialog : public QDialog {
    Q_OBJECT
public:
    TDialog(QWidget* parent, const QString& objectName, const QString& title,
            QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    /// Shows it and gives whether the user accepted.
    bool Execute() { return exec() == Accepted; }
    void accept() override;

    QVBoxLayout* Body() const { return body_; }
    QDialogButtonBox* Buttons() const { return buttons_; }
    /// Appends rows of labels and fields to the body, in a frame when there is a title.
    QFormLayout* AddForm(const QString& title = {});

protected:
    /// Checks and stores what was entered when OK is pressed. An exception is shown and keeps the dialog open;
    /// ECancelled keeps it open without a word.
    virtual void Apply() {}
    void showEvent(QShowEvent* event) override;

private:
    void FocusFirstField();

    bool shown_ = false;
    QVBoxLayout* body_;
    QDialogButtonBox* buttons_;
};

/// A window that floats over the main window, is hidden rather than destroyed when closed, and remembers its place
/// in the settings section of its object name.
class TToolWindow : public QWidget {
    Q_OBJECT
public:
    TToolWindow(QWidget* parent, const QString& objectName, const QString& title);

    /// Shows it, in front and with the focus.
    void Present();

signals:
    void VisibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool placed_ = false;
};

/// A window with this property set to true keeps its placement under `Software\Corvane\Common`, where every edition
/// finds it, instead of under the running edition's key.
inline constexpr char SharedPlacementProperty[] = "sharedPlacement";

/// The settings section is the window's object name unless another is given.
void SaveFormPlacement(const QWidget& window, const QString& section = {});
/// A place that is on no screen any more is ignored.
void LoadFormPlacement(QWidget& window, const QString& section = {});
