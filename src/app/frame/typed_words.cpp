#include "app/frame/typed_words.h"

#include <QKeyEvent>
#include <QWidget>

#include "core/ui/message_box.h"

TTypedWords::TTypedWords(QWidget& window) {
    window.installEventFilter(this);
}

bool TTypedWords::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) Type(*static_cast<QKeyEvent*>(event));
    return false;
}

void TTypedWords::Type(const QKeyEvent& key) {
    constexpr int WordLength = 3;
    if (key.modifiers() & Qt::ControlModifier) {
        if (key.key() == Qt::Key_E) typed_ = QString();
        return;
    }
    if (!typed_ || key.isAutoRepeat() || key.key() < Qt::Key_A || key.key() > Qt::Key_Z) return;
    if ((*typed_ += QChar(key.key())).size() < WordLength) return;
    const auto word = words_.find(*std::exchange(typed_, std::nullopt));
    if (word != words_.end()) ReportErrors(word->second);
}
