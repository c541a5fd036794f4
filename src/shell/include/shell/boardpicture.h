// Image1: the wooden board under the squares, stretched to its place. Empty squares show nothing
// of their own, so the board shows through them.
#pragma once

#include <QWidget>

namespace varnel {

class BoardPicture : public QWidget {
    Q_OBJECT
  public:
    explicit BoardPicture(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnel
