#include "core/ui/text_caret.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include <utility>

namespace {

constexpr int CaretWidth = 1;  // logical pixels, as Qt's own
const QString CaretName = "TextCaret";

/// The caret: a bar in the colour of the text, over the field, that lets the mouse through.
class TCaretBar : public QWidget {
public:
    explicit TCaretBar(QWidget& surface) : QWidget(&surface) {
        setObjectName(CaretName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), palette().text()); }
};

/// The widget that a field draws its text on, and where its caret stands there; no widget while it shows none.
struct TCaretPlace {
    QWidget* Surface = nullptr;
    QRect Bar;
};

template <class TextEdit>
TCaretPlace PlaceInText(TextEdit& edit) {
    if (!edit.hasFocus() || !(edit.textInteractionFlags() & (Qt::TextEditable | Qt::TextSelectableByKeyboard))) {
        return {};
    }
    if (edit.cursorWidth() != 0) edit.setCursorWidth(0);
    const QRect line = edit.cursorRect();
    return {edit.viewport(), QRect(line.left(), line.top(), CaretWidth, line.height() - 1)};
}

TCaretPlace PlaceOf(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        // A field with an input mask marks the character at the cursor instead, as Qt does.
        if (!line->hasFocus() || line->isReadOnly() || !line->inputMask().isEmpty()) return {};
        // Qt gives the caret's place widened by five pixels on the left and four on the right, and two pixels deeper.
        const QRect wide = line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return {line, QRect(wide.left() + 5, wide.top(), CaretWidth, wide.height() - 2)};
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return PlaceInText(*plain);
    if (auto* rich = qobject_cast<QTextEdit*>(field)) return PlaceInText(*rich);
    return {};
}

/// The field whose caret the focus shows: a spin box or an editable combo box has it for its line edit.
QWidget* FieldOf(QWidget* focused) {
    if (!focused || PlaceOf(focused).Surface) return focused;
    for (auto* line : focused->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        if (line->hasFocus()) return line;
    }
    return nullptr;
}

/// Follows the focus from field to field, and blinks the caret of the one that has it.
class TCaretKeeper : public QObject {
public:
    TCaretKeeper() : QObject(qApp) {
        connect(&blink_, &QTimer::timeout, this, [this] {
            if (bar_) bar_->setVisible(bar_->isHidden());
        });
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(FieldOf(now)); });
    }

protected:
    /// Whatever moves the text under the caret, such as a scroll or a new size, repaints the field.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && bar_ && watched == bar_->parent()) {
            QMetaObject::invokeMethod(
                this, [this] { Place(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Follow(QWidget* field) {
        if (field == field_) return;
        if (field_) disconnect(field_, nullptr, this, nullptr);
        if (bar_) {
            bar_->hide();
            bar_->parentWidget()->removeEventFilter(this);
        }
        blink_.stop();
        field_ = field;
        const TCaretPlace place = PlaceOf(field);
        bar_ = place.Surface ? BarOn(*place.Surface) : nullptr;
        if (!bar_) return;
        place.Surface->installEventFilter(this);
        // Moving the cursor or typing shows the caret at once.
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            connect(line, &QLineEdit::cursorPositionChanged, this, &TCaretKeeper::Restart);
            connect(line, &QLineEdit::textChanged, this, &TCaretKeeper::Restart);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
            connect(plain, &QPlainTextEdit::cursorPositionChanged, this, &TCaretKeeper::Restart);
        } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
            connect(rich, &QTextEdit::cursorPositionChanged, this, &TCaretKeeper::Restart);
        }
        Restart();
    }

    static TCaretBar* BarOn(QWidget& surface) {
        auto* bar = static_cast<TCaretBar*>(surface.findChild<QWidget*>(CaretName, Qt::FindDirectChildrenOnly));
        return bar ? bar : new TCaretBar(surface);
    }

    void Restart() {
        if (!Place()) return;
        bar_->raise();
        bar_->show();
        if (const int flash = QApplication::cursorFlashTime(); flash > 0) blink_.start(flash / 2);
    }

    /// Moves the caret to the cursor. False, with the caret hidden, when the field shows none now.
    bool Place() {
        if (!bar_) return false;
        const TCaretPlace place = PlaceOf(field_);
        if (place.Surface != bar_->parentWidget()) {
            bar_->hide();
            blink_.stop();
            return false;
        }
        if (bar_->geometry() != place.Bar) bar_->setGeometry(place.Bar);
        return true;
    }

    QPointer<QWidget> field_;
    QPointer<TCaretBar> bar_;
    QTimer blink_;
};

}  // namespace

void DrawTextCaretsInTextColour() {
    static bool drawing = false;
    if (!std::exchange(drawing, true)) new TCaretKeeper;  // which the application owns
}
