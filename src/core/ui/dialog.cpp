#include "core/ui/dialog.h"

#include <QAction>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolBar>

#include "core/ui/button_texts.h"
#include "core/ui/message_box.h"
#include "platform/settings.h"

namespace {

enum class StoredWindowState { Normal, Minimised, Maximised };

Settings PlacementKey(const QWidget& window, const QString& section) {
    const QString name = section.isEmpty() ? window.objectName() : section;
    return window.property(SharedPlacementProperty).toBool() ? CommonSettings(name) : AppSettings(name);
}

}  // namespace

QAction* MakeAction(QWidget* parent, const QString& objectName, const QString& caption, const QIcon& icon,
                    std::function<void()> run) {
    auto* action = Make<QAction>(parent, objectName, icon, caption);
    QObject::connect(action, &QAction::triggered, parent, [run = std::move(run)] { ReportErrors(run); });
    return action;
}

QPushButton* MakeButton(QWidget* parent, const QString& objectName, const QString& caption, std::function<void()> run) {
    auto* button = Make<QPushButton>(parent, objectName, caption);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, parent, [run = std::move(run)] { ReportErrors(run); });
    return button;
}

void StackToolBarOver(QWidget& window, QToolBar& bar, QWidget& body) {
    auto* layout = new QVBoxLayout(&window);
    layout->setSpacing(0);
    layout->setContentsMargins({});
    layout->addWidget(&bar);
    layout->addWidget(&body, 1);
    bar.setIconSize({20, 20});
}

TDialog::TDialog(QWidget* parent, const QString& objectName, const QString& title,
                 QDialogButtonBox::StandardButtons buttons)
    : QDialog(parent), body_(new QVBoxLayout), buttons_(Make<QDialogButtonBox>(this, "Buttons", buttons)) {
    setObjectName(objectName);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body_, 1);
    layout->addWidget(buttons_);
    NameStandardButtons(*buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TDialog::accept() {
    // An edit takes its text over when it loses the focus, which Enter alone does not bring about.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    if (ReportErrors([this] { Apply(); })) QDialog::accept();
}

void TDialog::showEvent(QShowEvent* event) {
    if (!std::exchange(shown_, true)) FocusFirstField();
    QDialog::showEvent(event);
}

/// The buttons are made before the contents, and so would come first.
void TDialog::FocusFirstField() {
    const auto takesFocus = [this](const QWidget* widget) {
        return widget->focusPolicy() & Qt::TabFocus && !buttons_->isAncestorOf(widget) && widget->window() == this;
    };
    QWidget* first = nextInFocusChain();
    while (first != this && !(takesFocus(first) && first->isEnabled() && first->isVisibleTo(this))) {
        first = first->nextInFocusChain();
    }
    // The chain is a ring, so starting at the first field is all that it takes.
    if (first != this && (!focusWidget() || buttons_->isAncestorOf(focusWidget()))) first->setFocus(Qt::TabFocusReason);
}

QFormLayout* TDialog::AddForm(const QString& title) {
    auto* form = new QFormLayout;
    if (title.isEmpty()) {
        body_->addLayout(form);
    } else {
        auto* group = new QGroupBox(title, this);
        group->setLayout(form);
        body_->addWidget(group);
    }
    return form;
}

TToolWindow::TToolWindow(QWidget* parent, const QString& objectName, const QString& title) : QWidget(parent, Qt::Tool) {
    setObjectName(objectName);
    setWindowTitle(title);
}

void TToolWindow::Present() {
    show();
    raise();
    activateWindow();
}

void TToolWindow::showEvent(QShowEvent* event) {
    if (!std::exchange(placed_, true)) LoadFormPlacement(*this);
    if (!event->spontaneous()) emit VisibilityChanged(true);
}

void TToolWindow::hideEvent(QHideEvent* event) {
    SaveFormPlacement(*this);
    if (!event->spontaneous()) emit VisibilityChanged(false);
}

void TToolWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        close();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void SaveFormPlacement(const QWidget& window, const QString& section) {
    const Settings key = PlacementKey(window, section);
    key.WriteInt("State",
                 static_cast<int>(window.isMaximized() ? StoredWindowState::Maximised : StoredWindowState::Normal));
    const QRect bounds = window.isMaximized() ? window.normalGeometry() : window.geometry();
    if (bounds.isEmpty()) return;
    key.WriteInt("Left", bounds.x());
    key.WriteInt("Top", bounds.y());
    key.WriteInt("Width", bounds.width());
    key.WriteInt("Height", bounds.height());
}

void LoadFormPlacement(QWidget& window, const QString& section) {
    const Settings key = PlacementKey(window, section);
    const auto read = [&](const char* name, int current) {
        return std::clamp(key.ReadInt(name, current), -SHRT_MAX, SHRT_MAX);
    };
    const QRect now = window.geometry();
    const QRect bounds(read("Left", now.x()), read("Top", now.y()), read("Width", now.width()),
                       read("Height", now.height()));
    if (bounds != now && QGuiApplication::screenAt(bounds.center())) window.setGeometry(bounds);
    if (key.ReadInt("State") == static_cast<int>(StoredWindowState::Maximised))
        window.setWindowState(Qt::WindowMaximized);
}
