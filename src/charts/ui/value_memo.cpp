#include "charts/ui/value_memo.h"

#include <QEvent>

TValueMemo::TValueMemo(QWidget* list) : QPlainTextEdit(list) {
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    UseHintColours();
    hide();
    list->installEventFilter(this);
}

void TValueMemo::ShowFrom(int left, const QString& value) {
    left_ = left;
    setPlainText(value);
    Place();
    show();
    raise();
}

bool TValueMemo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) Place();
    return QPlainTextEdit::eventFilter(watched, event);
}

/// The display mode changes the application's palette, of which the hint colours are taken anew.
void TValueMemo::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) UseHintColours();
}

void TValueMemo::Place() {
    const QWidget& list = *parentWidget();
    setGeometry(left_, 0, std::max(0, list.width() - left_), list.height());
}

void TValueMemo::UseHintColours() {
    QPalette hint = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        hint.setBrush(group, QPalette::Base, hint.brush(group, QPalette::ToolTipBase));
        hint.setBrush(group, QPalette::Text, hint.brush(group, QPalette::ToolTipText));
    }
    // Setting the palette changes it again, which must then find nothing to do.
    if (hint != palette()) setPalette(hint);
}
