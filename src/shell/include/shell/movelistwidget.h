// The move list box move_list: one line per move number, drawn with tab stops every 2.5 average
// character widths so that Black's halves line up in a column.
#pragma once

#include <QListWidget>

#include <string>
#include <vector>

#include "record/movelistview.h"

namespace varnel {

class MoveListWidget : public QListWidget, public MoveListView {
    Q_OBJECT
  public:
    explicit MoveListWidget(QWidget* parent = nullptr);

    // The tab stops in quarters of the average character width of the list's font; with one
    // value the stops repeat. Ten gives 2.5 characters. Until they are set, a tab moves on to
    // the painter's default stops.
    void setTabStops(int quarterCharacters);
    // The distance between two tab stops in pixels for the current font; 0 while none are set.
    qreal tabStopDistance() const;

    void clearLines() override;
    void appendLine(const std::string& line) override;
    // The lines as shown, first to last.
    std::vector<std::string> lines() const;

  protected:
    // A double quote typed into the list is discarded; other keys work as in any list box.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int m_tabStops = 0;
};

}  // namespace varnel
