// The moves of the game. Record 0 always exists and never holds a move; record n is move number
// n, with White's half and Black's side by side. The board hands it every accepted live move.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/errorlog.h"
#include "core/moverecorder.h"
#include "core/types.h"
#include "record/halfmove.h"
#include "record/movelistview.h"

namespace varnel {

// The coordinate text ("e2-e4") of a move from cell index `from` to `to` in the orientation. A
// cell that lies in no board row (the SpareCell) has no rank digit: ok is set false and the text
// is completed with the file letter of column 1 and the rank digit of `from`.
std::string MoveText(int from, int to, Orientation orientation, bool* ok = nullptr);

// The move-list line of record n: " n. white, \tblack".
std::string moveListLine(int n, const MoveRecord& record);

class MoveHistory : public MoveRecorder {
  public:
    // Record 0 alone. Failures are reported to errors.
    explicit MoveHistory(ErrorSink& errors);

    // The view told when the lines change; without one nobody is told. The view must outlive
    // its use.
    void setListView(MoveListView* list) { m_list = list; }

    // Record 0 alone; the list is told.
    void reset();
    // N, the upper index.
    int lastIndex() const { return static_cast<int>(m_records.size()) - 1; }
    const std::vector<MoveRecord>& records() const { return m_records; }
    // Replaces the whole array (record 0 included); an empty one becomes record 0 alone. The
    // list is not told: whoever replaces the records tells it (drawMoveList) once the board
    // shows them too.
    void replace(std::vector<MoveRecord> records);
    // Hands the whole array over and keeps record 0 alone; the list is not told.
    std::vector<MoveRecord> takeRecords();

    // Take back's two cuts: the last record goes (White made the last half-move), or Black's
    // half of it is blanked, keeping its other fields (Promotion included). Each tells the
    // list of its last line.
    void removeLastRecord();
    void blankLastBlackHalf();

    // Counts every change of the records, so that whoever keeps something worked out from them
    // (the chess reading, the replay's trail) can tell how much of it still holds.
    std::uint64_t revision() const { return m_revision; }
    // How many records from record 1 on have stayed as they were since `revision`: all of them
    // while nothing changed; 0 when the changes since are too many to have been kept count of.
    int unchangedRecordsSince(std::uint64_t revision) const;

    // The day the game's first move was played, "YYYY.MM.DD" as PGN writes dates, when it is
    // known: the first live move of a game with none sets it to today. A game file keeps no
    // date, so reset and replace forget it; whoever knows better (an imported game) sets it.
    const std::string& begunOn() const { return m_begunOn; }
    void setBegunOn(std::string date) { m_begunOn = std::move(date); }

    void addMove(const RecordedMove& move) override;
    void storePromotion(Side pawn, const Piece& promoted) override;

    // Tells the list that every line may read otherwise. A live move and a take back tell it
    // of their last line only. A failure of the list is reported under "DrawMoveList" and
    // changes nothing here: the history is whole whatever the list did.
    void drawMoveList();
    // The lines of the move list, first to last, one per record 1 to N: the mail's move list.
    std::vector<std::string> lines() const;
    // How many lines there are, and line `row` of them (0 the first), made when asked:
    // lines()[row], without making the others.
    int lineCount() const { return lastIndex(); }
    std::string line(int row) const;

  private:
    // Record n (and all after it) changed.
    void changed(int n);
    // Tells the list through tell; a failure is reported.
    template <typename Tell>
    void tellList(Tell tell);

    ErrorSink& m_errors;
    MoveListView* m_list = nullptr;
    std::vector<MoveRecord> m_records;
    std::string m_begunOn;

    // The last changes: the revision each made and the first record it changed.
    struct Change {
        std::uint64_t revision = 0;
        int firstRecord = 0;
    };
    static constexpr std::size_t KeptChanges = 64;
    std::array<Change, KeptChanges> m_changes{};
    std::uint64_t m_revision = 0;
};

}  // namespace varnel
