// The moves of the game. Record 0 always exists and never holds a move; record n is move
// number n. It is the core's MoveRecorder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/gamecore.h"
#include "core/moverecorder.h"
#include "record/halfmove.h"
#include "record/movelistview.h"

namespace varnel {

// The coordinate text of a move from cell `from` to cell `to` in the given orientation.
// A cell that lies in no board row (the SpareCell) has no rank digit: ok is set false and the
// text is completed with the file letter of column 1 and the rank digit of `from`.
std::string MoveText(std::int16_t from, std::int16_t to, std::int16_t flipped, bool* ok = nullptr);

// The move-list line of record n: " n. white, \tblack".
std::string moveListLine(int n, const MoveRecord& record);

class MoveHistory : public MoveRecorder {
  public:
    MoveHistory(GameCore& core, MoveListView& list);

    // Record 0 alone.
    void reset();
    // N, the upper index.
    int lastIndex() const { return static_cast<int>(m_records.size()) - 1; }
    const std::vector<MoveRecord>& records() const { return m_records; }
    std::vector<MoveRecord>& records() { return m_records; }
    // Replaces the whole array (record 0 included); an empty vector becomes record 0 alone.
    void replace(std::vector<MoveRecord> records);

    void addmove(std::int16_t from, std::int16_t to) override;
    void storePromotion(int half, const std::string& letter) override;
    std::string recordedPromotion(int index, int half) const override;

    void DrawMoveList();

    // The move list box the history draws into: what it shows is what a mail copies.
    const MoveListView& list() const { return m_list; }

  private:
    GameCore& m_core;
    MoveListView& m_list;
    std::vector<MoveRecord> m_records;
};

}  // namespace varnel
