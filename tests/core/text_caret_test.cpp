#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <array>
#include <memory>

#include "support/test_support.h"

namespace {

/// Counts the pixels of the widget that are black: on a white field with red text, only Qt's own caret is.
int BlackPixels(QWidget& widget) {
    const QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int black = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) black += QColor(picture.pixel(x, y)).lightness() < 40;
    }
    return black;
}

/// A window with a field of each kind, white with red text. The fields keep Fusion's own caret, drawn as the inverse
/// of the white field under it, and so black: where the caret drawn in the text's colour covers it, none is seen.
struct TFields {
    TFields() {
        QPalette colours = window.palette();
        colours.setColor(QPalette::Base, Qt::white);
        colours.setColor(QPalette::Text, Qt::red);
        window.setPalette(colours);
        auto* column = new QVBoxLayout(&window);
        for (QWidget* field : All()) column->addWidget(field);
        for (QWidget* field : window.findChildren<QWidget*>()) field->setStyle(fusion.get());
        line->setText("Harbour");
        spin->setRange(0, 99999);
        spin->setValue(2101);
        plain->setPlainText("Anchorage\nNorth");
        rich->setPlainText("Fairway");
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    std::array<QWidget*, 4> All() const { return {line, spin, plain, rich}; }

    /// The widget that shows the caret of `field`.
    static QWidget& Surface(QWidget* field) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(field)) return *area->viewport();
        if (auto* box = qobject_cast<QAbstractSpinBox*>(field)) return *box->findChild<QLineEdit*>();
        return *field;
    }

    /// Qt's own caret of width 0 is the look's; the fields here draw theirs once more.
    static void ShowQtsCaret(QWidget* field) {
        if (auto* edit = qobject_cast<QPlainTextEdit*>(field)) edit->setCursorWidth(1);
        if (auto* edit = qobject_cast<QTextEdit*>(field)) edit->setCursorWidth(1);
    }

    const std::unique_ptr<QStyle> fusion{QStyleFactory::create("Fusion")};
    QWidget window;
    QLineEdit* line = new QLineEdit(&window);
    QSpinBox* spin = new QSpinBox(&window);
    QPlainTextEdit* plain = new QPlainTextEdit(&window);
    QTextEdit* rich = new QTextEdit(&window);
};

}  // namespace

TEST(TextCaret, StandsOverQtsOwnWhereverTheCursorGoes) {
    TFields fields;
    for (QWidget* field : fields.All()) {
        SCOPED_TRACE(field->metaObject()->className());
        QWidget& surface = TFields::Surface(field);
        field->setFocus();
        Settle();
        auto& caret = Child<QWidget>(surface, "TextCaret");
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_1, Qt::Key_Home, Qt::Key_Right}) {
            QTest::keyClick(field, key);
            Settle();
            TFields::ShowQtsCaret(field);
            ASSERT_TRUE(caret.isVisible()) << "after key " << key;
            EXPECT_EQ(BlackPixels(surface), 0) << "after key " << key;
            caret.hide();
            EXPECT_GT(BlackPixels(surface), 8) << "Qt's caret was not there to cover";
            caret.show();
        }
    }
}

TEST(TextCaret, BlinksInTheFieldWithTheFocusAlone) {
    TFields fields;
    fields.line->setFocus();
    Settle();
    auto& caret = Child<QWidget>(*fields.line, "TextCaret");
    EXPECT_TRUE(caret.isVisible());
    EXPECT_TRUE(WaitUntil([&] { return caret.isHidden(); }, std::chrono::seconds(2)));
    EXPECT_TRUE(WaitUntil([&] { return caret.isVisible(); }, std::chrono::seconds(2)));
    // Typing shows it at once.
    ASSERT_TRUE(WaitUntil([&] { return caret.isHidden(); }, std::chrono::seconds(2)));
    QTest::keyClick(fields.line, Qt::Key_A);
    EXPECT_TRUE(caret.isVisible());

    fields.plain->setFocus();
    Settle();
    EXPECT_TRUE(caret.isHidden());
    EXPECT_TRUE(Child<QWidget>(*fields.plain->viewport(), "TextCaret").isVisible());
    // A field that cannot be edited shows none.
    fields.line->setReadOnly(true);
    fields.line->setFocus();
    Settle();
    EXPECT_TRUE(caret.isHidden());
    EXPECT_TRUE(Child<QWidget>(*fields.plain->viewport(), "TextCaret").isHidden());
}
