/*
 * Builds one collection record from a list of ENC cells. A local engine reads the cells in turn,
 * and its error callback puts each flawed cell to the user's standing or fresh answer. A cell that
 * fails only adds a message, while cancelling ends the run without a record. Once the cells are
 * in, the engine settles their order and the record is made from its charts.
 */
#include "charts/engine/enc_import.h"

#include "charts/engine/enc_record.h"
#include "charts/engine/s57.h"
#include "core/translate.h"
#include "platform/paths.h"

namespace {

/// The answer for all cells, once the user gave one.
class TFlawAnswers {
public:
    explicit TFlawAnswers(const TEncImportCalls& calls) : calls_(calls) {}

    bool Cancelled() const { return cancelled_; }

    // A cancellation or an answer for all cells settles the matter before the user is asked again.
    bool Refuse(const QString& cell) {
        if (cancelled_ || refuseAll_) return true;
        if (acceptAll_ || !calls_.AskAboutFlaws) return false;
        switch (calls_.AskAboutFlaws(cell)) {
            case EncFlawAnswer::Yes: return false;
            case EncFlawAnswer::YesToAll: acceptAll_ = true; return false;
            case EncFlawAnswer::NoToAll: refuseAll_ = true; return true;
            case EncFlawAnswer::Cancel: cancelled_ = true; return true;
            // A plain No turns down this cell alone, so the next flawed cell is asked about again.
            default: return true;
        }
    }

private:
    // Held by reference, so the caller's object must outlive this one.
    const TEncImportCalls& calls_;
    bool acceptAll_ = false;
    bool refuseAll_ = false;
    bool cancelled_ = false;
};

}  // namespace

TEncImport ImportEncCollection(const QStringList& cells, const QString& name, const TEncImportCalls& calls) {
    TEncImport result;
    if (cells.isEmpty()) return result;
    TFlawAnswers answers(calls);
    TS57 engine;
    bool refused = false;
    engine.OnError = [&](const QString& cell, const QString&, bool& refuse) {
        // AddChartFile returns false both for a refused cell and for one the engine passes over;
        // this flag keeps a refusal from being reported as an error.
        refused = refuse = answers.Refuse(cell);
    };
    engine.BeginUpdate();
    for (int i = 0; i < int(cells.size()); ++i) {
        if (calls.Reading) calls.Reading(cells[i], i);
        refused = false;
        try {
            // Passed over without a word by the engine: no S-57 file, or one that ended the program before.
            if (!engine.AddChartFile(cells[i], false) && !refused) {
                result.Errors << FileNameOf(cells[i]) + Translate("Chart.NotRead", ": The chart could not be read");
            }
        } catch (const ECancelled&) {
            // A cancellation leaves the import altogether instead of becoming the message of one
            // cell.
            throw;
        } catch (const ECorvane& error) {
            result.Errors << error.Message();
        }
        if (answers.Cancelled()) {
            result.Cancelled = true;
            return result;
        }
    }
    engine.EndUpdate();
    if (engine.Charts().empty()) return result;
    TCvnMapInfo record;
    record.Name = name.trimmed().isEmpty() ? BaseNameOf(cells.front()) : name.trimmed();
    StoreEncCollection(engine, record);
    result.Record = std::move(record);
    return result;
}

QString EncFlawQuestion(const QString& cell) {
    return Translate("Enc10000", "Errors were detected with chart") + " '" + FileNameOf(cell) + "'\n\n" +
           Translate("Enc10010", "Do you wish to attempt to import despite these errors?");
}
