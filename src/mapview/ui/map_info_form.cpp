/*
 * Fills a read-only text box with the open map's information, once on construction and again at
 * each `OnInfoChange`. A text set from outside lasts until that signal replaces it.
 */
#include "mapview/ui/map_info_form.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

#include "core/translate.h"
#include "mapview/map_view.h"

TMapInfoForm::TMapInfoForm(TCvnMap& view, QWidget* parent)
    : TToolWindow(parent, "MapInfoForm", Translate("G06510", "Map Information")),
      memo_(Make<QPlainTextEdit>(this, "InfoMemo")) {
    memo_->setReadOnly(true);
    // The labels of the text are padded into a column.
    memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->addWidget(memo_);
    resize(560, 300);

    const auto follow = [this, &view] {
        const QString text = view.Host().GetMapInfoText();
        SetInfoText(text.isEmpty() ? Translate("Map.NoInformation", "No Map Information Available") : text);
    };
    connect(&view, &TCvnMap::OnInfoChange, this, follow);
    // The signal reports only later changes, so the map already open is read here.
    follow();
}

void TMapInfoForm::SetInfoText(const QString& text) {
    memo_->setPlainText(text);
}
