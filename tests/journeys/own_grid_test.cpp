/*
 * Drives the grid list and its editor through a scripted journey: two scale factors that are not
 * positive must leave the editor open, then a valid one must store the grid.
 */
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include "geodesy/projections/user_grid.h"
#include "support/app/journey.h"

namespace {

/// Presses OK in the grid editor with that scale factor typed.
void TryScaleFactor(QDialog& editor, const QString& scaleFactor) {
    Child<QLineEdit>(editor, "ScaleFactorEdit").setText(scaleFactor);
    Child<QDialogButtonBox>(editor, "Buttons").button(QDialogButtonBox::Ok)->click();
}

TEST_F(Journey, AGridOfTheUsersOwnNeedsAScaleFactorAboveNought) {
    const QStringList refused = {"0", "-0.9996"};
    User.Handle("UserGridDialog",
                [](QDialog& list) {
                    Press(list, "NewButton");
                    list.reject();
                })
        .Handle("EditGridDlg", [&](QDialog& editor) {
            Child<QLineEdit>(editor, "NameEdit").setText("Harbour");
            for (const QString& factor : refused) {
                TryScaleFactor(editor, factor);
                // The click returns before this check, so an editor still visible means that OK
                // did not close it.
                EXPECT_TRUE(editor.isVisible()) << "a scale factor of " << qPrintable(factor) << " is refused";
            }
            // Differs from the refused -0.9996 only in its sign.
            TryScaleFactor(editor, "0.9996");
        });
    // One message is expected for each refused factor, so two here; the list and this count stay
    // in step.
    for (int i = 0; i < refused.size(); ++i) User.Message("scale factor");
    Run("UserGrids");
    EXPECT_TRUE(User.Finished());
    // The assertion on the index ends the test before an empty result could be dereferenced.
    const auto index = UserGridList().IndexOf("Harbour");
    ASSERT_TRUE(index);
    EXPECT_EQ(UserGridList().Grids()[*index].Params().ScaleFactor, 0.9996);
}

}  // namespace
