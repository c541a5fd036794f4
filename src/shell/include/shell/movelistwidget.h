// The move list box move_list: one line per move number, drawn with tab stops every 2.5 average
// character widths so that Black's halves line up in a column. It is a view over the history:
// the list keeps no text of its own, each line is made from the history's records when it is
// shown, and a move or a take back changes the one line it changes. Its lines are all of one
// height, so the view places a line by its number alone: a line added to a game of 32,767 moves
// costs what one added to a new game costs (a QListView lays every line out again).
#pragma once

#include <QAbstractItemView>
#include <QAbstractListModel>

#include <string>
#include <vector>

#include "record/movelistview.h"
#include "record/sanmovelist.h"

namespace varnel {

class ChessReader;
class GameBoard;
class MoveHistory;

// The lines of the list as a model: row k is the history's line k.
class MoveListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit MoveListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // Where the lines come from (it must outlive its use); without a history there are none.
    void setHistory(const MoveHistory* history);
    // The history's lines written in notation: SAN made by san from the history read as chess
    // by chess, in the orientation of board (each must outlive its use). Coordinates, the
    // default, shows the history's own lines. Every line is shown anew.
    void setNotation(MoveNotation notation, SanMoveList* san, ChessReader* chess,
                     const GameBoard* board);
    MoveNotation notation() const { return m_notation; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // As the base class's, without asking rowCount and columnCount again: the list's layout
    // asks for the index of every row.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // What the history told: every line anew, rows added at the end, the last line read anew
    // or gone.
    void linesReset();
    void appendRows(int rows);
    void lastLineChanged();
    void lastLineRemoved();
    // The lines appended since the last turn of the event loop reach the views now.
    void flush();
    QString lineText(int row) const;

  private:
    const MoveHistory* m_history = nullptr;
    MoveNotation m_notation = MoveNotation::Coordinates;
    SanMoveList* m_san = nullptr;
    ChessReader* m_chess = nullptr;
    const GameBoard* m_board = nullptr;
    int m_rows = 0;         // rows the views have been told of
    int m_pendingRows = 0;  // appended, not told yet
    bool m_flushQueued = false;
};

class MoveListWidget : public QAbstractItemView, public MoveListView {
    Q_OBJECT
  public:
    explicit MoveListWidget(QWidget* parent = nullptr);

    // The history whose lines the list shows (it must outlive its use).
    void setHistory(const MoveHistory* history) { m_model->setHistory(history); }
    // As the model's: the lines in SAN, or in the history's own coordinates.
    void setNotation(MoveNotation notation, SanMoveList* san, ChessReader* chess,
                     const GameBoard* board) {
        m_model->setNotation(notation, san, chess, board);
    }
    MoveNotation notation() const { return m_model->notation(); }

    // The tab stops in quarters of the average character width of the list's font; with one
    // value the stops repeat. Ten gives 2.5 characters. Until they are set, a tab moves on to
    // the painter's default stops.
    void setTabStops(int quarterCharacters);
    // The distance between two tab stops in pixels for the current font; 0 while none are set.
    qreal tabStopDistance() const;

    // MoveListView
    void linesReset() override;
    void lineAppended() override;
    void lastLineChanged() override;
    void lastLineRemoved() override;
    // The lines as shown, first to last, and how many there are.
    std::vector<std::string> lines() const;
    int count() const;
    // The lines appended so far reach the views now, instead of once the command is over.
    void showAppendedLines() { m_model->flush(); }
    QString lineText(int row) const { return m_model->lineText(row); }

    // QAbstractItemView
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

  protected:
    // A double quote typed into the list is discarded; other keys work as in any list box.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

  private:
    // The height of every line, from the delegate and the font.
    int lineHeight() const;
    int rowAt(int y) const;
    // The rows changed below the first shown: the scroll range changes, and what is shown.
    void rowsChanged(int first);

    MoveListModel* m_model;
    int m_tabStops = 0;
    mutable int m_lineHeight = 0;  // 0 until asked for the font in use
};

}  // namespace varnel
