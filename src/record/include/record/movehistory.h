// The moves of the game. Record 0 always exists and never holds a move; record n is move number
// n, with White's half and Black's side by side. The board hands it every accepted live move.
#pragma once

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

    // The list box drawn into; without one the history is only kept.
    void setListView(MoveListView* list) { m_list = list; }

    // Record 0 alone, and an empty list.
    void reset();
    // N, the upper index.
    int lastIndex() const { return static_cast<int>(m_records.size()) - 1; }
    const std::vector<MoveRecord>& records() const { return m_records; }
    // Replaces the whole array (record 0 included); an empty one becomes record 0 alone.
    void replace(std::vector<MoveRecord> records);

    // Take back's two cuts: the last record goes (White made the last half-move), or Black's
    // half of it is blanked, keeping its other fields (Promotion included).
    void removeLastRecord();
    void blankLastBlackHalf();

    // The day the game's first move was played, "YYYY.MM.DD" as PGN writes dates, when it is
    // known: the first live move of a game with none sets it to today. A game file keeps no
    // date, so reset and replace forget it; whoever knows better (an imported game) sets it.
    const std::string& begunOn() const { return m_begunOn; }
    void setBegunOn(std::string date) { m_begunOn = std::move(date); }

    void addmove(const RecordedMove& move) override;
    void storePromotion(Side pawn, const Piece& promoted) override;

    // Rebuilds the list box: one line per record 1 to N. A line the list fails to take is
    // reported under "DrawMoveList" and left out; the later ones are still listed.
    void DrawMoveList();
    // The lines the list box shows, first to last: the mail's move list. A line the list failed
    // to take at its last redraw is not among them.
    std::vector<std::string> lines() const;

  private:
    ErrorSink& m_errors;
    MoveListView* m_list = nullptr;
    std::vector<MoveRecord> m_records;
    // The record numbers whose line the list failed to take at its last redraw.
    std::vector<int> m_unlisted;
    std::string m_begunOn;
};

}  // namespace varnel
