// xaxis: the label under the grid whose text holds all eight file letters. The text is kept
// exactly as written to it; each letter is drawn centred under its column, whatever the font.
#pragma once

#include <QLabel>

namespace varnel {

class FileLabel : public QLabel {
    Q_OBJECT
  public:
    // columnPitch: the distance between two column centres, in pixels; the first centre lies
    // half a pitch from the left edge.
    FileLabel(int columnPitch, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_pitch;
};

}  // namespace varnel
