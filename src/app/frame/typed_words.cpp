/*
 * Watches the window's key presses without consuming them, and matches each one twice: against a
 * three-letter word begun by Ctrl+E, and against chords of held letters.
 */
#include "app/frame/typed_words.h"

#include <QKeyEvent>
#include <QWidget>

#include "core/ui/message_box.h"

TTypedWords::TTypedWords(QWidget& window) {
    window.installEventFilter(this);
}

bool TTypedWords::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        Type(*static_cast<QKeyEvent*>(event));
        Hold(*static_cast<QKeyEvent*>(event));
    } else if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        for (TChord& chord : chords_) chord.Held = 0;
    }
    return false;
}

void TTypedWords::Hold(const QKeyEvent& key) {
    if (key.isAutoRepeat() || key.modifiers() & Qt::ControlModifier) return;
    for (TChord& chord : chords_) {
        // A key that does not match leaves the progress as it was; only a release or a completed
        // chord resets it.
        if (key.key() != chord.Letters.at(chord.Held).unicode()) continue;
        if (++chord.Held < chord.Letters.size()) continue;
        chord.Held = 0;
        ReportErrors(chord.Run);
    }
}

void TTypedWords::Type(const QKeyEvent& key) {
    constexpr int WordLength = 3;
    if (key.modifiers() & Qt::ControlModifier) {
        if (key.key() == Qt::Key_E) typed_ = QString();
        return;
    }
    if (!typed_ || key.isAutoRepeat() || key.key() < Qt::Key_A || key.key() > Qt::Key_Z) return;
    if ((*typed_ += QChar(key.key())).size() < WordLength) return;
    // Taking the word ends the typing before its action runs, so even an unknown word needs a new
    // Ctrl+E. With A, B, C the first two letters return above, and the third looks up "ABC".
    const auto word = words_.find(*std::exchange(typed_, std::nullopt));
    if (word != words_.end()) ReportErrors(word->second);
}
